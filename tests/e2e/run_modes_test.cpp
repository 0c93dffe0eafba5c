// The run modes in a real window: F12's picture against the screen, a benchmark that cannot
// start (no box, status 1), a benchmark whose window loses the focus (the inactive time in its
// report) and --fullscreen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "png_file.h"
#include "demo_window.h"
#include "x_session.h"

namespace vellmora::e2e {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, with a copy of Content/ unless asked otherwise; removed after.
class Folder {
public:
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the same path, so only one Folder may exist at a time, and whatever an earlier run
    // left there is removed first.
    explicit Folder(bool withContent) : path_(fs::temp_directory_path() / ("vellmora-e2e-run-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
        if (withContent) {
            fs::copy(fs::path(SourceDir()) / "Content", path_ / "Content", fs::copy_options::recursive);
        }
    }
    // Each test declares its Folder before its Demo, so the Demo is destroyed first and the folder
    // outlives it.
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Screenshots until one satisfies the condition; whether one did in time.
template <class Condition>
bool Await(Condition condition, Screenshot& last) {
    // The deadline is looked at only between screenshots, so a slow last round may overrun it. On
    // a timeout, last still holds the final screenshot taken.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        last = TakeScreenshot();
        // The width is tested first because the conditions read pixels at fixed places on a
        // 1920-wide screen.
        if (last.width == 1920 && condition(last)) return true;
        Pause(50);
    }
    return false;
}

// Waits for the demo's window and its first frame, and gives it the focus.
unsigned long AwaitFirstFrame(Demo& demo) {
    const unsigned long window = WaitForWindow("Vellmora Demo");
    if (window == 0) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the 0 returned tells the caller to stop.
        ADD_FAILURE() << "no window; " << demo.Describe();
        return 0;
    }
    WaitForGeometry(window, CLIENT_X, CLIENT_Y, CLIENT_W, CLIENT_H);
    XDo("windowactivate --sync " + std::to_string(window));
    Screenshot shot;
    if (!Await([](const Screenshot& s) { return YellowPixels(s, TEXT) > 400; }, shot)) {
        ADD_FAILURE() << "no first frame; " << demo.Describe();
        return 0;
    }
    return window;
}

// The line of text that starts with head, without head; empty when there is none.
std::string LineAfter(const std::string& text, const std::string& head) {
    // The first occurrence counts, wherever it stands in text. With head "frames drawn: " (14
    // characters) and text "frames drawn: 600\n", at is 0 and end is 17, so 3 characters are
    // taken: "600".
    const std::size_t at = text.find(head);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find('\n', at);
    // A line without its newline counts as absent, so a caller polling the output of a running
    // process never gets half a path.
    return end == std::string::npos ? std::string() : text.substr(at + head.size(), end - at - head.size());
}

TEST(RunModes, F12SavesThePresentedFrameInTheFolderTheDemoWasStartedFrom) {
    const Folder folder(true);
    Demo demo(folder.path().string());
    const unsigned long window = AwaitFirstFrame(demo);
    ASSERT_NE(window, 0u);
    const std::string key = "key --window " + std::to_string(window) + " ";
    // The lights stopped: every later frame is the same picture, but for the frame rate.
    ASSERT_TRUE(XDo(key + "space"));
    // The first picture to compare with. Each round of Await compares its screenshot with the one
    // before, and two equal in a row, frame rate aside, mean that the lights have stopped.
    Screenshot previous = TakeScreenshot();
    Screenshot frozen;
    ASSERT_TRUE(Await(
        [&](const Screenshot& s) {
            const bool same = DifferingPixels(s, previous, CLIENT, FPS_LINE) == 0;
            // Replaced only after the comparison; the other way round a screenshot would be
            // compared with itself and always match.
            previous = s;
            return same;
        },
        frozen))
        << demo.Describe();

    ASSERT_TRUE(XDo(key + "F12"));
    const std::string head = "Screenshot saved to ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
    while (LineAfter(demo.Stdout(), head).empty() && std::chrono::steady_clock::now() < deadline) {
        Pause(100);
    }
    const std::string path = LineAfter(demo.Stdout(), head);
    ASSERT_FALSE(path.empty()) << demo.Describe();
    EXPECT_EQ(fs::path(path).parent_path(), folder.path());
    // rfind with position 0 can match only at the very start, so this tests the prefix of the file
    // name.
    EXPECT_EQ(fs::path(path).filename().string().rfind("vellmora-demo-", 0), 0u) << path;
    // The screen is taken again after the file was reported. If it still equals the frozen
    // picture, it can stand for the frame that F12 saved.
    const Screenshot after = TakeScreenshot();
    ASSERT_EQ(DifferingPixels(after, frozen, CLIENT, FPS_LINE), 0) << "the frame changed meanwhile";

    const vellmora::test::PngFile png = vellmora::test::ReadPngFile(path, PNG_FORMAT_RGB);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(CLIENT_W));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(CLIENT_H));
    int differing = 0;
    for (int y = 0; y < CLIENT_H; ++y) {
        for (int x = 0; x < CLIENT_W; ++x) {
            const int sx = CLIENT_X + x, sy = CLIENT_Y + y;
            // The frame rate may have changed between the saved frame and the screenshot, so the
            // corner down to the end of its line is left out, as in the comparisons above.
            if (sx < FPS_LINE.right && sy < FPS_LINE.bottom) continue;
            // PNG rows are packed at three bytes a pixel and start at the client area's corner,
            // while the screenshot is addressed in screen coordinates.
            const unsigned char* p = &png.pixels[(static_cast<std::size_t>(y) * CLIENT_W + x) * 3];
            const unsigned char* q = after.At(sx, sy);
            differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2] ? 1 : 0;
        }
    }
    // The message is built only when the check fails, so a passing run saves no screenshot.
    EXPECT_EQ(differing, 0) << "the PNG and the window differ; " << SaveScreenshot(after, "f12-screen");

    PressEscape(window);
    EXPECT_EQ(demo.WaitForExit(kEventSeconds), std::optional<int>(0)) << demo.Describe();
}

