// The real executable on a Wayland compositor: sway's headless back end, chosen by SDL because
// the session has no X display. The window must be mapped (the compositor waits for a first
// picture), draw the room, take keys, go full screen in the compositor's own state and back to
// the same size, and end with status 0 on ESC or when the compositor closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "wayland_session.h"

namespace vellmora::e2e {
namespace {

constexpr char APP_ID[] = "D3D9WindowClass";
constexpr int CLIENT_W = 960, CLIENT_H = 540;
constexpr int SCREEN_W = 1920, SCREEN_H = 1080;

// Areas of the client area, from its top-left corner: the text block, the band under the
// status text that only the help reaches, the room and everything under the text.
constexpr Area TEXT{0, 0, 260, 125};
constexpr Area BELOW_STATUS_TEXT{0, 140, 260, 240};
constexpr Area ROOM{270, 140, 700, 440};
constexpr Area UNDER_TEXT{0, 140, CLIENT_W, CLIENT_H};

Area At(const Area& inClient, const Area& client) {
    return {client.left + inClient.left, client.top + inClient.top, client.left + inClient.right,
            client.top + inClient.bottom};
}

bool SameArea(const Area& a, const Area& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const Area& a) {
    return std::to_string(a.left) + "," + std::to_string(a.top) + " " + std::to_string(a.right - a.left) + "x" +
           std::to_string(a.bottom - a.top);
}

class WaylandDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetWindowLister(SwayTree); }

    // Starts the demo and waits for its window to be mapped and focused and for its first frame.
    void Launch() {
        keyboard_ = std::make_unique<SeatKeyboard>();
        const auto start = std::chrono::steady_clock::now();
        demo_ = std::make_unique<Demo>(SourceDir());
        ASSERT_TRUE(AwaitWindow("the window to be mapped", [](const WaylandWindow& w) { return w.visible; }))
            << Seen("the window to be mapped");
        const double mapped = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("exec to window mapped: %.0f ms\n", mapped);
        ASSERT_TRUE(AwaitWindow("the window to be focused", [](const WaylandWindow& w) { return w.focused; }));
        client_ = window_.content;
        ASSERT_TRUE(Await("the first frame's text",
                          [&](const Screenshot& s) { return YellowPixels(s, At(TEXT, client_)) > 400; }));
    }

