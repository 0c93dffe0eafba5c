// IDirect3DTexture9: the GL texture, and a CPU copy of a mip level only while it is locked.
// GL keeps the texels across Reset (the context survives it), so no pool needs a lasting copy:
// a lock reads the level back (or knows it is still all zero) and the unlock uploads and frees.
#pragma once

#include "d3d9_util.h"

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

    GLuint glName() const { return texture_.name(); }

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
};

}  // namespace vellmora::d3d9
