// D3DXCreateFontA: fontconfig picks the file, FreeType renders the atlas, the font draws it.
#include "d3dx_font.h"
#include "font_match.h"
#include "font_rasterizer.h"

#include <windows.h>

#include <cstdio>
#include <new>

namespace vellmora::d3dx {
namespace {

HRESULT CreateFont(IDirect3DDevice9* device, INT height, UINT width, UINT weight, BOOL italic, DWORD quality,
                   LPCSTR faceName, ID3DXFont** font) {
    const auto file = MatchFont(faceName, weight, italic != FALSE);
    if (!file) {
        std::fprintf(stderr, "D3DXCreateFontA: no font matches \"%s\"\n", faceName ? faceName : "");
        return D3DERR_NOTAVAILABLE;
    }
    FontRequest request;
    request.height = height;
    request.width = width;
    // ClearType and the default qualities draw with grayscale antialiasing.
    request.antialiased = quality != NONANTIALIASED_QUALITY;
    RasterizedFont rasterized;
    const HRESULT hr = RasterizeFont(*file, request, rasterized);
    if (FAILED(hr)) {
        std::fprintf(stderr, "D3DXCreateFontA: cannot render \"%s\" at height %d\n", file->path.c_str(), height);
        return hr;
    }
    *font = Font::Create(device, std::move(rasterized));
    return *font ? D3D_OK : D3DERR_NOTAVAILABLE;
}

}  // namespace
}  // namespace vellmora::d3dx

// Character set, output precision, pitch and family, and mip levels do not change how this
// platform draws: the face name decides the font and the atlas has a single level.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT, BOOL italic, DWORD,
                        DWORD, DWORD quality, DWORD, LPCSTR faceName, ID3DXFont** font) {
    if (font) *font = nullptr;
    if (!device || !font) return D3DERR_INVALIDCALL;
    try {
        return vellmora::d3dx::CreateFont(device, height, width, weight, italic, quality, faceName, font);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
