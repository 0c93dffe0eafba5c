// The real executable in a real window under Xvfb with openbox, driven by real X input:
// window placement, the first frames, every key, the mouse, full screen and back, minimising
// while full screen, the ways out and the start-up failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "x_session.h"

namespace vellmora::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int CLIENT_X = 480, CLIENT_Y = 270, CLIENT_W = 960, CLIENT_H = 540;

// Areas of the screen while the client area sits at its start place, seen from the default
// camera: the room, the text block and the band under the status text.
const Area ROOM{CLIENT_X + 270, CLIENT_Y + 140, CLIENT_X + 700, CLIENT_Y + 440};
// Everything under the text, for brightness: wherever the lights fly, they light part of it.
const Area UNDER_TEXT{CLIENT_X, CLIENT_Y + 140, CLIENT_X + CLIENT_W, CLIENT_Y + CLIENT_H};
const Area TEXT{CLIENT_X, CLIENT_Y, CLIENT_X + 260, CLIENT_Y + 125};
// The text without its first line, the frame rate, which changes by itself.
const Area TEXT_BELOW_FPS{CLIENT_X, CLIENT_Y + 17, CLIENT_X + 260, CLIENT_Y + 125};
const Area BELOW_STATUS_TEXT{CLIENT_X, CLIENT_Y + 140, CLIENT_X + 260, CLIENT_Y + 240};
const Area CLIENT{CLIENT_X, CLIENT_Y, CLIENT_X + CLIENT_W, CLIENT_Y + CLIENT_H};