    bool AwaitWindow(const std::string& what, const std::function<bool(const WaylandWindow&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
        do {
            window_ = FindWaylandWindow(APP_ID);
            if (window_.found && done(window_)) return true;
            Pause(20);
        } while (std::chrono::steady_clock::now() < deadline && demo_->Running());
        ADD_FAILURE() << "waited for " << what << "; " << Seen(what);
        return false;
    }

    bool Await(const std::string& what, const std::function<bool(const Screenshot&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
        do {
            last_ = TakeWaylandScreenshot();
            if (last_.width == SCREEN_W && last_.height == SCREEN_H && done(last_)) return true;
            Pause(50);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "waited " << kEventSeconds << " s for " << what << "; " << Seen(what);
        return false;
    }

    std::string Seen(const std::string& what) {
        std::string text = "while waiting for " + what + ": " + demo_->Describe();
        if (last_.width > 0) {
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            text += "last screenshot: " + SaveScreenshot(last_, name + "-last") + "\n";
        }
        return text;
    }

    void Key(const std::string& arguments) { ASSERT_TRUE(WType(arguments)) << Seen("wtype " + arguments); }

    // The lights start at the centre, out of the walls' reach; wait until they light the room.
    void AwaitLitRoom(const Area& client) {
        ASSERT_TRUE(Await("the lights to reach the walls", [&](const Screenshot& s) {
            return MeanLuminance(s, At(UNDER_TEXT, client)) > 5.0 && YellowPixels(s, At(TEXT, client)) > 400;
        }));
    }

    void TearDown() override {
        if (demo_ != nullptr) {
            EXPECT_EQ(demo_->Stderr().find("GL error"), std::string::npos) << demo_->Stderr();
        }
        demo_.reset();
        keyboard_.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
        while (FindWaylandWindow(APP_ID).found && std::chrono::steady_clock::now() < deadline) {
            Pause(100);
        }
    }

    std::unique_ptr<SeatKeyboard> keyboard_;
    std::unique_ptr<Demo> demo_;
    WaylandWindow window_;
    Area client_{0, 0, 0, 0};
    Screenshot last_;
};

TEST_F(WaylandDemoTest, WindowIsMappedAtHalfTheScreenAndShowsTheLitRoom) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(client_.right - client_.left, CLIENT_W) << Describe(client_);
    EXPECT_EQ(client_.bottom - client_.top, CLIENT_H) << Describe(client_);
    EXPECT_FALSE(window_.fullScreen);
    const Screenshot first = last_;
    ASSERT_TRUE(Await("the lights to move",
                      [&](const Screenshot& s) { return DifferingPixels(s, first, At(ROOM, client_)) > 0; }));
    ASSERT_NO_FATAL_FAILURE(AwaitLitRoom(client_));
    // The colour maps' detail, not a flat fill: neighbouring lit pixels differ.
    EXPECT_GT(Detail(last_, last_, At(UNDER_TEXT, client_)), 0.01) << Seen("the colour maps");
    // Nothing of the demo outside its window.
    const Area left{0, 0, client_.left - 10, SCREEN_H};
    EXPECT_EQ(YellowPixels(last_, left), 0) << Seen("an empty screen beside the window");
    std::printf("window screenshot: %s\n", SaveScreenshot(last_, "wayland-window").c_str());
}

TEST_F(WaylandDemoTest, HShowsAndHidesTheHelp) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Area band = At(BELOW_STATUS_TEXT, client_);
    const int before = TextYellowPixels(last_, band);
    Key("-k h");
    ASSERT_TRUE(Await("the help text", [&](const Screenshot& s) { return TextYellowPixels(s, band) > before + 400; }));
    const int shown = TextYellowPixels(last_, band);
    Key("-k h");
    ASSERT_TRUE(Await("the help text to go", [&](const Screenshot& s) { return TextYellowPixels(s, band) < shown - 400; }));
}

TEST_F(WaylandDemoTest, AltEnterTakesTheFullScreenStateAndASecondRestoresTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Area windowed = client_;

    Key("-M alt -k Return -m alt");
    ASSERT_TRUE(AwaitWindow("the full-screen state", [](const WaylandWindow& w) {
        return w.fullScreen && SameArea(w.content, {0, 0, SCREEN_W, SCREEN_H});
    }));
    // The whole screen is the demo's: the text in the screen's corner, the room lit around it.
    ASSERT_TRUE(Await("the room over the whole screen", [&](const Screenshot& s) {
        return YellowPixels(s, {0, 0, 260, 125}) > 400 && MeanLuminance(s, {0, 280, SCREEN_W, SCREEN_H}) > 5.0;
    }));
    EXPECT_GT(Detail(last_, last_, {0, 280, SCREEN_W, SCREEN_H}), 0.01) << Seen("the colour maps at full screen");
    std::printf("full-screen screenshot: %s\n", SaveScreenshot(last_, "wayland-full-screen").c_str());

    Key("-M alt -k Return -m alt");
    ASSERT_TRUE(AwaitWindow("the window again", [&](const WaylandWindow& w) {
        return !w.fullScreen && w.content.right - w.content.left == CLIENT_W &&
               w.content.bottom - w.content.top == CLIENT_H;
    }));
    EXPECT_TRUE(SameArea(window_.content, windowed)) << Describe(window_.content) << " after " << Describe(windowed);
    ASSERT_TRUE(Await("the windowed text again", [&](const Screenshot& s) {
        return YellowPixels(s, At(TEXT, window_.content)) > 400 && YellowPixels(s, {0, 0, 260, 125}) == 0;
    }));
    EXPECT_TRUE(demo_->Running());
}

TEST_F(WaylandDemoTest, EscapeEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Key("-k Escape");
    EXPECT_EQ(demo_->WaitForExit(kEventSeconds), std::optional<int>(0)) << Seen("the process to end");
}

TEST_F(WaylandDemoTest, TheCompositorClosingTheWindowEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(SwayMsg(std::string("[app_id=\"") + APP_ID + "\"] kill"));
    EXPECT_EQ(demo_->WaitForExit(kEventSeconds), std::optional<int>(0)) << Seen("the process to end");
}

}  // namespace
}  // namespace vellmora::e2e
