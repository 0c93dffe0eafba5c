// IDirect3DSurface9 from CreateOffscreenPlainSurface: 32-bit texels in system memory, lockable,
// the destination of GetRenderTargetData.
#pragma once

#include <com_object.h>
#include <d3d9.h>

#include <vector>

namespace vellmora::d3d9 {

class SystemMemorySurface final : public ComObject<IDirect3DSurface9> {
public:
    // A8R8G8B8 or X8R8G8B8 in D3DPOOL_SYSTEMMEM or D3DPOOL_SCRATCH; refused otherwise.
    static HRESULT Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9** out);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    UINT width() const { return width_; }
    UINT height() const { return height_; }
    D3DFORMAT format() const { return format_; }
    // Rows top to bottom, each texel 0xAARRGGBB (0xXXRRGGBB).
    std::vector<DWORD>& texels() { return texels_; }

private:
    SystemMemorySurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool);
    ~SystemMemorySurface() override = default;

    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    std::vector<DWORD> texels_;
    bool locked_ = false;
};

}  // namespace vellmora::d3d9