class DemoTest : public ::testing::Test {
protected:
    // Starts the demo from the repository root and waits for its window and first frames.
    void Launch() {
        demo_ = std::make_unique<Demo>(SourceDir());
        window_ = WaitForWindow("Vellmora Demo");
        ASSERT_NE(window_, 0u) << demo_->Stderr();
        WaitForGeometry(window_, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
        XDo("windowactivate --sync " + std::to_string(window_));
        Pause(1500);
    }
    void Key(const std::string& keys, int settleMs = 400) {
        ASSERT_TRUE(XDo("key --window " + std::to_string(window_) + " --delay 30 " + keys))
            << "demo " << (demo_->Running() ? "running" : "ended") << "; its stderr: " << demo_->Stderr();
        Pause(settleMs);
    }
    // The next test must not find this demo's window while the server is still removing it.
    void TearDown() override {
        demo_.reset();
        for (int i = 0; i < 100 && !WindowsTitled("Vellmora Demo").empty(); ++i) {
            Pause(100);
        }
    }

    std::unique_ptr<Demo> demo_;
    unsigned long window_ = 0;
};

TEST_F(DemoTest, WindowIsTitledAndItsClientAreaIsHalfTheScreenCentred) {
    Launch();
    const Geometry client = WindowGeometry(window_);
    EXPECT_EQ(client.width, CLIENT_W);
    EXPECT_EQ(client.height, CLIENT_H);
    EXPECT_EQ(client.x, CLIENT_X);
    EXPECT_EQ(client.y, CLIENT_Y);
    EXPECT_EQ(WindowsTitled("Vellmora Demo").size(), 1u);
}

TEST_F(DemoTest, FirstFramesShowTheLitRoomAndTheStatusText) {
    Launch();
    const Screenshot shot = TakeScreenshot();
    ASSERT_EQ(shot.width, 1920);
    // The lights fly from the centre at random, so the whole room is judged, not one wall.
    EXPECT_GT(MeanLuminance(shot, UNDER_TEXT), 5.0);
    EXPECT_GT(YellowPixels(shot, TEXT), 400);
    EXPECT_GT(SpherePixels(shot, CLIENT), 20);
    Pause(1000);
    EXPECT_EQ(YellowPixels(shot, TakeScreenshot(), BELOW_STATUS_TEXT), 0);
}

TEST_F(DemoTest, EachKeyChangesWhatIsDrawn) {
    Launch();
    // SPACE: the lights stop, so two pictures in a row agree in the room; before, they differ.
    const Screenshot moving1 = TakeScreenshot();
    Pause(300);
    const Screenshot moving2 = TakeScreenshot();
    EXPECT_GT(Difference(moving1, moving2, UNDER_TEXT), 0.5);
    Key("space", 600);
    const Screenshot still1 = TakeScreenshot();
    Pause(300);
    const Screenshot still2 = TakeScreenshot();
    EXPECT_LT(Difference(still1, still2, UNDER_TEXT), 0.2);

    // + widens the lights' reach and brightens the room; - narrows it again.
    const double base = MeanLuminance(still2, UNDER_TEXT);
    Key("plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus", 600);
    const Screenshot wider = TakeScreenshot();
    EXPECT_GT(MeanLuminance(wider, UNDER_TEXT), base + 1.0);
    EXPECT_GT(Difference(still2, wider, TEXT_BELOW_FPS), 0.02);  // "Light radius: 120"
    Key("minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus "
        "minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus "
        "minus minus minus minus minus minus",
        600);
    const Screenshot narrower = TakeScreenshot();
    EXPECT_LT(MeanLuminance(narrower, UNDER_TEXT), base - 1.0);

    // A wide reach lights every surface, whatever places the lights stopped at.
    std::string wide;
    for (int i = 0; i < 100; ++i) {
        wide += " plus";
    }
    Key(wide, 800);

    // T takes the colour maps away: less surface detail; T again brings them back.
    const double detail = Detail(TakeScreenshot(), ROOM);
    Key("t");
    EXPECT_LT(Detail(TakeScreenshot(), ROOM), detail * 0.6);
    Key("t");

    // L hides the spheres.
    const int spheres = SpherePixels(TakeScreenshot(), CLIENT);
    Key("l");
    EXPECT_LT(SpherePixels(TakeScreenshot(), CLIENT), spheres / 2);
    Key("l");

    // H: the help text reaches below the status text; H again hides it. The lights stand
    // still, so the band under the status text looks as it did before.
    const int yellowWithoutHelp = YellowPixels(TakeScreenshot(), BELOW_STATUS_TEXT);
    Key("h");
    EXPECT_GT(YellowPixels(TakeScreenshot(), BELOW_STATUS_TEXT), yellowWithoutHelp + 400);
    Key("h");
    EXPECT_EQ(YellowPixels(TakeScreenshot(), BELOW_STATUS_TEXT), yellowWithoutHelp);

    // S switches to the two-light effect: the text changes and six spheres go.
    const Screenshot sm30 = TakeScreenshot();
    Key("s", 600);
    const Screenshot sm20 = TakeScreenshot();
    EXPECT_GT(Difference(sm30, sm20, TEXT_BELOW_FPS), 0.02);
    EXPECT_LT(SpherePixels(sm20, CLIENT), SpherePixels(sm30, CLIENT));
    // M, on the 2.0 effect, switches the technique line.
    Key("m", 600);
    EXPECT_GT(Difference(sm20, TakeScreenshot(), TEXT_BELOW_FPS), 0.02);
}

TEST_F(DemoTest, DragsAndTheWheelMoveTheCamera) {
    Launch();
    Key("space", 600);
    const std::string centre = std::to_string(CLIENT_X + CLIENT_W / 2) + " " + std::to_string(CLIENT_Y + CLIENT_H / 2);
    const std::string moved = std::to_string(CLIENT_X + CLIENT_W / 2 + 60) + " " + std::to_string(CLIENT_Y + CLIENT_H / 2 + 40);
    const struct {
        const char* name;
        std::string gesture;
    } gestures[] = {
        {"left drag tracks", "mousemove " + centre + " mousedown 1 mousemove " + moved + " mouseup 1"},
        {"right drag orbits", "mousemove " + centre + " mousedown 3 mousemove " + moved + " mouseup 3"},
        {"middle drag dollies", "mousemove " + centre + " mousedown 2 mousemove " + moved + " mouseup 2"},
        {"wheel dollies", "mousemove " + centre + " click --repeat 5 5"},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        const Screenshot before = TakeScreenshot();
        ASSERT_TRUE(XDo("mousemove " + centre));
        Pause(100);
        // Each step separately, with time for the window to see the motion in between.
        std::string steps = g.gesture;
        ASSERT_TRUE(XDo(steps));
        Pause(600);
        EXPECT_GT(Difference(before, TakeScreenshot(), ROOM), 1.0);
    }
}

// Mean absolute luminance difference between the window's room and the same part of a
// full-screen shot taken at twice the size, averaged down 2 x 2.
double DifferenceAtHalfSize(const Screenshot& window, const Screenshot& full, const Area& area) {
    double sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const int fx = (x - CLIENT_X) * 2, fy = (y - CLIENT_Y) * 2;
            double l = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const unsigned char* p = full.At(fx + dx, fy + dy);
                    l += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                }
            const unsigned char* q = window.At(x, y);
            sum += std::fabs(l / 4 - (0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2]));
        }
    }
    return sum / ((area.right - area.left) * (area.bottom - area.top));
}

