// D3DXSaveSurfaceToFileA: a lockable 32-bit surface written as a PNG file.
#include "png_writer.h"

#include <api_guard.h>
#include <d3dx9.h>
#include <layer_log.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* WHERE = "D3DXSaveSurfaceToFileA";

// The locked texels of the rectangle into the picture's bytes, sized already; the X of X8R8G8B8
// is left out.
void CopyTexels(const D3DLOCKED_RECT& locked, vellmora::d3dx::PngPicture& picture)
{
    unsigned char* out = picture.bytes.data();
    for (unsigned y = 0; y < picture.height; ++y) {
        // Pitch counts bytes and may exceed width * 4, so the row's address is worked out in bytes
        // before the cast to DWORD.
        const auto* row = reinterpret_cast<const DWORD*>(static_cast<const unsigned char*>(locked.pBits) +
                                                         static_cast<std::ptrdiff_t>(y) * locked.Pitch);
        for (unsigned x = 0; x < picture.width; ++x) {
            // The shifts put the bytes in PNG order whatever the layout in memory: 0x80FF4020
            // comes out as FF, 40, 20 and, with alpha, 80.
            const DWORD texel = row[x];
            *out++ = static_cast<unsigned char>(texel >> 16);
            *out++ = static_cast<unsigned char>(texel >> 8);
            *out++ = static_cast<unsigned char>(texel);
            if (picture.alpha) {
                *out++ = static_cast<unsigned char>(texel >> 24);
            }
        }
    }
}

// Everything that can be refused is checked before the lock; the texels are then copied out under
// it, and the file is written from the copy.
HRESULT SaveSurface(LPCSTR destFile, IDirect3DSurface9* surface, const RECT* srcRect)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc))) {
        return vellmora::Refuse(WHERE, "the surface gives no description");
    }
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) {
        return vellmora::Refuse(WHERE, "only A8R8G8B8 and X8R8G8B8 surfaces are written");
    }
    const RECT whole{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const RECT rect = srcRect != nullptr ? *srcRect : whole;
    // Right and bottom are exclusive, so they may equal the surface's size: on a 640 x 480
    // surface, {600, 0, 640, 480} passes and is 40 wide. Passing also makes both differences below
    // positive, which the casts to unsigned rely on.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        rect.right > whole.right || rect.bottom > whole.bottom) {
        return vellmora::Refuse(WHERE, "the rectangle is empty or outside the surface");
    }
    vellmora::d3dx::PngPicture picture;
    picture.width = static_cast<unsigned>(rect.right - rect.left);
    picture.height = static_cast<unsigned>(rect.bottom - rect.top);
    picture.alpha = desc.Format == D3DFMT_A8R8G8B8;
    // CopyTexels writes through a raw pointer without a bounds check, so this size must match what
    // it emits: 4 bytes per texel with alpha, 3 without. Allocating before the lock also means
    // that a failed allocation cannot leave the surface locked.
    picture.bytes.resize(static_cast<std::size_t>(picture.width) * picture.height * (picture.alpha ? 4 : 3));
    D3DLOCKED_RECT locked{};
    // pBits then points at the rectangle's own top left texel, which is why CopyTexels counts rows
    // and columns from 0.
    const HRESULT lockResult = surface->LockRect(&locked, &rect, D3DLOCK_READONLY);
    if (FAILED(lockResult)) {
        return lockResult;
    }
    CopyTexels(locked, picture);
    // The picture now holds its own copy, so the surface is not kept locked during the compression
    // and file writing.
    surface->UnlockRect();
    std::string error;
    if (!vellmora::d3dx::WritePng(destFile, picture, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", WHERE, destFile, error.c_str());
        return E_FAIL;
    }
    return D3D_OK;
}

}  // namespace

HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect)
{
    if (destFile == nullptr || *destFile == '\0' || srcSurface == nullptr) {
        return vellmora::Refuse(WHERE, "no file name or no surface");
    }
    if (destFormat != D3DXIFF_PNG) {
        return vellmora::Refuse(WHERE, "only PNG files are written");
    }
    if (srcPalette != nullptr) {
        return vellmora::Refuse(WHERE, "32-bit surfaces take no palette");
    }
    return vellmora::Guarded(WHERE, [&] { return SaveSurface(destFile, srcSurface, srcRect); });
}
