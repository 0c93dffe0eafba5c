// What the window manager is told about a window, read back with xprop: the class name in
// WM_CLASS, maximising and resizing only for the styles that allow them, and the full-screen
// state for a frameless window over the whole screen.
#include <gtest/gtest.h>

#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <sdl_window_access.h>
#include <windows.h>

#include "x_test_support.h"

namespace vellmora::win32::test {
namespace {

constexpr char kClass[] = "D3D9WindowClass";
constexpr long kFuncResize = 1L << 1;
constexpr long kFuncMaximize = 1L << 4;
constexpr long kDecorMaximize = 1L << 6;

// A shown window of class kClass whose client area is 400 x 300.
class ClassWindow {
public:
    explicit ClassWindow(DWORD style) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassExA(&windowClass);
        RECT outer{100, 100, 500, 400};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        hWnd_ = CreateWindowExA(0, kClass, "Hints", style, outer.left, outer.top, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(hWnd_, SW_SHOWNORMAL);
    }
    ~ClassWindow() {
        DestroyWindow(hWnd_);
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
        PumpQuiet();
        ClearLog();
    }
    HWND Handle() const { return hWnd_; }
    unsigned long XWindow() const {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(SdlWindowFromHandle(hWnd_), &info) == SDL_TRUE ? info.info.x11.window : 0;
    }

private:
    HWND hWnd_ = nullptr;
};

std::string Xprop(unsigned long window) {
    const std::string command = "xprop -id " + std::to_string(window) +
                                " WM_CLASS _MOTIF_WM_HINTS WM_NORMAL_HINTS _NET_WM_ALLOWED_ACTIONS 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    return out;
}

// The line of xprop's output that starts with the property name, without it.
std::string Property(const std::string& xprop, const std::string& name) {
    std::istringstream lines(xprop);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(name + "(", 0) == 0) return line.substr(line.find(" = ") + 3);
    }
    return "";
}

struct Motif {
    long flags = 0, functions = 0, decorations = 0;
};

Motif ParseMotif(const std::string& value) {
    Motif m;
    std::sscanf(value.c_str(), "%lx, %lx, %lx", &m.flags, &m.functions, &m.decorations);
    return m;
}

// The window manager has managed the window once it publishes the actions it allows.
std::string XpropOnceManaged(const ClassWindow& window, const std::string& wanted = "_NET_WM_ACTION_") {
    std::string out;
    PumpUntil([&] {
        out = Xprop(window.XWindow());
        return Property(out, "_NET_WM_ALLOWED_ACTIONS").find(wanted) != std::string::npos;
    });
    return out;
}