TEST(RunModes, ABenchmarkThatCannotStartShowsNoWindowAndEndsWithStatusOne) {
    const Folder folder(false);
    // Taken before the process starts, so the time printed below includes its launch.
    const auto start = std::chrono::steady_clock::now();
    Demo demo(folder.path().string(), {}, {"--benchmark", "5", "--benchmark-csv", "frames.csv"});
    bool windowSeen = false;
    const auto deadline = start + std::chrono::seconds(kEventSeconds);
    while (demo.Running() && std::chrono::steady_clock::now() < deadline) {
        windowSeen = windowSeen || AnyWindowShown("Error") || AnyWindowShown("Vellmora Demo");
        Pause(20);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("the benchmark ended %.2f s after it was started\n", seconds);
    RecordProperty("unattended_failure_seconds", std::to_string(seconds));
    // The loop has already waited for the process to end, so one second is enough to collect its
    // status.
    EXPECT_EQ(demo.WaitForExit(1), std::optional<int>(1)) << demo.Describe();
    EXPECT_FALSE(windowSeen) << WindowList();
    const std::string errors = demo.Stderr();
    // A working directory is reported with symbolic links resolved, so the expected name is
    // resolved too, in case the temporary folder is reached through one.
    const std::string folderName = fs::canonical(folder.path()).string();
    EXPECT_NE(errors.find("Error: Application initialization failed!\n\nFailed to load shader: ambient.fx.\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(folderName + "/Content/Shaders/ambient.fx was not found (working directory " + folderName +
                          ")"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("start it from the folder\nthat holds Content/"), std::string::npos) << errors;
    EXPECT_EQ(demo.Stdout(), "");
    EXPECT_FALSE(fs::exists(folder.path() / "frames.csv"));
}

TEST(RunModes, ABenchmarkWhoseWindowLosesTheFocusSaysForHowLong) {
    const Folder folder(true);
    Demo demo(folder.path().string(), {}, {"--benchmark", "10", "--benchmark-warmup", "0"});
    const unsigned long window = AwaitFirstFrame(demo);
    ASSERT_NE(window, 0u);
    // Another window takes the focus for a while, then the demo gets it back.
    ASSERT_EQ(std::system("xmessage -center -timeout 3 elsewhere >/dev/null 2>&1 &"), 0);
    // The search waits until the window exists, as xmessage may still be starting.
    ASSERT_TRUE(XDo("search --sync --name '^xmessage$' windowactivate --sync"));
    // About two seconds without the focus, against the 0.5 demanded below, leave room for slow
    // focus changes.
    Pause(2000);
    XDo("windowactivate --sync " + std::to_string(window));
    ASSERT_EQ(demo.WaitForExit(kEventSeconds), std::optional<int>(0)) << demo.Describe();
    const std::string report = demo.Stdout();
    const std::string inactive = LineAfter(report, "window inactive for ");
    ASSERT_FALSE(inactive.empty()) << report;
    // atof stops at the first character that is not part of the number: "2.1 s (" gives 2.1.
    const double seconds = std::atof(inactive.c_str());
    // At least most of the time the other window held the focus, and less than the whole run.
    EXPECT_GT(seconds, 0.5) << report;
    EXPECT_LT(seconds, 10.0) << report;
    EXPECT_NE(inactive.find(" s ("), std::string::npos) << report;
    EXPECT_NE(report.find("warm-up: none\n"), std::string::npos) << report;
    // A missing line gives an empty string, which atoi turns into 0, so that fails here as well.
    EXPECT_GT(std::atoi(LineAfter(report, "frames drawn: ").c_str()), 0) << report;
}

TEST(RunModes, FullScreenStartsAsAfterAltEnter) {
    const Folder folder(true);
    Demo demo(folder.path().string(), {}, {"--fullscreen"});
    // AwaitFirstFrame is not used here because it waits for the windowed position and size.
    const unsigned long window = WaitForWindow("Vellmora Demo");
    ASSERT_NE(window, 0u) << demo.Describe();
    const Geometry full = WaitForGeometry(window, 0, 0, 1920, 1080);
    EXPECT_EQ(full.width, 1920) << demo.Describe();
    EXPECT_EQ(full.height, 1080) << demo.Describe();
    XDo("windowactivate --sync " + std::to_string(window));
    Screenshot shot;
    // At full screen the client area starts at the screen's corner, so the text is looked for
    // there instead of in TEXT.
    EXPECT_TRUE(Await([](const Screenshot& s) { return YellowPixels(s, {0, 0, 260, 125}) > 400; }, shot))
        << "no full-screen frame; " << demo.Describe();
    PressEscape(window);
    EXPECT_EQ(demo.WaitForExit(kEventSeconds), std::optional<int>(0)) << demo.Describe();
}

}  // namespace
}  // namespace vellmora::e2e
