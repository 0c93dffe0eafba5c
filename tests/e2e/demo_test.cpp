// The real executable in a real window under Xvfb with openbox, driven by real X input:
// window placement, the first frames, every key, the mouse, full screen and back, minimising
// while full screen, the ways out and the start-up failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include "scene/scene_state.h"
#include "demo_window.h"
#include "x_session.h"

namespace vellmora::e2e {
namespace {

namespace fs = std::filesystem;

// Areas of the screen while the client area sits at its start place, seen from the default
// camera: the room, and parts of the text.
const Area ROOM{CLIENT_X + 270, CLIENT_Y + 140, CLIENT_X + 700, CLIENT_Y + 440};
// Everything under the text, for brightness: wherever the lights fly, they light part of it.
const Area UNDER_TEXT{CLIENT_X, CLIENT_Y + 140, CLIENT_X + CLIENT_W, CLIENT_Y + CLIENT_H};
// The text without its first line, the frame rate, which changes by itself.
const Area TEXT_BELOW_FPS{CLIENT_X, CLIENT_Y + 17, CLIENT_X + 260, CLIENT_Y + 125};
// The help text's column; H changes nothing outside it.
const Area TEXT_COLUMN{CLIENT_X, CLIENT_Y, CLIENT_X + 560, CLIENT_Y + 260};

// A light's colour, as its sphere shows it: the program's start values.
bool OfLightColour(const unsigned char* p, const PointLight& light) {
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - std::lround(light.ambient[c] * 255.0f)) <= 8;
    return near;
}

bool LightColoured(const unsigned char* p) {
    for (const PointLight& light : g_lights) {
        if (OfLightColour(p, light)) return true;
    }
    return false;
}

// Pixels in one light's colour: its sphere, where it is in view.
int PixelsOfLight(const Screenshot& shot, const Area& a, const PointLight& light) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) n += OfLightColour(shot.At(x, y), light) ? 1 : 0;
    return n;
}

