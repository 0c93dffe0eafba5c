// Draws parts of the real room with the real effect files on a headless device and reads the
// picture back, for the tests of the content files.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include "d3d9_test_support.h"

#include <string>
#include <vector>

#include "scene/scene_state.h"

namespace vellmora::content_tests {

using vellmora::d3d9::test::HeadlessDevice;
using vellmora::d3d9::test::Out;
using vellmora::d3d9::test::Picture;
using vellmora::d3d9::test::Ref;

std::string ContentPath(const std::string& relative);

struct PictureDifference {
    int maximum = 0;  // largest difference of one channel, 0..255
    int x = 0, y = 0;
};
PictureDifference Compare(const Picture& a, const Picture& b);

// The two orthographic views, one world unit per pixel on a 256 x 256 back buffer. Wall: from
// the room's centre towards the wall at z = +128, which fills rows 64 to 191. Floor: straight
// down onto the floor, x to the right and z upwards on screen.
enum class View { Wall, Floor };
// World position seen at the centre of pixel (x, y) on that view's surface.
D3DXVECTOR3 SurfacePoint(View view, int x, int y);
// Pixel whose centre is nearest to a world point on that view's surface.
void PixelOf(View view, const D3DXVECTOR3& point, int& x, int& y);

struct Light {
    D3DXVECTOR3 pos;
    float color[4];
    float radius;
};

struct Shot {
    ID3DXEffect* effect = nullptr;
    const char* technique = nullptr;
    View view = View::Wall;
    Material material{};
    IDirect3DBaseTexture9* texture = nullptr;
    std::vector<Light> lights;
    int numLights = -1;  // handed to the effect as "numLights" when not negative
    D3DXVECTOR3 cameraPos;
};

class RoomRenderer {
public:
    static constexpr UINT SIZE = 256;

    // False with a reason when no headless device can be made.
    bool Create(std::string& error);
    IDirect3DDevice9* Device() const { return headless_.device.get(); }
    IDirect3DTexture9* WhiteTexture() const { return white_.get(); }

    // Null with the compiler's messages in errors on failure.
    ID3DXEffect* LoadEffect(const std::string& relativePath, std::string& errors);

    // Clears to black, draws the surface of the shot's view (walls or floor range) with the
    // shot's parameters set as the program sets them, and reads the back buffer.
    bool Render(const Shot& shot, Picture& image, std::string& error);
    // The same surface drawn with the ambient effect in color x intensity.
    bool RenderAmbient(ID3DXEffect* effect, View view, const float color[4], float intensity, Picture& image,
                       std::string& error);

private:
    bool Draw(ID3DXEffect* effect, const char* technique, View view, Picture& image, std::string& error);

    HeadlessDevice headless_{{SIZE, SIZE}};
    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DVertexBuffer9> vertices_;
    Ref<IDirect3DTexture9> white_;
};

}  // namespace vellmora::content_tests
