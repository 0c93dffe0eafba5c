// The heads-up text against the fake font: the status layouts, the help layout, the rectangle
// and the colour of the one text call.
#include <gtest/gtest.h>

#include "app/application.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "program_fixture.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;

class HeadsUpTextTest : public ProgramTest {
protected:
    // The base class resets the fakes and the globals first, because StartUp registers the effect
    // files with the fake loader and then fills those same globals with the device, the font and
    // the effects.
    void SetUp() override {
        ProgramTest::SetUp();
        StartUp();
    }
    // ProgramTest::TearDown sets the global pointers to null, so Cleanup has to run while they
    // still point at the objects StartUp made.
    void TearDown() override {
        Cleanup();
        ProgramTest::TearDown();
    }
    // The fake keeps each recorded call, and one test calls this in a loop, so back() picks the
    // draw that RenderText has just made.
    std::string DrawnText() {
        RenderText();
        return FakeD3D().CallsOf("DrawTextA").back().text;
    }
};

struct StatusCase {
    const char* name;
    bool shaderModel30;
    bool multiPass;
    DWORD samples;
    float radius;
    int framesPerSecond;
    const char* expected;
};

// The multisampling line is expected only when there is more than one sample, and the multi-pass
// switch is expected to matter only with the 2.0 effect.
TEST_F(HeadsUpTextTest, StatusTextForEachEffectTechniqueAndMultisampling) {
    const StatusCase cases[] = {
        {"3.0 with 4x multisampling", true, false, 4, 100.0f, 0,
         "FPS: 0\nMultisample anti-aliasing: 4x\nAnisotropic filtering: 16x\nShader Model 3.0\n"
         "Technique: Single pass lighting\nLight radius: 100\n\nPress H to display help"},
        {"3.0 ignores the multi-pass switch", true, true, 16, 99.5f, 1234,
         "FPS: 1234\nMultisample anti-aliasing: 16x\nAnisotropic filtering: 16x\nShader Model 3.0\n"
         "Technique: Single pass lighting\nLight radius: 99.5\n\nPress H to display help"},
        {"2.0 single pass, no multisampling", false, false, 1, 320.0f, 60,
         "FPS: 60\nAnisotropic filtering: 16x\nShader Model 2.0\n"
         "Technique: Single pass lighting\nLight radius: 320\n\nPress H to display help"},
        {"2.0 multi-pass", false, true, 1, 0.0f, 7,
         "FPS: 7\nAnisotropic filtering: 16x\nShader Model 2.0\n"
         "Technique: Multi pass lighting\nLight radius: 0\n\nPress H to display help"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The shader model line is expected to follow which effect is current, so the case is
        // chosen by pointing at one of the two loaded effects.
        g_pBlinnPhongEffect = c.shaderModel30 ? g_pBlinnPhongEffectSM30 : g_pBlinnPhongEffectSM20;
        g_enableMultiPassLighting = c.multiPass;
        g_msaaSamples = c.samples;
        g_framesPerSecond = c.framesPerSecond;
        // All lights get the same radius, so the result does not depend on which light the text
        // reads.
        for (PointLight& light : g_lights) {
            light.radius = c.radius;
        }
        EXPECT_EQ(DrawnText(), c.expected);
    }
    // ResetProgramState does not cover this variable, so the test itself keeps its last value, 7,
    // from reaching later tests.
    g_framesPerSecond = 0;
}

TEST_F(HeadsUpTextTest, HelpTextHasFifteenLinesTwoOfThemEmpty) {
    g_displayHelp = true;
    const std::string text = DrawnText();
    EXPECT_EQ(text,
              "Left mouse click and drag to track camera\n"
              "Middle mouse click and drag to dolly camera\n"
              "Right mouse click and drag to orbit camera\n"
              "Mouse wheel to dolly camera\n"
              "\n"
              "Press +/- to increase/decrease light radius\n"
              "Press SPACE to start/stop light animation\n"
              "Press L to enable/disable rendering of lights\n"
              "Press M to enable/disable multi pass lighting [Shader Model 2.0]\n"
              "Press S to toggle between Shader Model 2.0 and 3.0\n"
              "Press T to enable/disable textures\n"
              "Press ALT + ENTER to toggle full screen\n"
              "Press ESC to exit\n"
              "\n"
              "Press H to hide help");
    // Fourteen separators make fifteen lines, because the last line has no newline after it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
    EXPECT_EQ(text.find_first_of("\r\t"), std::string::npos);
}

TEST_F(HeadsUpTextTest, DrawsOnceInYellowIntoTheClientRectangleMovedByFourAndTwo) {
    // This size differs from the 960 x 540 the fixture gives the window variables, so the expected
    // right and bottom edges show that the client rectangle is used.
    fakes::FakeWin32().clientWidth = 640;
    fakes::FakeWin32().clientHeight = 360;
    RenderText();
    const auto draws = FakeD3D().CallsOf("DrawTextA");
    ASSERT_EQ(draws.size(), 1u);
    // In order: no sprite, a length of -1 for null-terminated text, the rectangle, the format and
    // the colour. Only the top left corner moves by 4 and 2; right and bottom stay at 640 and 360.
    // The colour is opaque yellow as ARGB, written unsigned so that widening it does not extend
    // the sign.
    const std::vector<std::intptr_t> expected{0, -1, 4, 2, 640, 360, DT_EXPANDTABS, static_cast<std::intptr_t>(0xFFFFFF00u)};
    EXPECT_EQ(draws[0].args, expected);
    EXPECT_EQ(fakes::FakeWin32().CallsOf("GetClientRect").back().args[0], fakes::PointerArg(g_hWnd));
}

}  // namespace
}  // namespace vellmora::test
