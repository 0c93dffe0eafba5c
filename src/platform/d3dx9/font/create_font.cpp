// D3DXCreateFontA: fontconfig picks the file, FreeType renders the atlas, the font draws it.
#include "d3dx_font.h"
#include "font_match.h"
#include "font_rasterizer.h"

#include <api_guard.h>
#include <layer_log.h>
#include <windows.h>

#include <string>

namespace vellmora::d3dx {
namespace {

HRESULT CreateFont(IDirect3DDevice9* device, INT height, UINT width, UINT weight, BOOL italic, DWORD quality,
                   LPCSTR faceName, ID3DXFont** font) {
    const auto file = MatchFont(faceName, weight, italic != FALSE);
    if (!file) {
        LogError("D3DXCreateFontA", ("no font matches \"" + std::string(faceName ? faceName : "") + "\"").c_str());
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
        LogError("D3DXCreateFontA",
                 ("cannot render \"" + file->path + "\" at height " + std::to_string(height)).c_str());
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
    if (!device || !font) return vellmora::Refuse("D3DXCreateFontA", "no device or no place for the font");
    return vellmora::Guarded("D3DXCreateFontA", [&] {
        return vellmora::d3dx::CreateFont(device, height, width, weight, italic, quality, faceName, font);
    });
}
