// --fullscreen and --vsync against the program fakes: the whole WinMain run up to the first
// frame, with what device creation, the window and the reset received.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/command_line.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "fake_win32.h"
#include "program_fixture.h"
#include "scene/scene_state.h"

namespace {

using vellmora::fakes::FakeD3D;
using vellmora::fakes::FakeWin32;

// Cleanup runs ahead of the base fixture's TearDown, and g_options goes back to its defaults so
// that no later test inherits these flags.
class DisplayOptions : public vellmora::test::ProgramTest {
protected:
    void TearDown() override {
        Cleanup();
        g_options = CommandLineOptions{};
        ProgramTest::TearDown();
    }
    // WinMain with these options, ended by ESC after the first frame.
    void RunToFirstFrame(const CommandLineOptions& options) {
        // One test body makes several whole runs, so each run sets the fixture up itself, and the
        // loop's own TearDown call is the counterpart.
        SetUp();
        ProvideEffectFiles();
        g_options = options;
        // Both messages are queued from inside the run because they need g_hWnd as it stands at
        // the time of the call. The ESC queued at Present lets one frame finish before the run
        // ends.
        FakeD3D().onCall = [](const vellmora::fakes::D3DCall& call) {
            if (call.method == "CreateDevice") {
                FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE);
            }
            if (call.method == "Present") {
                FakeWin32().QueueMessage(g_hWnd, WM_CHAR, VK_ESCAPE);
            }
        };
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    }
};

TEST_F(DisplayOptions, FullScreenAndVerticalSyncAsTheOptionsSay) {
    struct Case {
        const char* name;
        bool fullScreen;
        bool verticalSync;
        UINT interval;
    };
    // All four combinations of the two flags, with the interval depending on verticalSync alone.
    const Case cases[] = {
        {"no option", false, false, D3DPRESENT_INTERVAL_IMMEDIATE},
        {"--vsync", false, true, D3DPRESENT_INTERVAL_DEFAULT},
        {"--fullscreen", true, false, D3DPRESENT_INTERVAL_IMMEDIATE},
        {"--fullscreen --vsync", true, true, D3DPRESENT_INTERVAL_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineOptions options;
        options.fullScreen = c.fullScreen;
        options.verticalSync = c.verticalSync;
        RunToFirstFrame(options);
        EXPECT_EQ(FakeD3D().createParameters.PresentationInterval, c.interval);
        // The device is created windowed in every case; full screen comes from a single later
        // Reset.
        EXPECT_EQ(FakeD3D().createParameters.Windowed, TRUE);
        EXPECT_EQ(g_enableVerticalSync, c.verticalSync);
        const auto resets = FakeD3D().CallsOf("Reset");
        // Fatal, because resets[0] is indexed below. It leaves the test body at once, and Google
        // Test then still calls TearDown.
        ASSERT_EQ(resets.size(), c.fullScreen ? 1u : 0u);
        if (c.fullScreen) {
            // As after Alt+Enter: the window shown first, then made a screen-sized pop-up.
            const auto shown = FakeWin32().CallsOf("ShowWindow");
            const auto styled = FakeWin32().CallsOf("SetWindowLongA");
            ASSERT_FALSE(shown.empty());
            ASSERT_EQ(styled.size(), 2u);
            EXPECT_LT(shown[0].sequence, styled[0].sequence);
            // args[2] is the new style value. WS_POPUP is the top bit of 32, so the cast lets it
            // compare equal even if it was stored as a negative number.
            EXPECT_EQ(static_cast<DWORD>(styled[1].args[2]), WS_POPUP);
            EXPECT_LT(styled[1].sequence, resets[0].sequence);
            EXPECT_EQ(FakeD3D().resetParameters.Windowed, FALSE);
            EXPECT_EQ(FakeD3D().resetParameters.BackBufferWidth, 1920u);
            EXPECT_EQ(FakeD3D().resetParameters.BackBufferHeight, 1080u);
            EXPECT_EQ(FakeD3D().resetParameters.PresentationInterval, c.interval);
            EXPECT_TRUE(g_isFullScreen);
            EXPECT_LT(resets[0].sequence, FakeD3D().CallsOf("Present").at(0).sequence);
        } else {
            EXPECT_TRUE(FakeWin32().CallsOf("SetWindowLongA").empty());
            EXPECT_FALSE(g_isFullScreen);
        }
        TearDown();
    }
}

}  // namespace
