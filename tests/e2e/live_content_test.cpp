// Live content in the real window: started with --watch on a copy of Content/, the demo takes
// an edited effect or colour map while it runs, keeps drawing with the last good version of a
// broken one and shows the error at the bottom-left until the file is fixed. Without --watch
// no notification descriptor is open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "demo_window.h"
#include "x_session.h"

namespace vellmora::e2e {
namespace {

namespace fs = std::filesystem;

// Where the error text sits: the bottom-left of the client area, two lines and more.
const Area ERROR_BAND{CLIENT_X, CLIENT_Y + CLIENT_H - 70, CLIENT_X + CLIENT_W / 2 + 200, CLIENT_Y + CLIENT_H};
// The scene above the error text.
const Area ABOVE_ERRORS{CLIENT_X, CLIENT_Y + 130, CLIENT_X + CLIENT_W, CLIENT_Y + CLIENT_H - 70};
// A patch of the floor right of where error text reaches, seen from the default camera.
const Area FLOOR{CLIENT_X + 560, CLIENT_Y + 420, CLIENT_X + 900, CLIENT_Y + 470};

constexpr auto RELOAD_TIMEOUT = std::chrono::seconds(30);
// Fewer saturated pixels than this and the spheres overlap or stand behind something.
constexpr int MIN_SPHERE_PIXELS = 20;
const char* const AMBIENT = "Content/Shaders/ambient.fx";
const char* const STONE = "Content/Textures/stone_color_map.jpg";
const char* const AMBIENT_COLOUR_LINE = "return ambientIntensity * ambientColor;";

// The error text's orange-red (255, 90, 40) as it is inside its glyphs, where they cover the
// scene entirely; the lit surfaces hardly ever come that close to it.
int ErrorPixels(const Screenshot& shot, const Area& a) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const unsigned char* p = shot.At(x, y);
            n += p[0] == 255 && std::abs(p[1] - 90) <= 3 && std::abs(p[2] - 40) <= 3 ? 1 : 0;
        }
    return n;
}

// Pixels in a light's own saturated colour (every channel near 0 or 255, not the text's
// yellow): the spheres, which the ambient effect draws flat.
int SpherePixels(const Screenshot& shot, const Area& a) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const unsigned char* p = shot.At(x, y);
            bool saturated = true;
            int on = 0;
            for (int c = 0; c < 3; ++c) {
                saturated = saturated && (p[c] < 12 || p[c] > 243);
                on += p[c] > 243 ? 1 : 0;
            }
            const bool yellow = p[0] > 243 && p[1] > 243 && p[2] < 12;
            n += saturated && on > 0 && !yellow ? 1 : 0;
        }
    return n;
}

int InotifyDescriptors(pid_t pid) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        count += fs::read_symlink(entry.path(), linkError).string() == "anon_inode:inotify" ? 1 : 0;
    }
    return count;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// As editors that save by rename do.
void Save(const fs::path& path, const std::string& contents) {
    const fs::path temporary = path.string() + ".saving";
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << contents;
    fs::rename(temporary, path);
}

class LiveContentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vellmora-e2e-live-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(fs::path(SourceDir()) / "Content", dir_ / "Content", fs::copy_options::recursive);
        ambientSource_ = ReadFile(dir_ / AMBIENT);
        ASSERT_NE(ambientSource_.find(AMBIENT_COLOUR_LINE), std::string::npos);
    }
    void TearDown() override {
        demo_.reset();
        for (int i = 0; i < 100 && !WindowsTitled("Vellmora Demo").empty(); ++i) {
            Pause(100);
        }
        fs::remove_all(dir_);
    }

    void Launch(const std::vector<std::string>& arguments) {
        demo_ = std::make_unique<Demo>(dir_.string(), std::vector<std::pair<std::string, std::string>>{}, arguments);
        window_ = WaitForWindow("Vellmora Demo");
        ASSERT_NE(window_, 0u) << demo_->Describe();
        WaitForGeometry(window_, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
        XDo("windowactivate --sync " + std::to_string(window_));
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return YellowPixels(s, TEXT) > 400; }))
            << "no first frame; " << demo_->Describe();
    }
    void Key(const std::string& keys) { ASSERT_TRUE(XDo("key --window " + std::to_string(window_) + " --delay 10 " + keys)); }
    // Screenshots until one satisfies the condition, as long as an event may take on a busy machine.
    bool WaitFor(const std::function<bool(const Screenshot&)>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition(TakeScreenshot())) return true;
        }
        return false;
    }
    // H twice behind whatever was typed before: once the help has come and gone, the frame was
    // drawn after every earlier key took effect.
    // The text's exact colour is counted, as a wall lit yellow passes for its yellow.
    void Settle() {
        const int before = TextYellowPixels(TakeScreenshot(), BELOW_STATUS_TEXT);
        Key("h");
        int shown = 0;
        ASSERT_TRUE(WaitFor([&](const Screenshot& s) {
            return (shown = TextYellowPixels(s, BELOW_STATUS_TEXT)) > before + 400;
        })) << "the help text did not appear";
        Key("h");
        ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return TextYellowPixels(s, BELOW_STATUS_TEXT) < shown - 400; }))
            << "the help text did not go";
    }
    // The lights stop, so that pictures before and after a reload differ only by the reload.
    // They start together at the room's centre, one sphere hiding the others: on a busy machine
    // the first frames can come before they have flown apart, so wait until they have.
    void FreezeLights() {
        ASSERT_TRUE(WaitFor([](const Screenshot& s) { return SpherePixels(s, CLIENT) > MIN_SPHERE_PIXELS; }))
            << "the light spheres never came apart";
        Key("space");
        Settle();
    }
    // Screenshots until one satisfies the condition; that one, and the time it took.
    Screenshot ShotWhen(const std::function<bool(const Screenshot&)>& condition, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        Screenshot shot = TakeScreenshot();
        while (!condition(shot) && std::chrono::steady_clock::now() - start < RELOAD_TIMEOUT) {
            shot = TakeScreenshot();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return shot;
    }
    // Waits until the demo's stderr holds text count times; whether it did in time.
    bool StderrHolds(const std::string& text, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + RELOAD_TIMEOUT;
        while (Occurrences(demo_->Stderr(), text) < count && std::chrono::steady_clock::now() < deadline) {
            Pause(100);
        }
        return Occurrences(demo_->Stderr(), text) >= count;
    }
    static std::size_t Occurrences(const std::string& text, const std::string& piece) {
        std::size_t n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
            ++n;
        }
        return n;
    }
    std::string With(const std::string& colourLine) const {
        std::string text = ambientSource_;
        return text.replace(text.find(AMBIENT_COLOUR_LINE), std::strlen(AMBIENT_COLOUR_LINE), colourLine);
    }

    fs::path dir_;
    std::string ambientSource_;
    std::unique_ptr<Demo> demo_;
    unsigned long window_ = 0;
};

TEST_F(LiveContentWindowTest, OnlyWithWatchIsANotificationDescriptorOpen) {
    const struct {
        std::vector<std::string> arguments;
        int descriptors;
    } cases[] = {{{}, 0}, {{"--watch"}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "without --watch" : "with --watch");
        ASSERT_NO_FATAL_FAILURE(Launch(c.arguments));
        EXPECT_EQ(InotifyDescriptors(demo_->Pid()), c.descriptors);
        TearDown();
        SetUp();
    }
}

