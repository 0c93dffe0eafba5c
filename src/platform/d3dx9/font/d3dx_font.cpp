/*
 * Lays text out against the rasterised glyphs and passes the quads to a renderer that lives only
 * while the device is usable. Create and OnResetDevice both build that renderer through Recreate,
 * OnLostDevice drops it, and Draw returns 0 while it is missing. The glyphs and the last layout
 * stay in the font across a loss, so a reset needs no new rasterising.
 */
#include "d3dx_font.h"

#include <api_guard.h>
#include <d3d9_gl_interop.h>

#include <cstring>
#include <string_view>

namespace vellmora::d3dx {

Font::Font(IDirect3DDevice9* device, RasterizedFont rasterized)
    : device_(ComPtr<IDirect3DDevice9>::Share(device)), font_(std::move(rasterized)) {}

Font* Font::Create(IDirect3DDevice9* device, RasterizedFont rasterized) {
    auto* font = new Font(device, std::move(rasterized));
    if (FAILED(font->OnResetDevice())) {
        font->Release();
        return nullptr;
    }
    return font;
}

// The renderer's GL objects need the device's context current as they go, which plain member
// destruction would not arrange.
Font::~Font() { OnLostDevice(); }

INT Font::DrawTextA(ID3DXSprite*, LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
    return Guarded("ID3DXFont::DrawTextA", INT{0}, [&] { return Draw(string, count, rect, format, color); });
}

INT Font::Draw(LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
    if (!string || !renderer_) return 0;
    // A negative count reads up to the terminator; otherwise exactly count bytes are taken, so 5
    // with "Hello, world" gives "Hello".
    const std::string_view text(string, count < 0 ? std::strlen(string) : size_t(count));
    D3DVIEWPORT9 viewport{};
    if (FAILED(device_->GetViewport(&viewport))) return 0;
    // Without a rectangle the text starts at the target's corner and is not clipped.
    RECT area{0, 0, 0, 0};
    if (rect) {
        area = *rect;
    } else {
        format |= DT_NOCLIP;
    }

    // The colour is not part of the layout, so recolouring the same text keeps its serial and its
    // vertices.
    text_.Update(text, area, format, font_.metrics, font_.glyphs);
    vellmora::d3d9::MakeDeviceCurrent(device_.get());
    // This device has no SetViewport: the viewport spans the back buffer, whose size it gives.
    const HRESULT hr = renderer_->Draw(text_.quads(), text_.serial(), color, int(viewport.X + viewport.Width),
                                       int(viewport.Y + viewport.Height));
    return SUCCEEDED(hr) ? text_.height() : 0;
}

HRESULT Font::OnLostDevice() {
    if (renderer_) {
        vellmora::d3d9::MakeDeviceCurrent(device_.get());
        renderer_.reset();
    }
    return D3D_OK;
}

HRESULT Font::OnResetDevice() {
    return Guarded("ID3DXFont::OnResetDevice", [this] { return Recreate(); });
}

HRESULT Font::Recreate() {
    if (renderer_) return D3D_OK;
    vellmora::d3d9::MakeDeviceCurrent(device_.get());
    renderer_ = GlyphRenderer::Create(device_.get(), font_);
    return renderer_ ? D3D_OK : D3DERR_NOTAVAILABLE;
}

}  // namespace vellmora::d3dx