class DemoTest : public ::testing::Test {
protected:
    // Starts the demo from the repository root and waits for its window at its place and for
    // its first frame (the text drawn).
    void Launch(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        demo_ = std::make_unique<Demo>(SourceDir(), environment);
        window_ = WaitForWindow("Vellmora Demo");
        ASSERT_NE(window_, 0u) << Seen("the main window");
        const Geometry at = WaitForGeometry(window_, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
        ASSERT_EQ(at.width, CLIENT_W) << Seen("the window's size");
        XDo("windowactivate --sync " + std::to_string(window_));
        ASSERT_TRUE(Await("the first frame's text", [](const Screenshot& s) { return YellowPixels(s, TEXT) > 400; }));
    }

    void Key(const std::string& keys) {
        ASSERT_TRUE(XDo("key --window " + std::to_string(window_) + " --delay 30 " + keys)) << Seen("xdotool key");
    }

    // Screenshots until one satisfies done, which then is last_. Fails the test, saying what
    // was seen, when none does in time.
    bool Await(const std::string& what, const std::function<bool(const Screenshot&)>& done,
               int seconds = kEventSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            last_ = TakeScreenshot();
            if (last_.width == 1920 && last_.height == 1080 && done(last_)) return true;
            Pause(50);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "waited " << seconds << " s for " << what << "; " << Seen(what);
        return false;
    }

    // What a failure message shows: the demo's state and stderr, the windows, and where the
    // last screenshot and the reference frame were saved.
    std::string Seen(const std::string& what) {
        std::string text =
            "while waiting for " + what + ": " + (demo_ != nullptr ? demo_->Describe() : "the demo was not started\n");
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (last_.width > 0) text += "last screenshot: " + SaveScreenshot(last_, name + "-last") + "\n";
        if (still_.width > 0) text += "frozen reference: " + SaveScreenshot(still_, name + "-reference") + "\n";
        return text;
    }

    // Types H twice behind whatever was typed before, and waits for the help to appear and go:
    // the frame without it was drawn after every earlier key took effect. The text's exact
    // colour is counted, as a wall lit yellow without its colour map (T) passes for its yellow.
    bool Settle() {
        const Area& band = BELOW_STATUS_TEXT;  // only the help reaches there
        const int before = TextYellowPixels(TakeScreenshot(), band);
        Key("h");
        if (!Await("the help text", [&](const Screenshot& s) { return TextYellowPixels(s, band) > before + 400; })) {
            return false;
        }
        const int shown = TextYellowPixels(last_, band);
        Key("h");
        return Await("the help text to go",
                     [&](const Screenshot& s) { return TextYellowPixels(s, band) < shown - 400; });
    }

    // Waits for the lights to reach the walls, then stops them: the frame after that is the
    // reference every key is compared with. The two lights that S keeps must be in view by
    // then, or nothing would show what S leaves.
    void Freeze() {
        ASSERT_TRUE(Await("the lights to reach the walls, the first two in view", [](const Screenshot& s) {
            return MeanLuminance(s, UNDER_TEXT) > 5.0 && PixelsOfLight(s, UNDER_TEXT, g_lights[0]) > 20 &&
                   PixelsOfLight(s, UNDER_TEXT, g_lights[1]) > 20;
        }));
        Key("space");
        ASSERT_TRUE(Settle());
        still_ = last_;
        // Frozen: a later frame is the same picture, but for the frame rate.
        ASSERT_TRUE(Await("a second frozen frame", [&](const Screenshot& s) { return Identical(s, still_); }));
    }

    // Types keys and returns the first frame drawn after all of them took effect.
    Screenshot After(const std::string& keys) {
        Key(keys);
        EXPECT_TRUE(Settle());
        return last_;
    }

    // Types keys that undo what a case did, and waits for the picture to come back exactly.
    void Back(const std::string& keys, const Screenshot& expected, const std::string& what) {
        Key(keys);
        ASSERT_TRUE(Await(what, [&](const Screenshot& s) { return Identical(s, expected); }));
    }

    static bool Identical(const Screenshot& a, const Screenshot& b) {
        return DifferingPixels(a, b, CLIENT, FPS_LINE) == 0;
    }

    // The spheres of the frozen frame, found exactly: the pixels that L changes, but for the
    // frame rate line, whose digits change by themselves between the two frames.
    std::vector<int> SpherePixels(const Screenshot& frozen) {
        const Screenshot hidden = After("l");
        std::vector<int> pixels;
        for (int y = CLIENT.top; y < CLIENT.bottom; ++y)
            for (int x = CLIENT.left; x < CLIENT.right; ++x) {
                const bool fps = x >= FPS_LINE.left && x < FPS_LINE.right && y >= FPS_LINE.top && y < FPS_LINE.bottom;
                if (!fps && std::memcmp(frozen.At(x, y), hidden.At(x, y), 3) != 0) pixels.push_back(y * frozen.width + x);
            }
        hidden_ = hidden;
        Back("l", frozen, "the spheres to come back");
        return pixels;
    }

    // The demo built for the tests checks for GL errors and reports them on stderr.
    // The next test must not find this demo's window while the server is still removing it.
    void TearDown() override {
        if (demo_ != nullptr) {
            EXPECT_EQ(demo_->Stderr().find("GL error"), std::string::npos) << demo_->Stderr();
        }
        demo_.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
        while (!WindowsTitled("Vellmora Demo").empty() && std::chrono::steady_clock::now() < deadline) {
            Pause(100);
        }
    }

    std::unique_ptr<Demo> demo_;
    unsigned long window_ = 0;
    Screenshot last_;    // the last screenshot Await took
    Screenshot still_;   // the frozen reference frame
    Screenshot hidden_;  // the frozen frame without its spheres, after SpherePixels
};

TEST_F(DemoTest, WindowIsTitledAndItsClientAreaIsHalfTheScreenCentred) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Geometry client = WindowGeometry(window_);
    EXPECT_EQ(client.width, CLIENT_W);
    EXPECT_EQ(client.height, CLIENT_H);
    EXPECT_EQ(client.x, CLIENT_X);
    EXPECT_EQ(client.y, CLIENT_Y);
    EXPECT_EQ(WindowsTitled("Vellmora Demo").size(), 1u);
}

TEST_F(DemoTest, FirstFramesShowTheLitRoomAndTheStatusText) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Screenshot first = last_;
    EXPECT_GT(YellowPixels(first, TEXT), 400);
    ASSERT_TRUE(Await("the lights to move", [&](const Screenshot& s) { return DifferingPixels(s, first, ROOM) > 0; }));
    // They start at the centre, out of the walls' reach, and fly at random: the whole room is
    // judged, not one wall (Freeze waits for it to be lit).
    ASSERT_NO_FATAL_FAILURE(Freeze());
    const std::vector<int> spheres = SpherePixels(still_);
    EXPECT_GT(spheres.size(), 20u) << Seen("spheres");
    // Only the help reaches below the status text (about a thousand pixels of the text's own
    // colour); the yellow light's sphere is hidden here. A wall lit yellow there is yellowish,
    // and could reach the text's exact colour only in a few saturated pixels.
    EXPECT_LT(TextYellowPixels(hidden_, BELOW_STATUS_TEXT), 50) << Seen("no text below the status");
}

