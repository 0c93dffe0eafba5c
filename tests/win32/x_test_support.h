// Helpers for the Win32 tests that run in a real X session: a window procedure that records
// what it receives, a message pump with a deadline, xdotool, and the X server's own view of
// a window.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <windows.h>

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* out) {
    *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace vellmora::win32::test {

struct Received {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // What the test was doing when the procedure ran (see During).
    std::string during;
};

// Every message that reached RecordingProcedure since the last Clear.
std::vector<Received>& Log();
void ClearLog();
LRESULT RecordingProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Labels the messages sent while it lives, to tell re-entrant calls from dispatched ones.
class During {
public:
    explicit During(std::string what);
    ~During();

private:
    std::string previous_;
};

// Peeks, translates and dispatches (label "dispatch") until the predicate holds or a generous
// deadline passes; the result says which.
bool PumpUntil(const std::function<bool()>& done);
// Pumps until nothing arrives any more for a short while.
void PumpQuiet();
std::vector<Received> Messages(UINT message);

// Runs a shell command (xdotool ...), failing the test when it fails.
void Shell(const std::string& command);

// A registered class and one window of the layout the program uses, destroyed at the end.
class TestWindow {
public:
    TestWindow(DWORD style, DWORD exStyle, const char* title = "Vellmora Test");
    ~TestWindow();
    HWND Handle() const { return hWnd_; }
    unsigned long XWindow() const;
    // Places the client area at this screen rectangle through AdjustWindowRectEx + MoveWindow.
    void PlaceClient(const RECT& client);

private:
    HWND hWnd_ = nullptr;
};

// The X server's view: the client window's position and size on the root window, and those of
// the window manager's frame around it (the client itself when it has none).
struct XGeometry {
    RECT client{};
    RECT frame{};
};
XGeometry QueryXGeometry(unsigned long window);
// Waits until the X geometry matches the expected client rectangle; the last geometry seen.
XGeometry WaitForXClient(unsigned long window, const RECT& client);
bool HasNetWmState(unsigned long window, const char* state);

inline constexpr DWORD kAppStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
inline constexpr DWORD kAppExStyle = WS_EX_OVERLAPPEDWINDOW;

}  // namespace vellmora::win32::test
