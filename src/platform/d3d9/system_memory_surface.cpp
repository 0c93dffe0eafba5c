/*
 * Keeps an image as one zero-filled CPU array of 32-bit texels, with no GL behind it. Create vets
 * the arguments and hands out the object; LockRect then gives a pointer straight into that array,
 * so writes land in place and UnlockRect has only the lock flag to clear.
 */
#include "system_memory_surface.h"

#include "log.h"

namespace vellmora::d3d9 {

namespace {

// A surface for a screenshot of any screen: far above every display's size, far below what
// would exhaust memory by mistake.
constexpr UINT MAX_SIDE = 16384;

}  // namespace

HRESULT SystemMemorySurface::Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9** out)
{
    constexpr const char* where = "IDirect3DDevice9::CreateOffscreenPlainSurface";
    if (out == nullptr) {
        return Refuse(where, "no place for the surface");
    }
    *out = nullptr;
    // At the limit the array takes 16384 * 16384 * 4 bytes, which is 1 GiB, and the sides still
    // fit the LONG and INT casts in LockRect.
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) {
        return Refuse(where, "the size is 0 or larger than 16384");
    }
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
        return Refuse(where, "only A8R8G8B8 and X8R8G8B8 surfaces are supported");
    }
    if (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) {
        return Refuse(where, "only system-memory and scratch surfaces are supported");
    }
    *out = new SystemMemorySurface(width, height, format, pool);
    return D3D_OK;
}

SystemMemorySurface::SystemMemorySurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool)
    : width_(width), height_(height), format_(format), pool_(pool),
      texels_(static_cast<std::size_t>(width) * height, 0)
{
}

HRESULT SystemMemorySurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr) {
        return Refuse("IDirect3DSurface9::GetDesc", "no place for the description");
    }
    *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, 0, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
    return D3D_OK;
}

HRESULT SystemMemorySurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD)
{
    constexpr const char* where = "IDirect3DSurface9::LockRect";
    if (lockedRect == nullptr || locked_) {
        return Refuse(where, "no place for the lock or already locked");
    }
    const RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    const RECT r = rect != nullptr ? *rect : whole;
    // Right and bottom are exclusive: on a 4x4 surface {0,0,4,4} is the whole of it, while
    // {2,2,2,3} has no width and is refused.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom) {
        return Refuse(where, "the rectangle is empty or outside the surface");
    }
    locked_ = true;
    lockedRect->Pitch = static_cast<INT>(width_ * sizeof(DWORD));
    // The pointer is to the rectangle's first texel, but the pitch stays that of a full row: at
    // width 100, left 3 and top 2 give texel 203 with a pitch of 400 bytes.
    lockedRect->pBits = texels_.data() + static_cast<std::size_t>(r.top) * width_ + static_cast<std::size_t>(r.left);
    return D3D_OK;
}

HRESULT SystemMemorySurface::UnlockRect()
{
    if (!locked_) {
        return Refuse("IDirect3DSurface9::UnlockRect", "not locked");
    }
    locked_ = false;
    return D3D_OK;
}

}  // namespace vellmora::d3d9