TEST_F(DemoTest, EachKeyChangesWhatIsDrawn) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Freeze());
    const Screenshot still = still_;
    const double brightness = MeanLuminance(still, UNDER_TEXT);

    {
        SCOPED_TRACE("T takes the colour maps' detail away and brings it back");
        const Screenshot plain = After("t");
        const double textured = Detail(still, plain, UNDER_TEXT);
        ASSERT_GT(textured, 0.0) << Seen("enough lit pixels");
        EXPECT_GT(textured, 2.0 * Detail(plain, plain, UNDER_TEXT));
        ASSERT_NO_FATAL_FAILURE(Back("t", still, "the colour maps to come back"));
    }
    std::vector<int> spheres;
    Screenshot stillWithoutSpheres;
    {
        SCOPED_TRACE("L hides exactly the spheres and shows them again");
        spheres = SpherePixels(still);
        stillWithoutSpheres = hidden_;
        EXPECT_GT(spheres.size(), 20u) << Seen("spheres");
        std::size_t coloured = 0;
        for (int at : spheres) coloured += LightColoured(&still.rgb[static_cast<std::size_t>(at) * 3]) ? 1 : 0;
        EXPECT_GT(coloured * 2, spheres.size()) << "most pixels L hides show a light's own colour";
    }
    {
        SCOPED_TRACE("+ widens the lights' reach: nothing gets darker, the room brighter, the radius line changes");
        const std::string plus20 = "plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus "
                                   "plus plus plus";
        const std::string minus20 = "minus minus minus minus minus minus minus minus minus minus minus minus minus "
                                    "minus minus minus minus minus minus minus";
        const int many = (UNDER_TEXT.right - UNDER_TEXT.left) * (UNDER_TEXT.bottom - UNDER_TEXT.top) / 20;
        const Screenshot wider = After(plus20);
        EXPECT_GT(MeanLuminance(wider, UNDER_TEXT), brightness);
        EXPECT_EQ(DarkerPixels(still, wider, UNDER_TEXT, 1), 0);
        EXPECT_GT(DarkerPixels(wider, still, UNDER_TEXT, 1), many);
        EXPECT_GT(YellowDifference(still, wider, TEXT_BELOW_FPS), 6) << "the radius line: 100 to 120";
        ASSERT_NO_FATAL_FAILURE(Back(minus20, still, "the radius to be 100 again"));
        SCOPED_TRACE("- narrows it: nothing gets brighter, the room darker");
        const Screenshot narrower = After(minus20);
        EXPECT_LT(MeanLuminance(narrower, UNDER_TEXT), brightness);
        EXPECT_EQ(DarkerPixels(narrower, still, UNDER_TEXT, 1), 0);
        EXPECT_GT(DarkerPixels(still, narrower, UNDER_TEXT, 1), many);
        ASSERT_NO_FATAL_FAILURE(Back(plus20, still, "the radius to be 100 again"));
    }
    {
        SCOPED_TRACE("H shows the help in the text's place and hides it again");
        Key("h");
        ASSERT_TRUE(Await("the help text", [&](const Screenshot& s) {
            return YellowPixels(s, BELOW_STATUS_TEXT) > YellowPixels(still, BELOW_STATUS_TEXT) + 400;
        }));
        EXPECT_EQ(DifferingPixels(still, last_, CLIENT, TEXT_COLUMN), 0) << "H changed more than the text";
        ASSERT_NO_FATAL_FAILURE(Back("h", still, "the help text to go"));
    }
    {
        SCOPED_TRACE("S switches to the two-light effect: its text, six lights and their spheres go");
        const Screenshot sm20 = After("s");
        EXPECT_GT(YellowDifference(still, sm20, TEXT_BELOW_FPS), 6) << "the shader model line: 3.0 to 2.0";
        const std::vector<int> twoSpheres = SpherePixels(sm20);
        EXPECT_GT(twoSpheres.size(), 0u);
        // Without the spheres: the light of six lights is gone, and none is added anywhere.
        EXPECT_EQ(DarkerPixels(hidden_, stillWithoutSpheres, UNDER_TEXT, 1), 0);
        EXPECT_GT(DarkerPixels(stillWithoutSpheres, hidden_, UNDER_TEXT, 1), 0);
        EXPECT_LT(twoSpheres.size(), spheres.size());
        // A sphere drawn over a wall lit to its own colour is invisible to L under 3.0 and shows
        // under 2.0, where the wall is darker: inside, it has the colour the 3.0 frame had there;
        // its antialiased rim, blended with the darker wall, touches such a pixel.
        std::vector<char> explained(still.rgb.size() / 3, 0);
        for (int at : twoSpheres) {
            const auto i = static_cast<std::size_t>(at) * 3;
            const bool wasSphere = std::binary_search(spheres.begin(), spheres.end(), at);
            explained[static_cast<std::size_t>(at)] = wasSphere || std::memcmp(&sm20.rgb[i], &still.rgb[i], 3) == 0;
        }
        std::size_t inPlace = 0;
        for (int at : twoSpheres) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int other = at + dy * still.width + dx;
                    near = other >= 0 && static_cast<std::size_t>(other) < explained.size() &&
                           explained[static_cast<std::size_t>(other)];
                }
            inPlace += near ? 1 : 0;
        }
        // Only a sphere that hid one of the two under 3.0 may leave a few pixels unexplained.
        EXPECT_GE(inPlace * 10, twoSpheres.size() * 9) << "the two spheres left lie where spheres were";

        SCOPED_TRACE("M, on the 2.0 effect, switches the technique line; both techniques draw the same room");
        const Screenshot multiPass = After("m");
        EXPECT_GT(YellowDifference(sm20, multiPass, TEXT_BELOW_FPS), 30) << "the technique line";
        EXPECT_LE(MaxChannelDifference(sm20, multiPass, ROOM), 2);
        ASSERT_NO_FATAL_FAILURE(Back("m", sm20, "single-pass lighting again"));
        ASSERT_NO_FATAL_FAILURE(Back("s", still, "the 3.0 effect again"));
    }
    {
        SCOPED_TRACE("SPACE starts the lights again");
        Key("space");
        ASSERT_TRUE(Await("the lights to move", [&](const Screenshot& s) { return DifferingPixels(s, still, ROOM) > 0; }));
    }
}

