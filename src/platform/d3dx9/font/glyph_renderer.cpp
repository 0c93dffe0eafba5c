#include "glyph_renderer.h"

#include <d3d9_render_state_table.h>
#include <gl_program.h>
#include <layer_log.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace vellmora::d3dx {
namespace {

constexpr size_t kInitialQuads = 1024;

// Positions arrive in Direct3D 9 pixel coordinates, where pixel centres are integers; adding
// half a pixel gives GL window coordinates. Clip-space +y is the top of the target.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 2) in vec2 texel;
uniform vec2 targetSize;
out vec2 atlasTexel;
void main() {
    vec2 ndc = (position + 0.5) / targetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    atlasTexel = texel;
}
)";

// The atlas holds white texels whose alpha is the glyph coverage. Quads sit on whole pixels
// with one texel per pixel, so the texel is fetched exactly: no filter or address mode of the
// device's sampler on that stage plays a part, and the font need not change them.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D atlas;
uniform vec4 color;
in vec2 atlasTexel;
out vec4 fragColor;
void main() {
    fragColor = vec4(color.rgb, color.a * texelFetch(atlas, ivec2(atlasTexel), 0).a);
}
)";

struct StateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
// The text values of the render-state table: alpha blending on, no depth, no culling.
constexpr std::size_t kTextStateCount = static_cast<std::size_t>(std::count_if(
    std::begin(d3d9::kRenderStates), std::end(d3d9::kRenderStates),
    [](const d3d9::RenderStateInfo& row) { return row.textValue.has_value(); }));
constexpr std::array<StateValue, kTextStateCount> kTextRenderStates = [] {
    std::array<StateValue, kTextStateCount> states{};
    std::size_t n = 0;
    for (const d3d9::RenderStateInfo& row : d3d9::kRenderStates) {
        if (row.textValue) states[n++] = {row.state, *row.textValue};
    }
    return states;
}();
constexpr std::uint32_t kTextRows = [] {
    std::uint32_t rows = 0;
    for (const StateValue& s : kTextRenderStates) rows |= DeviceStateSaver::RowBit(s.state);
    return rows;
}();

GlObject Link() {
    std::string log;
    GlObject program = CompileAndLinkGlProgram(kVertexShader, kFragmentShader, log);
    if (!program) LogError("ID3DXFont", ("the glyph program does not build: " + log).c_str());
    return program;
}

HRESULT UploadAtlas(IDirect3DDevice9* device, const RasterizedFont& font, ComPtr<IDirect3DTexture9>& atlas) {
    HRESULT hr = device->CreateTexture(UINT(font.atlasWidth), UINT(font.atlasHeight), 1, 0, D3DFMT_A8R8G8B8,
                                       D3DPOOL_MANAGED, atlas.out(), nullptr);
    if (FAILED(hr)) return hr;
    D3DLOCKED_RECT locked{};
    hr = atlas->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    for (int y = 0; y < font.atlasHeight; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch);
        for (int x = 0; x < font.atlasWidth; ++x) {
            row[x] = (DWORD(font.coverage[size_t(y) * font.atlasWidth + x]) << 24) | 0xFFFFFFu;
        }
    }
    return atlas->UnlockRect(0);
}

// Sets the text's states and remembers the old ones; puts them back when it goes. Everything
// else the font changes goes through the device's own calls, so its state cache stays true.
class StateGuard {
public:
    explicit StateGuard(IDirect3DDevice9* device, DeviceStateSaver& saved) : device_(device), saved_(saved) {
        saved_.SetRenderStates(kTextRows, kTextRenderStates);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    }
    ~StateGuard() {
        glUseProgram(GLuint(program_));
        saved_.Restore();
        // The device has no getters for these; leave nothing of the font bound.
        device_->SetTexture(0, nullptr);
        device_->SetStreamSource(0, nullptr, 0, 0);
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    IDirect3DDevice9* device_;
    DeviceStateSaver& saved_;
    GLint program_ = 0;
};

}  // namespace

