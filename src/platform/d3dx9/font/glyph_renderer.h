// Draws laid-out glyph quads from the font's atlas through the device: a dynamic vertex buffer,
// a declaration and the atlas texture made with the public device calls, drawn with one
// DrawPrimitive under the font's own small GL program. The device binds its back buffer,
// viewport, blend and sampler state as for any draw; the states changed here are put back.
#pragma once

#include "../state/device_state_saver.h"
#include "font_rasterizer.h"

#include <com_ptr.h>
#include <gl_object.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vellmora::d3dx {

class GlyphRenderer {
public:
    // Null when a device object or the program cannot be made. The device's context must be current.
    static std::unique_ptr<GlyphRenderer> Create(IDirect3DDevice9* device, const RasterizedFont& font);

    // targetWidth x targetHeight: the back buffer in pixels; quads in its pixel rows, top first.
    // Quads of the serial drawn last are drawn from the vertices already made for them.
    HRESULT Draw(const std::vector<GlyphQuad>& quads, std::uint64_t serial, D3DCOLOR color, int targetWidth,
                 int targetHeight);

private:
    struct Vertex {
        float x, y, u, v;
    };

    explicit GlyphRenderer(IDirect3DDevice9* device) : device_(device), saved_(device) {}
    HRESULT Reserve(size_t quadCount);
    HRESULT Fill(const std::vector<GlyphQuad>& quads);

    IDirect3DDevice9* device_;  // the owning font holds the reference
    GlObject program_;
    GLint targetSizeLocation_ = -1, colorLocation_ = -1;
    ComPtr<IDirect3DTexture9> atlas_;
    ComPtr<IDirect3DVertexDeclaration9> declaration_;
    ComPtr<IDirect3DVertexBuffer9> vertices_;
    size_t capacityQuads_ = 0;
    std::uint64_t filledSerial_ = 0;  // the quads the vertex buffer holds; 0 for none
    DeviceStateSaver saved_;  // the caller's states while text is drawn
};

}  // namespace vellmora::d3dx