TEST_F(DemoTest, AltEnterFillsTheScreenAndASecondRestoresTheWindow) {
    Launch();
    Key("space", 600);  // the lights hold still, so the three pictures can be compared
    const Screenshot windowed = TakeScreenshot();
    const Geometry frame = FrameGeometry(window_);

    Key("alt+Return", 1500);
    const Geometry full = WaitForGeometry(window_, 0, 0, 1920, 1080);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1920);
    EXPECT_EQ(full.height, 1080);
    const Screenshot fullShot = TakeScreenshot();
    EXPECT_GT(YellowPixels(fullShot, {0, 0, 260, 125}), 400);
    // The same room at twice the size: the back buffer took the screen's size.
    EXPECT_LT(DifferenceAtHalfSize(windowed, fullShot, ROOM), 3.0);

    Key("alt+Return", 1500);
    const Geometry back = WaitForGeometry(window_, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
    EXPECT_EQ(back.x, CLIENT_X);
    EXPECT_EQ(back.y, CLIENT_Y);
    EXPECT_EQ(back.width, CLIENT_W);
    EXPECT_EQ(back.height, CLIENT_H);
    const Geometry frameBack = FrameGeometry(window_);
    EXPECT_EQ(frameBack.x, frame.x);
    EXPECT_EQ(frameBack.y, frame.y);
    EXPECT_EQ(frameBack.width, frame.width);
    EXPECT_EQ(frameBack.height, frame.height);
    // The same picture as before: the back buffer is the client size again, not the outer size.
    const Screenshot windowShot = TakeScreenshot();
    EXPECT_LT(Difference(windowed, windowShot, ROOM), 1.0);
    EXPECT_GT(YellowPixels(windowShot, TEXT), 400);
}

TEST_F(DemoTest, MinimisedWhileFullScreenItStopsAndRestoredItDrawsAgain) {
    Launch();
    Key("alt+Return", 1500);
    WaitForGeometry(window_, 0, 0, 1920, 1080);
    ASSERT_TRUE(XDo("windowminimize --sync " + std::to_string(window_)));
    Pause(1000);
    EXPECT_FALSE(WindowGeometry(window_).viewable);
    const Screenshot hidden1 = TakeScreenshot();
    Pause(500);
    const Screenshot hidden2 = TakeScreenshot();
    // Nothing of ours is on the screen and nothing changes on it.
    EXPECT_EQ(YellowPixels(hidden1, {0, 0, 260, 125}), 0);
    EXPECT_LT(Difference(hidden1, hidden2, {0, 0, 1920, 1080}), 0.01);
    EXPECT_TRUE(demo_->Running());

    ASSERT_TRUE(XDo("windowactivate --sync " + std::to_string(window_)));
    Pause(2000);
    EXPECT_TRUE(WindowGeometry(window_).viewable);
    const Screenshot again1 = TakeScreenshot();
    Pause(300);
    const Screenshot again2 = TakeScreenshot();
    EXPECT_GT(YellowPixels(again1, {0, 0, 260, 125}), 400);
    EXPECT_GT(Difference(again1, again2, {0, 0, 1920, 1080}), 0.05);  // frames keep coming
}

TEST_F(DemoTest, EscapeEndsTheProcessWithStatusZero) {
    Launch();
    // Not checked: the window may be gone before xdotool sends the key's release.
    XDo("key --window " + std::to_string(window_) + " Escape");
    EXPECT_EQ(demo_->WaitForExit(30), std::optional<int>(0)) << demo_->Stderr();
}

