// The font draws through the device and with GL of its own. Whatever it does, the device's GL
// state cache must stay true: after DrawTextA, the next draw of the device leaves GL exactly as
// a draw after a full re-application would, and the frame statistics say what the font did.
#include "d3d9_test_support.h"
#include "frame_statistics_printer.h"
#include "gl_state_snapshot.h"
#include "headless_device.h"

#include <d3d9_frame_statistics.h>
#include <d3dx9.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vellmora::d3d9::FrameStatistics;
using vellmora::d3d9::GetFrameStatistics;
using vellmora::d3d9::ResetFrameStatistics;
namespace d3d9test = vellmora::d3d9::test;
using vellmora::test::Differences;
using vellmora::test::GlState;
using vellmora::test::ReadGlState;

constexpr D3DCOLOR kGreen = 0xFF00FF00;

class FontAndStateCache : public vellmora::d3dx::test::HeadlessDeviceTest {
protected:
    void SetUp() override {
        HeadlessDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        IDirect3DDevice9* device = device_.get();
        ASSERT_EQ(D3DXCreateFontA(device, -16, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", font_.Out()),
                  D3D_OK);
        program_ = std::make_unique<d3d9test::TestProgram>(device, d3d9test::TestProgram::Kind::VertexColor);
        declaration_ = d3d9test::MakeTestDeclaration(device);
        buffer_ = d3d9test::MakeVertexBuffer(
            device, {d3d9test::ScreenVertex(0, 0, 0.5f, kWidth, kHeight, kGreen),
                     d3d9test::ScreenVertex(kWidth, 0, 0.5f, kWidth, kHeight, kGreen),
                     d3d9test::ScreenVertex(0, kHeight, 0.5f, kWidth, kHeight, kGreen),
                     d3d9test::ScreenVertex(kWidth, 0, 0.5f, kWidth, kHeight, kGreen),
                     d3d9test::ScreenVertex(kWidth, kHeight, 0.5f, kWidth, kHeight, kGreen),
                     d3d9test::ScreenVertex(0, kHeight, 0.5f, kWidth, kHeight, kGreen)});
        // States other than the font's own, which it has to leave as they are. The depth test is
        // on, so that every depth state is one a draw applies.
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {{D3DRS_ALPHABLENDENABLE, FALSE},
                                                               {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
                                                               {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                                               {D3DRS_CULLMODE, D3DCULL_NONE},
                                                               {D3DRS_ZENABLE, D3DZB_TRUE},
                                                               {D3DRS_ZFUNC, D3DCMP_ALWAYS}};
        for (const auto& [state, value] : states) ASSERT_EQ(device->SetRenderState(state, value), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    }

    void DrawQuad() {
        program_->Use();
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.get()), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, buffer_.get(), 0, sizeof(d3d9test::TestVertex)), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    }

    void DrawText() {
        RECT rect{4, 4, LONG(kWidth), LONG(kHeight)};
        EXPECT_GT(font_->DrawTextA(nullptr, "Cache", -1, &rect, DT_EXPANDTABS, 0xFFFFFF00), 0);
    }

    struct FontRef {
        ~FontRef() {
            if (font) font->Release();
        }
        ID3DXFont** Out() { return &font; }
        ID3DXFont* operator->() const { return font; }
        ID3DXFont* font = nullptr;
    };
    FontRef font_;
    std::unique_ptr<d3d9test::TestProgram> program_;
    d3d9test::Ref<IDirect3DVertexDeclaration9> declaration_;
    d3d9test::Ref<IDirect3DVertexBuffer9> buffer_;
};

TEST_F(FontAndStateCache, TheDrawAfterTheTextFindsGLAsTheCacheBelieves) {
    Clear(0xFF000000);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // A draw first, as in a frame: the cache then knows every state, and one the text changed
    // behind its back would not be sent again.
    DrawQuad();
    DrawText();
    DrawQuad();
    const GlState afterText = ReadGlState();
    vellmora::d3d9::InvalidateGLStateCache(device_.get());
    DrawQuad();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const std::string differences = Differences(afterText, ReadGlState());
    EXPECT_TRUE(differences.empty()) << "GL state the cache did not know after DrawTextA:\n" << differences;
    // Blending is off again (with the text's blending, the black background would stay black).
    EXPECT_EQ(Read().at(kWidth / 2, kHeight / 2), kGreen);
}

// Whoever draws binds its program first, so a program left bound by the text would go unseen by
// every draw after it; only a look straight after DrawTextA shows what the text left.
TEST_F(FontAndStateCache, TheTextPutsBackTheProgramItFound) {
    Clear(0xFF000000);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawQuad();
    DrawText();
    GLint afterText = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &afterText);
    EXPECT_EQ(GLuint(afterText), program_->name()) << "DrawTextA left its own program bound";
    glUseProgram(0);
    DrawText();
    glGetIntegerv(GL_CURRENT_PROGRAM, &afterText);
    EXPECT_EQ(afterText, 0) << "DrawTextA left its own program bound where none was";
    EXPECT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(FontAndStateCache, StatisticsSayWhatTheTextDidToTheCache) {
    Clear(0xFF000000);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    DrawQuad();
    DrawText();  // the first text makes its vertex arrays and samplers' values
    DrawQuad();
    ResetFrameStatistics(device_.get());
    DrawText();
    const FrameStatistics text = GetFrameStatistics(device_.get());
    EXPECT_EQ(text.drawCalls, 1u) << "one draw call for a line of text";
    // The font changes no GL state behind the device's back (its program it puts back), so the
    // device keeps its whole cache.
    EXPECT_EQ(text.stateCacheInvalidations, 0u) << "DrawTextA made the device forget all of its GL state";

    ResetFrameStatistics(device_.get());
    DrawQuad();
    DrawQuad();
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const FrameStatistics after = GetFrameStatistics(device_.get());
    EXPECT_EQ(after.drawCalls, 2u);
    EXPECT_GT(after.glStateCallsIssued, 0u) << "the quad's own state differs from the text's";

    // From then on the cache holds again: the same draw once more issues nothing.
    ResetFrameStatistics(device_.get());
    DrawQuad();
    EXPECT_EQ(GetFrameStatistics(device_.get()).glStateCallsIssued, 0u) << testing::PrintToString(GetFrameStatistics(device_.get()));
}

}  // namespace
