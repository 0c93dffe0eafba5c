// What an end-to-end test needs from the X session: the demo as a child process, windows by
// title, geometry as xwininfo reports it, real input through xdotool and screenshots of the
// root window through ImageMagick's import.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::e2e {

// The executable under test, from --demo=PATH on the test's command line.
const std::string& DemoPath();
void SetDemoPath(const std::string& path);
// The repository root (VELLMORA_SOURCE_DIR), which holds Content/.
std::string SourceDir();

class Demo {
public:
    // Starts the demo with workingDir as its working directory and the arguments on its command
    // line; stdout and stderr go to files. Each (name, value) of environment is set for it, or removed
    // when the value is empty.
    explicit Demo(const std::string& workingDir,
                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                  const std::vector<std::string>& arguments = {});
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // The exit status once the process has ended within the time; empty otherwise.
    std::optional<int> WaitForExit(int seconds);
    bool Running();
    std::string Stdout() const;
    std::string Stderr() const;
    pid_t Pid() const { return pid_; }
    // For failure messages: whether it runs or how it ended, its stderr, the stacks of its
    // threads while it runs (a hang shows where it waits), and the session's windows.
    std::string Describe();

private:
    pid_t pid_ = -1;
    std::string stdoutPath_;
    std::string stderrPath_;
    std::optional<int> status_;
};

// How long a test waits for something to happen: long enough for a 2-core machine whose
// every core is busy. Waits end as soon as the awaited thing is seen.
constexpr int kEventSeconds = 120;

// Top-level windows whose _NET_WM_NAME is title.
std::vector<unsigned long> WindowsTitled(const std::string& title);
// Waits for one such window to be mapped; 0 when none was in time.
unsigned long WaitForWindow(const std::string& title, int seconds = kEventSeconds);
// Whether any window of that title is mapped now.
bool AnyWindowShown(const std::string& title);
// The named windows of the session, one per line, as xwininfo lists them: for failure messages.
std::string WindowList();
// Another session's list for WindowList (and so Demo::Describe).
void SetWindowLister(std::string (*lister)());
// What a shell command line writes to stdout.
std::string CommandOutput(const std::string& command);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};
// xwininfo's absolute position, size and map state of a client window.
Geometry WindowGeometry(unsigned long window);
// The window manager's frame around a client window (_NET_FRAME_EXTENTS added to its geometry).
Geometry FrameGeometry(unsigned long window);
// Waits until the client window has this geometry; the last one seen.
Geometry WaitForGeometry(unsigned long window, int x, int y, int width, int height, int seconds = kEventSeconds);
// Waits until the window's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN (or not); whether it
// got there in time.
bool WaitForFullScreenState(unsigned long window, bool fullScreen, int seconds = kEventSeconds);
// Waits until the window's map state is viewable (or not); whether it got there in time.
bool WaitForViewable(unsigned long window, bool viewable, int seconds = kEventSeconds);

// Runs an xdotool command line (without "xdotool"); false when it failed.
bool XDo(const std::string& arguments);

// Presses and releases ESC in the window. Not checked: the demo may end, and its window go,
// before xdotool sends the release; the caller looks at the process's end instead.
void PressEscape(unsigned long window);
void Pause(int milliseconds);

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};
Screenshot TakeScreenshot();
// An 8-bit binary PPM; empty when the text is not one.
Screenshot ScreenshotFromPpm(const std::string& ppm);
// Writes the shot as a PPM file named name in a folder of this test run; returns its path.
std::string SaveScreenshot(const Screenshot& shot, const std::string& name);

struct Area {
    int left, top, right, bottom;
};
double MeanLuminance(const Screenshot& shot, const Area& area);
// Mean relative luminance difference of horizontal neighbours: the detail of the colour maps,
// which the smooth falloff of the lighting hardly adds to. Only over the pixels that are lit
// (luminance above 24) in litIn, so that dark parts of the room do not dilute it; -1 when
// fewer than 1000 are.
double Detail(const Screenshot& shot, const Screenshot& litIn, const Area& area);
// Mean absolute luminance difference between two shots over the area.
double Difference(const Screenshot& a, const Screenshot& b, const Area& area);
// Pixels of the text's yellow.
int YellowPixels(const Screenshot& shot, const Area& area);
// Pixels exactly the text's colour, as inside its glyphs: a wall lit yellow without its colour
// map passes for the text's yellow, but it is not exactly the text's colour.
int TextYellowPixels(const Screenshot& shot, const Area& area);
// Pixels of the area that are exactly the text's yellow in one shot and not in the other: where
// the text changed (and, rarely, a lit surface behind it).
int YellowDifference(const Screenshot& a, const Screenshot& b, const Area& area);
// Pixels of the area that differ at all between the shots, leaving out the excluded area.
int DifferingPixels(const Screenshot& a, const Screenshot& b, const Area& area, const Area& excluded = {0, 0, 0, 0});
// Pixels of the area darker in after than in before by more than tolerance in some channel.
int DarkerPixels(const Screenshot& before, const Screenshot& after, const Area& area, int tolerance);
// The largest difference of one channel of one pixel over the area.
int MaxChannelDifference(const Screenshot& a, const Screenshot& b, const Area& area);

}  // namespace vellmora::e2e
