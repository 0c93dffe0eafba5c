// The screenshot against the fakes: F12 asks for it once per press, the frame saves itself
// between EndScene and Present through the back buffer, a system-memory copy and a PNG file in
// the caller's folder, and every failing step leaves the frame presented with a line on stderr.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <fstream>

#include "app/application.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "program_fixture.h"
#include "render/frame_rendering.h"
#include "render/screenshot.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;

// folder + "/vellmora-demo-YYYYMMDD-HHMMSS" + suffix + ".png", the digits being digits.
bool IsScreenshotPath(const std::string& path, const std::string& folder, const std::string& suffix = "") {
    const std::string start = folder + "/vellmora-demo-";
    const std::string end = suffix + ".png";
    // The length is checked first, which keeps the subtraction below from wrapping and the index
    // in the loop inside the string. The 15 is eight digits, a hyphen and six digits.
    if (path.size() != start.size() + 15 + end.size() || path.rfind(start, 0) != 0 ||
        path.compare(path.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    for (std::size_t i = 0; i < 15; ++i) {
        const char c = path[start.size() + i];
        // Index 8 is the hyphen, as in 20240131-235959. Just the form is checked, so
        // 99999999-999999 passes too. The cast is needed because isdigit is undefined for negative
        // char values.
        if (i == 8 ? c != '-' : !std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

class ScreenshotTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartUp();
        // ResetProgramState leaves this flag alone, so the fixture clears it here and again in
        // TearDown.
        g_screenshotRequested = false;
    }
    // The order matters: Cleanup releases the program's objects, ReleaseProblems then counts the
    // releases, and the base class clears the records last.
    void TearDown() override {
        Cleanup();
        g_screenshotRequested = false;
        EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
        ProgramTest::TearDown();
    }
    // The device and D3DX calls of one frame from EndScene on, as "object.Method" (the saving
    // function by its name alone), and where the picture was saved to.
    std::vector<std::string> FrameEnd() {
        MarkTrace();
        RenderFrame();
        std::vector<std::string> calls;
        bool ended = false;
        for (const auto& call : FakeD3D().calls) {
            // Stays true once this frame's EndScene is found, so that call is itself part of the
            // list. The sequence test is needed because the fake's list still holds the calls of
            // earlier frames.
            ended = ended || (call.sequence > traceStart_ && call.method == "EndScene");
            if (!ended || call.method == "AddRef" || call.method == "Release") {
                continue;
            }
            if (call.method == "D3DXSaveSurfaceToFileA") {
                // A frame that saves nothing leaves savedTo_ at the path of the save before it.
                savedTo_ = call.text;
                calls.push_back(call.method);
            } else {
                calls.push_back(call.object + "." + call.method);
            }
        }
        return calls;
    }
    std::string savedTo_;
};

TEST_F(ScreenshotTest, F12AsksOncePerPressAndOtherKeysDoNot) {
    // Bit 30 of lParam tells that the key was already down: 0x40580001 is 0x00580001 with that bit
    // set.
    const struct {
        WPARAM key;
        LPARAM lParam;
        bool asks;
    } cases[] = {
        {VK_F12, 0x00580001, true},
        {VK_F12, 0x40580001, false},  // auto-repeat of a held key
        {VK_F4, 0x003E0001, false},
        {VK_RETURN, 0x001C0001, false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the first press would still be seen as a request in the cases
        // after it.
        g_screenshotRequested = false;
        WindowProc(g_hWnd, WM_KEYDOWN, c.key, c.lParam);
        EXPECT_EQ(g_screenshotRequested, c.asks) << c.key << " " << c.lParam;
    }
}

TEST_F(ScreenshotTest, TheFrameIsCopiedAndSavedBeforeItIsPresentedAndThePathPrinted) {
    const InEmptyFolder caller;
    setenv("VELLMORA_DEMO_CALLER_DIR", caller.path().c_str(), 1);
    g_screenshotRequested = true;
    testing::internal::CaptureStdout();
    const std::vector<std::string> calls = FrameEnd();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Unset before the checks, because a failing ASSERT leaves the test at once and the variable
    // would stay set for later tests.
    unsetenv("VELLMORA_DEMO_CALLER_DIR");
    // The whole list is compared, so a save moved behind Present fails, and so does an extra
    // device call.
    EXPECT_EQ(calls, (std::vector<std::string>{"device.EndScene", "device.GetBackBuffer",
                                               "back buffer.GetDesc", "device.CreateOffscreenPlainSurface",
                                               "device.GetRenderTargetData", "D3DXSaveSurfaceToFileA",
                                               "device.Present"}));
    const auto created = FakeD3D().CallsOf("CreateOffscreenPlainSurface");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args, (std::vector<std::intptr_t>{960, 540, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, 0}));
    EXPECT_EQ(FakeD3D().CallsOf("GetRenderTargetData").at(0).text, "back buffer -> system-memory surface");
    EXPECT_EQ(FakeD3D().CallsOf("D3DXSaveSurfaceToFileA").at(0).args.at(0), D3DXIFF_PNG);
    EXPECT_TRUE(IsScreenshotPath(savedTo_, caller.path())) << savedTo_;
    EXPECT_EQ(printed, "Screenshot saved to " + savedTo_ + "\n");
    EXPECT_FALSE(g_screenshotRequested);
    // The next frame saves nothing.
    EXPECT_EQ(FrameEnd(), (std::vector<std::string>{"device.EndScene", "device.Present"}));
}

TEST_F(ScreenshotTest, ANameTakenThisSecondGetsANumber) {
    const InEmptyFolder caller;
    // The test sets no caller folder here; the path is expected in the working directory, which is
    // the fresh folder.
    g_screenshotRequested = true;
    testing::internal::CaptureStdout();
    FrameEnd();
    testing::internal::GetCapturedStdout();
    const std::string first = savedTo_;
    ASSERT_FALSE(first.empty());
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // next frame looks for a free name.
    std::ofstream(first) << "taken";
    g_screenshotRequested = true;
    testing::internal::CaptureStdout();
    FrameEnd();
    testing::internal::GetCapturedStdout();
    // Unless the clock moved to the next second in between, the name is the first one's with -2.
    EXPECT_NE(savedTo_, first);
    // Dropping the last four characters removes ".png", so a name ending in 120000.png becomes one
    // ending in 120000-2.png. The second condition accepts a plain name, for the case that the
    // second has changed.
    EXPECT_TRUE(savedTo_ == first.substr(0, first.size() - 4) + "-2.png" || IsScreenshotPath(savedTo_, caller.path()))
        << savedTo_;
}

TEST_F(ScreenshotTest, AFailingStepSaysSoOnStderrAndTheFrameIsPresented) {
    const InEmptyFolder caller;
    // The failing call is recorded too and Present follows it. Without a back buffer that makes
    // EndScene, GetBackBuffer and Present, so 3; a failing surface creation adds GetDesc and
    // itself, so 5; the copy and the save add one each.
    const struct {
        const char* failing;
        const char* says;
        std::size_t calls;  // from EndScene to Present
    } cases[] = {
        {"GetBackBuffer", "no back buffer", 3},
        {"CreateOffscreenPlainSurface", "no system-memory surface", 5},
        {"GetRenderTargetData", "could not be copied", 6},
        {"D3DXSaveSurfaceToFileA", "could not be written", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // Just one step fails per case; an earlier failure left in place would end the sequence
        // too soon and give the wrong message.
        FakeD3D().failures.clear();
        FakeD3D().Fail(c.failing);
        g_screenshotRequested = true;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::vector<std::string> calls = FrameEnd();
        const std::string errors = testing::internal::GetCapturedStderr();
        // The line with the saved path must not appear when no picture was written.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(calls.size(), c.calls);
        EXPECT_EQ(calls.back(), "device.Present");
        EXPECT_EQ(errors.rfind("vellmora-demo: no screenshot: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        // A failed attempt uses up the request as well, so the next frame does not try again.
        EXPECT_FALSE(g_screenshotRequested);
    }
    // Cleared so that TearDown's Cleanup runs without a failure set.
    FakeD3D().failures.clear();
}

}  // namespace
}  // namespace vellmora::test