TEST_F(LiveContentWindowTest, AnEditedAmbientColourChangesTheSpheresABrokenOneShowsItsErrorUntilFixed) {
    ASSERT_NO_FATAL_FAILURE(Launch({"--watch"}));
    ASSERT_NO_FATAL_FAILURE(FreezeLights());
    const Screenshot before = TakeScreenshot();
    const int spheres = SpherePixels(before, CLIENT);
    ASSERT_GT(spheres, MIN_SPHERE_PIXELS);
    const int errorsBefore = ErrorPixels(before, ERROR_BAND);

    // Half the colour: no sphere pixel is saturated any more.
    Save(dir_ / AMBIENT, With("return ambientIntensity * ambientColor * float4(0.5f, 0.5f, 0.5f, 1.0f);"));
    double seconds = 0;
    const Screenshot dimmed = ShotWhen([&](const Screenshot& s) { return SpherePixels(s, CLIENT) < spheres / 4; }, seconds);
    EXPECT_LT(SpherePixels(dimmed, CLIENT), spheres / 4);
    std::printf("spheres changed %.2f s after the save\n", seconds);
    RecordProperty("ambient_reload_seconds", std::to_string(seconds));

    // A syntax error: the error text comes, and the spheres stay as the last good effect drew them.
    Save(dir_ / AMBIENT, With("return ambientIntensity * ;"));
    const Screenshot broken =
        ShotWhen([&](const Screenshot& s) { return ErrorPixels(s, ERROR_BAND) > errorsBefore + 150; }, seconds);
    EXPECT_GT(ErrorPixels(broken, ERROR_BAND), errorsBefore + 150);
    EXPECT_LT(Difference(dimmed, broken, ABOVE_ERRORS), 0.2);
    EXPECT_TRUE(demo_->Running());
    // The same error again is not written again; another one is.
    Save(dir_ / AMBIENT, With("return ambientIntensity * ;"));
    Save(dir_ / AMBIENT, With("return ambientIntensity * ambientColor * undeclaredFactor;"));
    const std::string failed = std::string("vellmora-demo: ") + AMBIENT + " did not load; the last good version stays in use:\n";
    ASSERT_TRUE(StderrHolds(failed, 2)) << demo_->Stderr();

    // Fixed: the text goes and the original colours are back.
    Save(dir_ / AMBIENT, ambientSource_);
    const Screenshot fixed = ShotWhen(
        [&](const Screenshot& s) { return ErrorPixels(s, ERROR_BAND) <= errorsBefore + 10 && SpherePixels(s, CLIENT) > spheres / 2; },
        seconds);
    EXPECT_LE(ErrorPixels(fixed, ERROR_BAND), errorsBefore + 10);
    EXPECT_GT(SpherePixels(fixed, CLIENT), spheres / 2);
    const std::string loads = std::string("vellmora-demo: ") + AMBIENT + " loads again\n";
    ASSERT_TRUE(StderrHolds(loads, 1)) << demo_->Stderr();
    const std::string printed = demo_->Stderr();
    EXPECT_EQ(Occurrences(printed, failed), 2u) << printed;
    // Each error with the compiler's text, naming the file and its line.
    EXPECT_NE(printed.find(failed + AMBIENT + "("), std::string::npos) << printed;
    EXPECT_LT(printed.rfind(failed), printed.find(loads)) << printed;
}

