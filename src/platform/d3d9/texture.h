// IDirect3DTexture9: the GL texture, and a CPU copy of a mip level only while it is locked.
// GL keeps the texels across Reset (the context survives it), so no pool needs a lasting copy:
// a lock reads the level back (or knows it is still all zero) and the unlock uploads and frees.
#pragma once

#include "d3d9_util.h"
#include "gl_capabilities.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>
#include <gl_object.h>

#include <vector>

namespace vellmora::d3d9 {

class Device;

class Texture final : public ComObject<IDirect3DTexture9> {
public:
    static HRESULT Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** out);

    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Whether textures of this layout sample decoded from sRGB when a stage asks (through a view
    // of their texels); those that do not are sampled as they are, as D3D9 does for formats
    // without D3DUSAGE_QUERY_SRGBREAD.
    static bool DecodesSrgb(const GlCapabilities& caps, const TextureFormat& layout)
    {
        return caps.textureView && layout.srgbView != 0;
    }

    GLuint glName() const { return texture_.name(); }
    // What a stage that decodes sRGB binds: the view, made at the first call (which binds
    // nothing), or the texture itself where it has none.
    GLuint SrgbViewName();
    GLuint viewName() const { return srgbView_.name(); }

private:
    struct Level {
        UINT width;
        UINT height;
        UINT pitch;
        std::vector<BYTE> bits;  // only while locked
        bool locked = false;
        bool written = false;  // false: GL still holds the zeros it was created with
        RECT lockRect{};
        DWORD lockFlags = 0;
    };

    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
            const TextureFormat& layout);
    ~Texture() override;
    void Upload(UINT level, const RECT& rect);
    void ReadBack(UINT level);

    ComPtr<Device> device_;
    D3DFORMAT format_;
    DWORD usage_;
    D3DPOOL pool_;
    TextureFormat layout_;
    std::vector<Level> levels_;
    GlObject texture_;
    GlObject srgbView_;  // empty until a stage samples the texture as sRGB
};

}  // namespace vellmora::d3d9
