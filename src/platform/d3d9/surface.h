// IDirect3DSurface9 for one mip level of a texture; keeps its texture alive.
#pragma once

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>

namespace vellmora::d3d9 {

// Holds no pixels or lock state of its own: surfaces of one level, and the texture itself, share
// that level's single lock. The constructor does not check the level; Texture::GetSurfaceLevel
// does so beforehand.
class Surface final : public ComObject<IDirect3DSurface9> {
public:
    Surface(IDirect3DTexture9* texture, UINT level) : texture_(ComPtr<IDirect3DTexture9>::Share(texture)), level_(level) {}

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override { return texture_->GetLevelDesc(level_, desc); }
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override
    {
        return texture_->LockRect(level_, lockedRect, rect, flags);
    }
    HRESULT UnlockRect() override { return texture_->UnlockRect(level_); }

private:
    // Private, so a surface cannot be a local variable or be deleted directly.
    ~Surface() override = default;

    ComPtr<IDirect3DTexture9> texture_;
    UINT level_;
};

}  // namespace vellmora::d3d9