TEST_F(DemoTest, DragsAndTheWheelMoveTheCamera) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Freeze());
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
    Screenshot before = still_;
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(XDo("mousemove " + centre));
        ASSERT_TRUE(XDo(g.gesture));
        // The lights stand still: whatever changed in the room, the camera moved. Where they
        // stopped far from a wall, much of it is dark and stays so, so 1 % of it is enough.
        ASSERT_TRUE(Settle());
        EXPECT_GT(DifferingPixels(before, last_, ROOM), (ROOM.right - ROOM.left) * (ROOM.bottom - ROOM.top) / 100)
            << Seen(g.name);
        before = last_;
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
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Freeze());  // the lights hold still, so the three pictures can be compared
    const Screenshot windowed = still_;
    const Geometry frame = FrameGeometry(window_);

    Key("alt+Return");
    const Geometry full = WaitForGeometry(window_, 0, 0, 1920, 1080);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.width, 1920);
    EXPECT_EQ(full.height, 1080);
    // The window manager's full-screen state, not only a window of the screen's size.
    EXPECT_TRUE(WaitForFullScreenState(window_, true)) << Seen("_NET_WM_STATE_FULLSCREEN");
    // The same room at twice the size: the back buffer took the screen's size.
    ASSERT_TRUE(Await("the room at twice the size", [&](const Screenshot& s) {
        return YellowPixels(s, {0, 0, 260, 125}) > 400 && DifferenceAtHalfSize(windowed, s, ROOM) < 3.0;
    }));

    Key("alt+Return");
    const Geometry back = WaitForGeometry(window_, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
    EXPECT_EQ(back.x, CLIENT_X);
    EXPECT_EQ(back.y, CLIENT_Y);
    EXPECT_EQ(back.width, CLIENT_W);
    EXPECT_EQ(back.height, CLIENT_H);
    EXPECT_TRUE(WaitForFullScreenState(window_, false)) << Seen("no _NET_WM_STATE_FULLSCREEN");
    const Geometry frameBack = FrameGeometry(window_);
    EXPECT_EQ(frameBack.x, frame.x);
    EXPECT_EQ(frameBack.y, frame.y);
    EXPECT_EQ(frameBack.width, frame.width);
    EXPECT_EQ(frameBack.height, frame.height);
    // The same picture as before: the back buffer is the client size again, not the outer size.
    ASSERT_TRUE(Await("the windowed picture again", [&](const Screenshot& s) {
        return YellowPixels(s, TEXT) > 400 && Difference(windowed, s, ROOM) < 1.0;
    }));
}

