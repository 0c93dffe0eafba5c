/*
 * Runs the demo as a child process and observes it from outside, as a user's desktop would. Window
 * state comes from Xlib and from the text of xwininfo and xprop, read afresh on each query, and
 * the waits poll those queries until a deadline. Screenshots arrive as PPM text, are parsed into
 * pixels and then compared area by area with plain per-pixel loops. Two process-wide settings are
 * shared: the demo's path, which has to be set before a demo is started, and the function that
 * lists windows, which another kind of session can replace.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace vellmora::e2e {

namespace {

// A function-local static is built on first use, so setting the path does not depend on the order
// in which globals are initialised.
std::string& DemoPathStorage() {
    static std::string path;
    return path;
}

std::string XWindowList();

// Returns a reference to the stored function pointer, so the setter can assign through it. It
// starts out as the X lister, which is why that function is declared ahead of its definition.
std::string (*&WindowListerStorage())() {
    static std::string (*lister)() = XWindowList;
    return lister;
}

// Walks the tree depth first, testing the window itself before its children, so matches are found
// below a window manager's frames too. The title has to match byte for byte.
void CollectTitled(Display* display, Window from, Atom name, Atom utf8, const std::string& title,
                   std::vector<unsigned long>& found) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length of 256 counts 32-bit units, so at most 1024 bytes of a title are read; a longer
    // one arrives cut and does not equal its full text.
    if (XGetWindowProperty(display, from, name, 0, 256, False, utf8, &type, &format, &count, &remaining, &data) ==
            Success &&
        data != nullptr) {
        if (title == std::string(reinterpret_cast<const char*>(data), count)) {
            found.push_back(from);
        }
        XFree(data);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned childCount = 0;
    // Zero means the query failed, for example because the window has gone; its subtree is then
    // skipped.
    if (XQueryTree(display, from, &root, &parent, &children, &childCount) != 0) {
        for (unsigned i = 0; i < childCount; ++i) {
            CollectTitled(display, children[i], name, utf8, title, found);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
}

// Windows come and go while the tree is walked; a vanished one is simply not a match.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Collects the output by byte count, so zero bytes survive, which binary screenshots need. The
// exit status is dropped: a command that cannot start or prints nothing gives an empty string, and
// callers must read that as no answer.
std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return output;
}

// Takes the number after the first occurrence of the label; atoi skips the blanks and accepts a
// minus sign. "Width: 640" gives 640, and a missing label gives 0, which cannot be told from a
// real 0.
int Field(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

// The weights add up to 1, so the result stays within 0 to 255; pure yellow (255, 255, 0) gives
// about 225.9.
double Luminance(const unsigned char* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Leaves room for blending and lighting: (230, 210, 40) passes here but fails the exact test
// below.
bool IsYellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }

// The inside of a glyph: the text's colour exactly.
bool IsTextYellow(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 0; }

}  // namespace

const std::string& DemoPath() { return DemoPathStorage(); }

void SetDemoPath(const std::string& path) { DemoPathStorage() = path; }

std::string SourceDir() {
    const char* dir = std::getenv("VELLMORA_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

Demo::Demo(const std::string& workingDir, const std::vector<std::pair<std::string, std::string>>& environment,
           const std::vector<std::string>& arguments) {
    // The pointers borrow from the stored path and the caller's strings, which outlive the execv
    // call; the list has to end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(DemoPath().c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    char path[] = "/tmp/vellmora-e2e-stderr-XXXXXX";
    const int fd = mkstemp(path);
    // mkstemp fills in the X's in place, so the name is copied only after the call.
    stderrPath_ = path;
    char outPath[] = "/tmp/vellmora-e2e-stdout-XXXXXX";
    const int outFd = mkstemp(outPath);
    stdoutPath_ = outPath;
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(workingDir.c_str()) != 0) {
            // _exit skips the exit handlers and stdio buffers inherited from the test, which would
            // otherwise run or be written twice. 126 marks a failed chdir and 127 a failed execv.
            _exit(126);
        }
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        dup2(fd, STDERR_FILENO);
        dup2(outFd, STDOUT_FILENO);
        execv(DemoPath().c_str(), argv.data());
        _exit(127);
    }
    // The child holds its own copies of the descriptors; the test reads the files back by path.
    close(fd);
    close(outFd);
}

Demo::~Demo() {
    // The check also reaps a demo that has already ended, so the signal goes only to a process
    // that still belongs to this object.
    if (Running()) {
        kill(pid_, SIGKILL);
        WaitForExit(10);
    }
    std::remove(stderrPath_.c_str());
    std::remove(stdoutPath_.c_str());
}

// Polls without blocking, and looks once before testing the deadline, so 0 seconds still gives a
// current answer. The status is kept because a child can be reaped only once; later calls return
// the kept value. Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
std::optional<int> Demo::WaitForExit(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!status_ && pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            break;
        }
        Pause(50);
    }
    return status_;
}

bool Demo::Running() { return pid_ > 0 && !WaitForExit(0).has_value(); }

std::string Demo::Stdout() const {
    std::ifstream in(stdoutPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Demo::Stderr() const {
    std::ifstream in(stderrPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Demo::Describe() {
    std::string text = "the demo ";
    if (const std::optional<int> status = WaitForExit(0)) {
        text += "has ended with status " + std::to_string(*status) + "\n";
    } else {
        // gdb stops the demo while it is attached and lets it go on at the end of the batch; grep
        // keeps the thread headings and stack frames.
        text += "runs; its threads:\n" + Run("gdb -batch -nx -p " + std::to_string(pid_) +
                                             " -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)'");
    }
    return text + "its stderr:\n" + Stderr() + "\nwindows:\n" + WindowList();
}

// Opens a connection for each call. Without a display the result is empty, the same as when no
// window matches.
std::vector<unsigned long> WindowsTitled(const std::string& title) {
    std::vector<unsigned long> found;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return found;
    }
    // The handler is process-wide. Xlib's default one would end the test when a window vanishes
    // between being listed and being queried.
    XSetErrorHandler(IgnoreXError);
    CollectTitled(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), title, found);
    XCloseDisplay(display);
    return found;
}

bool AnyWindowShown(const std::string& title) {
    for (unsigned long window : WindowsTitled(title)) {
        if (WindowGeometry(window).viewable) {
            return true;
        }
    }
    return false;
}

std::string WindowList() { return WindowListerStorage()(); }

namespace {

std::string XWindowList() {
    std::string named;
    std::istringstream tree(Run("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
        // xwininfo puts names in quotes, so a line without a quote belongs to an unnamed window or
        // the heading.
        if (line.find('"') != std::string::npos) {
            named += line + "\n";
        }
    }
    return named;
}

}  // namespace

// Returns the first match that is viewable, since a window can exist with its title before it is
// mapped. The deadline is tested before each look, so 0 seconds returns 0 without looking.
unsigned long WaitForWindow(const std::string& title, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        for (unsigned long window : WindowsTitled(title)) {
            if (WindowGeometry(window).viewable) {
                return window;
            }
        }
        Pause(100);
    }
    return 0;
}

// For a window that has gone xwininfo's output has none of the labels, so the result is all zeros
// and not viewable, and polling callers simply go on.
Geometry WindowGeometry(unsigned long window) {
    const std::string info = Run("xwininfo -id " + std::to_string(window) + " 2>/dev/null");
    Geometry g;
    g.x = Field(info, "Absolute upper-left X:");
    g.y = Field(info, "Absolute upper-left Y:");
    g.width = Field(info, "Width:");
    g.height = Field(info, "Height:");
    g.viewable = info.find("Map State: IsViewable") != std::string::npos;
    return g;
}

Geometry FrameGeometry(unsigned long window) {
    const std::string extents = Run("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS 2>/dev/null");
    int left = 0, right = 0, top = 0, bottom = 0;
    const auto at = extents.find('=');
    if (at != std::string::npos) {
        // The property lists left, right, top, bottom. With 4, 4, 24, 4 a client at 100, 100 of
        // 640 by 480 has a frame at 96, 76 of 648 by 508. Without the property the extents stay 0
        // and the frame equals the client.
        std::sscanf(extents.c_str() + at + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom);
    }
    Geometry g = WindowGeometry(window);
    g.x -= left;
    g.y -= top;
    g.width += left + right;
    g.height += top + bottom;
    return g;
}

// A timeout is not reported separately: the caller compares the returned geometry, which also
// shows how far the window got.
Geometry WaitForGeometry(unsigned long window, int x, int y, int width, int height, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Geometry g = WindowGeometry(window);
    while (!(g.x == x && g.y == y && g.width == width && g.height == height) &&
           std::chrono::steady_clock::now() < deadline) {
        Pause(100);
        g = WindowGeometry(window);
    }
    return g;
}

bool WaitForFullScreenState(unsigned long window, bool fullScreen, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const std::string command = "xprop -id " + std::to_string(window) + " _NET_WM_STATE 2>/dev/null";
    // A missing property or a failed xprop counts as not full screen.
    while ((Run(command).find("_NET_WM_STATE_FULLSCREEN") != std::string::npos) != fullScreen) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Pause(100);
    }
    return true;
}

// A destroyed window counts as not viewable, so waiting for false also succeeds when the window
// goes away.
bool WaitForViewable(unsigned long window, bool viewable, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (WindowGeometry(window).viewable != viewable) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Pause(100);
    }
    return true;
}

// The text passes through the shell, so the caller has to quote what the shell would interpret.
bool XDo(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

void PressEscape(unsigned long window) {
    XDo("key --window " + std::to_string(window) + " Escape");
    // A release that never came would leave ESC held in the server, whose auto-repeat would then
    // close the next demo.
    XDo("keyup Escape");
}

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string CommandOutput(const std::string& command) { return Run(command); }

// The pointer is called without a check, so it must not be null.
void SetWindowLister(std::string (*lister)()) { WindowListerStorage() = lister; }

// The depth of 8 gives the maximum value of 255 that the parser insists on.
Screenshot TakeScreenshot() { return ScreenshotFromPpm(Run("import -window root -depth 8 ppm:- 2>/dev/null")); }

Screenshot ScreenshotFromPpm(const std::string& ppm) {
    Screenshot shot;
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> shot.width >> shot.height >> maxValue;
    if (magic != "P6" || maxValue != 255) {
        return {};
    }
    // Exactly one whitespace byte separates the header from the pixels. In "P6\n2 1\n255\n"
    // reading stops at 10, the pixels start at 11, and 2 by 1 pixels need 6 bytes, so anything
    // under 17 bytes is rejected as cut short.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t bytes = static_cast<std::size_t>(shot.width) * shot.height * 3;
    if (ppm.size() < start + bytes) {
        return {};
    }
    shot.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
                    ppm.begin() + static_cast<std::ptrdiff_t>(start + bytes));
    return shot;
}

std::string SaveScreenshot(const Screenshot& shot, const std::string& name) {
    const std::string dir = "/tmp/vellmora-e2e-shots-" + std::to_string(getpid());
    // Fails harmlessly when an earlier shot has made the folder; a shot with a name already used
    // overwrites that file.
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name + ".ppm";
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    return path;
}

// Right and bottom are exclusive, so {10, 20, 12, 23} covers 6 pixels. The area must not be empty,
// as the sum is divided by its size, and must lie within the shot, as At checks no bounds.
double MeanLuminance(const Screenshot& shot, const Area& a) {
    double sum = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) sum += Luminance(shot.At(x, y));
    return sum / ((a.right - a.left) * (a.bottom - a.top));
}

// Starts one column in, because each pixel is paired with its left neighbour, and both have to be
// lit in litIn. Dividing by the pair's sum makes the measure relative to brightness, while the
// added 8 keeps dark pairs from blowing up: 100 beside 120 gives 20 / 228, about 0.088.
double Detail(const Screenshot& shot, const Screenshot& litIn, const Area& a) {
    double sum = 0;
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left + 1; x < a.right; ++x) {
            if (Luminance(litIn.At(x, y)) <= 24 || Luminance(litIn.At(x - 1, y)) <= 24) continue;
            const double l = Luminance(shot.At(x, y));
            const double r = Luminance(shot.At(x - 1, y));
            sum += std::fabs(l - r) / (l + r + 8.0);
            ++n;
        }
    return n < 1000 ? -1.0 : sum / n;
}

double Difference(const Screenshot& one, const Screenshot& other, const Area& a) {
    double sum = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) sum += std::fabs(Luminance(one.At(x, y)) - Luminance(other.At(x, y)));
    return sum / ((a.right - a.left) * (a.bottom - a.top));
}

int YellowPixels(const Screenshot& shot, const Area& a) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) n += IsYellow(shot.At(x, y)) ? 1 : 0;
    return n;
}

int TextYellowPixels(const Screenshot& shot, const Area& a) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) n += IsTextYellow(shot.At(x, y)) ? 1 : 0;
    return n;
}

// Compares pixel by pixel rather than by totals: text that moved can leave the count of yellow
// pixels equal, yet both its old and new places differ.
int YellowDifference(const Screenshot& one, const Screenshot& other, const Area& a) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) n += IsTextYellow(one.At(x, y)) != IsTextYellow(other.At(x, y)) ? 1 : 0;
    return n;
}

int DifferingPixels(const Screenshot& one, const Screenshot& other, const Area& a, const Area& excluded) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            // Here left means left out. The default excluded area, all zeros, contains no pixel
            // because its right and bottom are exclusive.
            const bool left = x >= excluded.left && x < excluded.right && y >= excluded.top && y < excluded.bottom;
            n += !left && std::memcmp(one.At(x, y), other.At(x, y), 3) != 0 ? 1 : 0;
        }
    return n;
}

int DarkerPixels(const Screenshot& before, const Screenshot& after, const Area& a, int tolerance) {
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            bool darker = false;
            // One channel is enough, and the drop must exceed the tolerance: from 100 with a
            // tolerance of 8, 91 counts and 92 does not.
            for (int c = 0; c < 3; ++c) darker = darker || after.At(x, y)[c] + tolerance < before.At(x, y)[c];
            n += darker ? 1 : 0;
        }
    return n;
}

int MaxChannelDifference(const Screenshot& one, const Screenshot& other, const Area& a) {
    int most = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(one.At(x, y)[c] - other.At(x, y)[c]));
    return most;
}

}  // namespace vellmora::e2e