TEST_F(DemoTest, CloseButtonEndsTheProcessWithStatusZero) {
    Launch();
    // The rightmost button of openbox's title bar, a square as high as the bar.
    const Geometry frame = FrameGeometry(window_);
    const Geometry client = WindowGeometry(window_);
    const int titleHeight = client.y - frame.y;
    const int x = client.x + client.width - titleHeight / 2;
    const int y = frame.y + titleHeight / 2;
    ASSERT_TRUE(XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    EXPECT_EQ(demo_->WaitForExit(30), std::optional<int>(0)) << demo_->Stderr();
}

TEST(NoDisplay, EndsWithStatusOneAndSaysWhyOnStderr) {
    // SDL would fall back to an invisible driver; that must count as no display too. A desktop
    // session has XDG_RUNTIME_DIR, without which libwayland adds a line of its own.
    Demo demo(SourceDir(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", fs::temp_directory_path().string()}});
    EXPECT_EQ(demo.WaitForExit(30), std::optional<int>(1));
    const std::string err = demo.Stderr();
    EXPECT_EQ(err.rfind("Vellmora Demo: the main window could not be created", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
}

// Each broken content file: one "Error" dialog with the three-line text, status 1, and the
// main window never shown.
struct BrokenContent {
    const char* file;
    const char* replacement;  // null: the file is removed
    const char* message;      // null: the compiler's text, whatever it says
};

class BrokenContentTest : public ::testing::TestWithParam<BrokenContent> {};

TEST_P(BrokenContentTest, ShowsOneErrorBoxAndEndsWithStatusOne) {
    const BrokenContent& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("vellmora-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(SourceDir()) / "Content", dir / "Content", fs::copy_options::recursive);
    if (c.replacement == nullptr) {
        fs::remove(dir / c.file);
    } else {
        std::ofstream(dir / c.file, std::ios::binary | std::ios::trunc) << c.replacement;
    }

    Demo demo(dir.string());
    const unsigned long dialog = WaitForWindow("Error");
    ASSERT_NE(dialog, 0u) << demo.Stderr();
    EXPECT_EQ(WindowsTitled("Error").size(), 1u);
    EXPECT_EQ(WaitForWindow("Vellmora Demo", 0), 0u);
    ASSERT_TRUE(XDo("windowactivate --sync " + std::to_string(dialog) + " key Return"));
    EXPECT_EQ(demo.WaitForExit(30), std::optional<int>(1));

    const std::string printed = demo.Stderr();
    const std::string head = "Error: Application initialization failed!\n\n";
    const auto at = printed.find(head);
    ASSERT_NE(at, std::string::npos) << printed;
    const std::string third = printed.substr(at + head.size(), printed.find('\n', at + head.size()) - at - head.size());
    if (c.message != nullptr) {
        EXPECT_EQ(third, c.message);
    } else {
        EXPECT_FALSE(third.empty());
        EXPECT_EQ(third.find("Failed to load shader"), std::string::npos);
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenContentTest,
    testing::Values(BrokenContent{"Content/Shaders/ambient.fx", nullptr, "Failed to load shader: ambient.fx."},
                    BrokenContent{"Content/Shaders/blinn_phong_sm20.fx", "technique T { pass P { VertexShader = ; } }",
                                  nullptr},
                    BrokenContent{"Content/Textures/brick_color_map.jpg", nullptr,
                                  "Failed to load texture: brick_color_map.jpg."},
                    BrokenContent{"Content/Textures/stone_color_map.jpg", "not a jpeg at all",
                                  "Failed to load texture: stone_color_map.jpg."},
                    // The HLSL front end crashes on this; the compiler process takes the blow.
                    BrokenContent{"Content/Shaders/ambient.fx",
                                  "struct I {};\nfloat4 VS(I) : POSITION { return 0; }\n"
                                  "float4 PS() : COLOR { return 1; }\n"
                                  "technique T { pass P { VertexShader = compile vs_2_0 VS(); "
                                  "PixelShader = compile ps_2_0 PS(); } }\n",
                                  "Content/Shaders/ambient.fx(4,39): error: the HLSL compiler crashed (signal 11, "
                                  "Segmentation fault)"},
                    BrokenContent{"Content/Shaders/ambient.fx", "#include \"ambient.fx\"\n#include \"ambient.fx\"\n",
                                  "Content/Shaders/ambient.fx(1,1): error: #include nested more than 32 deep"}));

}  // namespace
}  // namespace vellmora::e2e