// The replacement is carried through the device resets of two full-screen toggles.
TEST_F(LiveContentWindowTest, AnEffectReloadedWhileFullScreenStaysInUseBackInTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch({"--watch"}));
    ASSERT_NO_FATAL_FAILURE(FreezeLights());
    const int windowedSpheres = SpherePixels(TakeScreenshot(), CLIENT);
    ASSERT_GT(windowedSpheres, MIN_SPHERE_PIXELS);
    ASSERT_TRUE(XDo("key --window " + std::to_string(window_) + " alt+Return"));
    WaitForGeometry(window_, 0, 0, 1920, 1080);
    const Area screen{0, 0, 1920, 1080};
    const Area screenText{0, 0, 260, 125};
    double seconds = 0;
    // The room at twice the size once the first full-screen frames are there.
    const Screenshot full = ShotWhen(
        [&](const Screenshot& s) { return YellowPixels(s, screenText) > 400 && SpherePixels(s, screen) > windowedSpheres; },
        seconds);
    const int spheres = SpherePixels(full, screen);
    ASSERT_GT(spheres, windowedSpheres);

    Save(dir_ / AMBIENT, With("return ambientIntensity * ambientColor * float4(0.5f, 0.5f, 0.5f, 1.0f);"));
    const Screenshot dimmed = ShotWhen([&](const Screenshot& s) { return SpherePixels(s, screen) < spheres / 4; }, seconds);
    EXPECT_LT(SpherePixels(dimmed, screen), spheres / 4);

    ASSERT_TRUE(XDo("key --window " + std::to_string(window_) + " alt+Return"));
    WaitForGeometry(window_, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
    const Screenshot windowed = ShotWhen(
        [&](const Screenshot& s) { return YellowPixels(s, {CLIENT_X, CLIENT_Y, CLIENT_X + 260, CLIENT_Y + 125}) > 400; },
        seconds);
    EXPECT_GT(YellowPixels(windowed, {CLIENT_X, CLIENT_Y, CLIENT_X + 260, CLIENT_Y + 125}), 400);
    EXPECT_LT(SpherePixels(windowed, CLIENT), windowedSpheres / 4);
    EXPECT_EQ(ErrorPixels(windowed, ERROR_BAND), 0);
    EXPECT_TRUE(demo_->Running());
}

TEST_F(LiveContentWindowTest, ABrokenColourMapShowsItsErrorAndAGoodOneReplacesTheFloor) {
    ASSERT_NO_FATAL_FAILURE(Launch({"--watch"}));
    ASSERT_NO_FATAL_FAILURE(FreezeLights());
    // A wide reach lights the whole floor wherever the lights stopped.
    std::string wider;
    for (int i = 0; i < 100; ++i) {
        wider += " plus";
    }
    Key(wider);
    ASSERT_NO_FATAL_FAILURE(Settle());
    const Screenshot before = TakeScreenshot();
    const int errorsBefore = ErrorPixels(before, ERROR_BAND);
    std::printf("error-coloured pixels before: %d\n", errorsBefore);

    Save(dir_ / STONE, "not a jpeg at all");
    double seconds = 0;
    const Screenshot broken =
        ShotWhen([&](const Screenshot& s) { return ErrorPixels(s, ERROR_BAND) > errorsBefore + 150; }, seconds);
    EXPECT_GT(ErrorPixels(broken, ERROR_BAND), errorsBefore + 150);
    EXPECT_LT(Difference(before, broken, FLOOR), 0.2);

    // Another valid image: the error goes and the floor shows the new picture. With the lights
    // frozen only the colour map can change the floor's pixels, however dimly they are lit.
    Save(dir_ / STONE, ReadFile(dir_ / "Content/Textures/wood_color_map.jpg"));
    const int floorPixels = (FLOOR.right - FLOOR.left) * (FLOOR.bottom - FLOOR.top);
    const Screenshot replaced = ShotWhen(
        [&](const Screenshot& s) {
            return ErrorPixels(s, ERROR_BAND) <= errorsBefore + 10 && DifferingPixels(before, s, FLOOR) > floorPixels / 4;
        },
        seconds);
    EXPECT_LE(ErrorPixels(replaced, ERROR_BAND), errorsBefore + 10);
    EXPECT_GT(DifferingPixels(before, replaced, FLOOR), floorPixels / 4);
    ASSERT_TRUE(StderrHolds(std::string("vellmora-demo: ") + STONE + " loads again\n", 1)) << demo_->Stderr();
    EXPECT_EQ(Occurrences(demo_->Stderr(), std::string("vellmora-demo: ") + STONE +
                                               " did not load; the last good version stays in use:\n"
                                               "Failed to load texture: stone_color_map.jpg (not an image the loader reads).\n"),
              1u)
        << demo_->Stderr();
}

}  // namespace
}  // namespace vellmora::e2e
