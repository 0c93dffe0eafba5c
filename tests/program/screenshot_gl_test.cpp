// The screenshot on the real platform, headless: the PNG file that F12's frame writes holds
// exactly the pixels of that frame as the back buffer is read back, at its size.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "device/device_globals.h"
#include "render/frame_rendering.h"
#include "render/screenshot.h"
#include "render/shading_parameters.h"

#include "d3d9_test_support.h"
#include "gl_error_check.h"
#include "headless_program.h"
#include "png_file.h"

namespace vellmora::test {
namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;

class ScreenshotGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartHeadlessProgram(std::getenv("VELLMORA_SOURCE_DIR"), WIDTH, HEIGHT), "");
        FailOnGlErrors(g_pDevice);
        caller_ = std::filesystem::temp_directory_path() / ("vellmora-screenshot-" + std::to_string(getpid()));
        std::filesystem::create_directories(caller_);
        setenv("VELLMORA_DEMO_CALLER_DIR", caller_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELLMORA_DEMO_CALLER_DIR");
        std::filesystem::remove_all(caller_);
        g_screenshotRequested = false;
        StopHeadlessProgram();
    }
    std::filesystem::path caller_;
};

TEST_F(ScreenshotGlTest, ThePngHoldsThePresentedFrameAtItsSize) {
    // A frame first, so that the screenshot's frame follows one as in the running demo.
    UpdateEffect();
    RenderFrame();
    g_screenshotRequested = true;
    UpdateEffect();
    testing::internal::CaptureStdout();
    RenderFrame();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Nothing draws after the Present, so the back buffer still holds the frame.
    const d3d9::test::Picture frame = d3d9::test::Read(g_pDevice);
    ASSERT_EQ(frame.width, WIDTH);
    ASSERT_EQ(frame.height, HEIGHT);

    const std::string head = "Screenshot saved to ";
    ASSERT_EQ(printed.rfind(head, 0), 0u) << printed;
    const std::string path = printed.substr(head.size(), printed.size() - head.size() - 1);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), caller_);
    const PngFile png = ReadPngFile(path, PNG_FORMAT_RGB);
    ASSERT_EQ(png.width, WIDTH);
    ASSERT_EQ(png.height, HEIGHT);
    // An X8R8G8B8 back buffer has no alpha to keep.
    EXPECT_EQ(png.format, PNG_FORMAT_RGB);
    ASSERT_EQ(png.pixels.size(), std::size_t{WIDTH} * HEIGHT * 3);
    std::size_t differing = 0;
    for (UINT y = 0; y < HEIGHT; ++y) {
        for (UINT x = 0; x < WIDTH; ++x) {
            const unsigned char* p = &png.pixels[(std::size_t{y} * WIDTH + x) * 3];
            bool same = true;
            for (int c = 0; c < 3; ++c) {
                same = same && p[c] == frame.channel(x, y, c);
            }
            differing += same ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0u);
    // A real picture, not a few colours: the lit room, the spheres and the text.
    EXPECT_GT(std::set<DWORD>(frame.argb.begin(), frame.argb.end()).size(), 1000u);
}

}  // namespace
}  // namespace vellmora::test