std::unique_ptr<GlyphRenderer> GlyphRenderer::Create(IDirect3DDevice9* device, const RasterizedFont& font) {
    std::unique_ptr<GlyphRenderer> r(new GlyphRenderer(device));
    r->program_ = Link();
    if (!r->program_) return nullptr;
    r->targetSizeLocation_ = glGetUniformLocation(r->program_.name(), "targetSize");
    r->colorLocation_ = glGetUniformLocation(r->program_.name(), "color");
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(r->program_.name());
    glUniform1i(glGetUniformLocation(r->program_.name(), "atlas"), 0);
    glUseProgram(GLuint(previous));

    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 8, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    if (FAILED(UploadAtlas(device, font, r->atlas_)) ||
        FAILED(device->CreateVertexDeclaration(elements, r->declaration_.out())) || FAILED(r->Reserve(kInitialQuads))) {
        return nullptr;
    }
    return r;
}

// A larger buffer is made only when a text needs more quads than any before it.
HRESULT GlyphRenderer::Reserve(size_t quadCount) {
    ComPtr<IDirect3DVertexBuffer9> buffer;
    const HRESULT hr = device_->CreateVertexBuffer(UINT(quadCount * 6 * sizeof(Vertex)),
                                                   D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                   buffer.out(), nullptr);
    if (FAILED(hr)) return hr;
    vertices_ = std::move(buffer);
    capacityQuads_ = quadCount;
    filledSerial_ = 0;
    return D3D_OK;
}

HRESULT GlyphRenderer::Fill(const std::vector<GlyphQuad>& quads) {
    void* data = nullptr;
    const HRESULT hr = vertices_->Lock(0, UINT(quads.size() * 6 * sizeof(Vertex)), &data, D3DLOCK_DISCARD);
    if (FAILED(hr)) return hr;
    auto* v = static_cast<Vertex*>(data);
    for (const GlyphQuad& q : quads) {
        // Pixel [left, right) spans Direct3D coordinates left - 0.5 to right - 0.5.
        const float x0 = float(q.left) - 0.5f, x1 = float(q.right) - 0.5f;
        const float y0 = float(q.top) - 0.5f, y1 = float(q.bottom) - 0.5f;
        const float u0 = float(q.atlasX), u1 = float(q.atlasX + q.right - q.left);
        const float v0 = float(q.atlasY), v1 = float(q.atlasY + q.bottom - q.top);
        *v++ = {x0, y0, u0, v0};
        *v++ = {x1, y0, u1, v0};
        *v++ = {x0, y1, u0, v1};
        *v++ = {x1, y0, u1, v0};
        *v++ = {x1, y1, u1, v1};
        *v++ = {x0, y1, u0, v1};
    }
    return vertices_->Unlock();
}

HRESULT GlyphRenderer::Draw(const std::vector<GlyphQuad>& quads, std::uint64_t serial, D3DCOLOR color, int targetWidth,
                            int targetHeight) {
    if (quads.empty() || targetWidth <= 0 || targetHeight <= 0) return D3D_OK;
    if (serial == 0 || serial != filledSerial_) {
        HRESULT hr = quads.size() > capacityQuads_ ? Reserve(quads.size() * 2) : D3D_OK;
        filledSerial_ = 0;
        if (SUCCEEDED(hr)) hr = Fill(quads);
        if (FAILED(hr)) return hr;
        filledSerial_ = serial;
    }

    const StateGuard guard(device_, saved_);
    glUseProgram(program_.name());
    glUniform2f(targetSizeLocation_, float(targetWidth), float(targetHeight));
    glUniform4f(colorLocation_, float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    HRESULT hr = device_->SetVertexDeclaration(declaration_.get());
    if (SUCCEEDED(hr)) hr = device_->SetStreamSource(0, vertices_.get(), 0, sizeof(Vertex));
    if (SUCCEEDED(hr)) hr = device_->SetTexture(0, atlas_.get());
    if (SUCCEEDED(hr)) hr = device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(quads.size() * 2));
    return hr;
}

}  // namespace vellmora::d3dx