TEST_F(DemoTest, MinimisedWhileFullScreenItStopsAndRestoredItDrawsAgain) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Key("alt+Return");
    WaitForGeometry(window_, 0, 0, 1920, 1080);
    const Area corner{0, 0, 260, 125};
    ASSERT_TRUE(Await("the full-screen text", [&](const Screenshot& s) { return YellowPixels(s, corner) > 400; }));
    ASSERT_TRUE(XDo("windowminimize --sync " + std::to_string(window_)));
    ASSERT_TRUE(WaitForViewable(window_, false)) << Seen("the window to be unmapped");
    // Nothing of ours is on the screen and nothing changes on it.
    ASSERT_TRUE(Await("the text to leave the screen", [&](const Screenshot& s) { return YellowPixels(s, corner) == 0; }));
    const Screenshot hidden = last_;
    Pause(500);
    EXPECT_EQ(DifferingPixels(hidden, TakeScreenshot(), {0, 0, 1920, 1080}), 0);
    EXPECT_TRUE(demo_->Running());

    ASSERT_TRUE(XDo("windowactivate --sync " + std::to_string(window_)));
    ASSERT_TRUE(WaitForViewable(window_, true)) << Seen("the window to be mapped again");
    ASSERT_TRUE(Await("the full-screen text again", [&](const Screenshot& s) { return YellowPixels(s, corner) > 400; }));
    const Screenshot again = last_;
    // Frames keep coming: the lights fly on.
    ASSERT_TRUE(Await("a later frame", [&](const Screenshot& s) {
        return DifferingPixels(again, s, {0, 0, 1920, 1080}, {0, 0, 260, 20}) > 0;
    }));
}

TEST_F(DemoTest, EscapeEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    PressEscape(window_);
    EXPECT_EQ(demo_->WaitForExit(kEventSeconds), std::optional<int>(0)) << Seen("the process to end");
}

TEST_F(DemoTest, CloseButtonEndsTheProcessWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // The rightmost button of openbox's title bar, a square as high as the bar.
    const Geometry frame = FrameGeometry(window_);
    const Geometry client = WindowGeometry(window_);
    const int titleHeight = client.y - frame.y;
    const int x = client.x + client.width - titleHeight / 2;
    const int y = frame.y + titleHeight / 2;
    ASSERT_TRUE(XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    EXPECT_EQ(demo_->WaitForExit(kEventSeconds), std::optional<int>(0)) << Seen("the process to end");
}

// A tmpfs of 1 MB, filled up, for as long as it lives.
class FullFileSystem {
public:
    FullFileSystem() : path_(fs::temp_directory_path() / ("vellmora-e2e-full-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
        std::ofstream fill(path_ / "fill", std::ios::binary);
        const std::string block(4096, '\0');
        while (mounted_ && fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    ~FullFileSystem() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        fs::remove_all(path_);
    }
    bool Mounted() const { return mounted_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool mounted_ = false;
};

// Mesa keeps its shader cache beside the effect cache, and on a full file system its first
// write into its index raises SIGBUS inside the driver, unless the demo keeps it off.
TEST_F(DemoTest, WithItsCacheFolderOnAFullFileSystemTheDemoStartsDrawsAndEnds) {
    const FullFileSystem full;
    if (!full.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_NO_FATAL_FAILURE(Launch({{"XDG_CACHE_HOME", full.Path().string()},
                                    {"MESA_SHADER_CACHE_DISABLE", ""},
                                    {"MESA_GLSL_CACHE_DISABLE", ""}}));
    PressEscape(window_);
    EXPECT_EQ(demo_->WaitForExit(kEventSeconds), std::optional<int>(0)) << Seen("the process to end");
}

TEST(NoDisplay, EndsWithStatusOneAndSaysWhyOnStderr) {
    // SDL would fall back to an invisible driver; that must count as no display too. A desktop
    // session has XDG_RUNTIME_DIR, without which libwayland adds a line of its own.
    Demo demo(SourceDir(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", fs::temp_directory_path().string()}});
    EXPECT_EQ(demo.WaitForExit(kEventSeconds), std::optional<int>(1));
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
    // The message is written to stderr before the dialog is up; the dialog is what is awaited,
    // for as long as the process lives.
    unsigned long dialog = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
    while (dialog == 0 && demo.Running() && std::chrono::steady_clock::now() < deadline) {
        dialog = WaitForWindow("Error", 1);
    }
    ASSERT_NE(dialog, 0u) << "no \"Error\" dialog; " << demo.Describe();
    EXPECT_EQ(WindowsTitled("Error").size(), 1u) << WindowList();
    EXPECT_FALSE(AnyWindowShown("Vellmora Demo")) << WindowList();
    ASSERT_TRUE(XDo("windowactivate --sync " + std::to_string(dialog) + " key Return"));
    EXPECT_EQ(demo.WaitForExit(kEventSeconds), std::optional<int>(1)) << demo.Stderr();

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