void ExpectHints(const std::string& out, const char* what, bool maximise, bool resize) {
    SCOPED_TRACE(std::string(what) + "\n" + out);
    EXPECT_EQ(Property(out, "WM_CLASS"), "\"D3D9WindowClass\", \"D3D9WindowClass\"");
    const Motif motif = ParseMotif(Property(out, "_MOTIF_WM_HINTS"));
    EXPECT_EQ(motif.flags & 1, 1) << "the functions are given";
    EXPECT_EQ((motif.functions & kFuncMaximize) != 0, maximise);
    EXPECT_EQ((motif.decorations & kDecorMaximize) != 0, maximise);
    EXPECT_EQ((motif.functions & kFuncResize) != 0, resize);
    const bool fixedSize = out.find("program specified minimum size: 400 by 300") != std::string::npos &&
                           out.find("program specified maximum size: 400 by 300") != std::string::npos;
    EXPECT_EQ(fixedSize, !resize);
    // What the window manager made of it. Openbox takes its buttons from the Motif decorations
    // but keeps maximising in its menu for any window that can be resized, so that action is
    // checked only where the size hints decide it.
    const std::string actions = Property(out, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE") != std::string::npos, resize);
    if (maximise || !resize) {
        EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE") != std::string::npos, maximise);
    }
}

TEST(WindowManagerHints, FollowTheClassNameAndTheStyle) {
    const struct {
        const char* what;
        DWORD style;
        bool maximise, resize;
    } cases[] = {
        {"the program's style", kAppStyle, false, false},
        {"an overlapped window", WS_OVERLAPPEDWINDOW, true, true},
        {"a sizing border without a maximise box", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, false, true},
    };
    for (const auto& c : cases) {
        const ClassWindow window(c.style);
        ASSERT_NE(window.XWindow(), 0u) << c.what;
        ExpectHints(XpropOnceManaged(window), c.what, c.maximise, c.resize);
    }
}

TEST(WindowManagerHints, FollowANewStyleAppliedWithFrameChanged) {
    const ClassWindow window(kAppStyle);
    ASSERT_NE(window.XWindow(), 0u);
    ExpectHints(XpropOnceManaged(window), "before", false, false);
    SetWindowLongA(window.Handle(), GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    SetWindowPos(window.Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ExpectHints(XpropOnceManaged(window, "_NET_WM_ACTION_MAXIMIZE"), "after", true, true);
}

// Alt+Enter as the program does it: the style first, applied with SWP_FRAMECHANGED, then the
// place.
void Restyle(HWND hWnd, DWORD style, HWND insertAfter, const RECT& place) {
    SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(style));
    SetWindowPos(hWnd, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetWindowPos(hWnd, insertAfter, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_SHOWWINDOW);
}

bool FullScreenState(const ClassWindow& window) {
    return HasNetWmState(window.XWindow(), "_NET_WM_STATE_FULLSCREEN");
}

TEST(WindowManagerHints, OnlyAFramelessWindowOverTheWholeScreenIsInTheFullScreenState) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* what;
        DWORD style;
        RECT place;
        bool fullScreen;
    } cases[] = {
        {"a pop-up over the screen", WS_POPUP, {0, 0, width, height}, true},
        {"a pop-up a pixel short of it", WS_POPUP, {0, 0, width - 1, height}, false},
        {"a pop-up a pixel beside it", WS_POPUP, {1, 0, width + 1, height}, false},
        {"a framed window over it", kAppStyle, {0, 0, width, height}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClassWindow window(kAppStyle);
        ASSERT_NE(window.XWindow(), 0u);
        XpropOnceManaged(window);
        Restyle(window.Handle(), c.style, HWND_TOPMOST, c.place);
        // Settled once the window manager has put the client where the layer says it is.
        POINT origin{0, 0};
        ClientToScreen(window.Handle(), &origin);
        RECT size{};
        GetClientRect(window.Handle(), &size);
        WaitForXClient(window.XWindow(), {origin.x, origin.y, origin.x + size.right, origin.y + size.bottom});
        if (c.fullScreen) {
            EXPECT_TRUE(PumpUntil([&] { return FullScreenState(window); })) << Xprop(window.XWindow());
        } else {
            PumpQuiet();
            EXPECT_FALSE(FullScreenState(window)) << Xprop(window.XWindow());
        }
    }
}

TEST(WindowManagerHints, TheFullScreenStateEndsWhenTheFrameComesBack) {
    const ClassWindow window(kAppStyle);
    ASSERT_NE(window.XWindow(), 0u);
    XpropOnceManaged(window);
    RECT windowed{};
    GetWindowRect(window.Handle(), &windowed);
    Restyle(window.Handle(), WS_POPUP, HWND_TOPMOST, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    ASSERT_TRUE(PumpUntil([&] { return FullScreenState(window); })) << Xprop(window.XWindow());

    Restyle(window.Handle(), kAppStyle, HWND_NOTOPMOST, windowed);
    EXPECT_TRUE(PumpUntil([&] { return !FullScreenState(window); })) << Xprop(window.XWindow());
    // Framed again, with the title bar asked for, and the client area back at its place.
    const std::string out = Xprop(window.XWindow());
    EXPECT_NE(ParseMotif(Property(out, "_MOTIF_WM_HINTS")).decorations, 0) << out;
    const RECT client{100, 100, 500, 400};
    const XGeometry seen = WaitForXClient(window.XWindow(), client);
    EXPECT_EQ(seen.client.left, client.left);
    EXPECT_EQ(seen.client.top, client.top);
    EXPECT_EQ(seen.client.right, client.right);
    EXPECT_EQ(seen.client.bottom, client.bottom);
}

}  // namespace
}  // namespace vellmora::win32::test
