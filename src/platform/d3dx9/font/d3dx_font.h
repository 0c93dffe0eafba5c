// ID3DXFont: glyphs rasterised once into an atlas, text laid out when it changes and drawn
// with one GL draw into the device's back buffer.
#pragma once

#include "font_rasterizer.h"
#include "glyph_renderer.h"
#include "laid_out_text.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3dx9.h>

#include <memory>

namespace vellmora::d3dx {

class Font final : public ComObject<ID3DXFont> {
public:
    // Null when the GL objects cannot be made.
    static Font* Create(IDirect3DDevice9* device, RasterizedFont rasterized);
    ~Font() override;

    INT DrawTextA(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

private:
    Font(IDirect3DDevice9* device, RasterizedFont rasterized);
    // The bodies of DrawTextA and OnResetDevice, which run them under the API guard.
    INT Draw(LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color);
    HRESULT Recreate();

    ComPtr<IDirect3DDevice9> device_;
    RasterizedFont font_;
    std::unique_ptr<GlyphRenderer> renderer_;  // null while the device is lost
    LaidOutText text_;
};

}  // namespace vellmora::d3dx
