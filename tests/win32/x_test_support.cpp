/*
 * Drives real windows and observes them from two sides: the messages their procedure receives and
 * the geometry the X server reports over a connection of its own. RecordingProcedure stamps each
 * message with the current label, which During swaps for the length of a scope. PumpUntil is the
 * loop beneath PumpQuiet and WaitForXClient. Log and label are shared by the whole process without
 * a lock, so use them from the thread that owns the windows. Read the log before a TestWindow goes
 * out of scope, because its destructor clears it.
 */
#include "x_test_support.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <sdl_window_access.h>

namespace vellmora::win32::test {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);
// Has to stay well below kPatience, or PumpQuiet could end only by running into the deadline.
constexpr auto kQuiet = std::chrono::milliseconds(400);
constexpr char kClassName[] = "VellmoraTestClass";

std::string& CurrentLabel() {
    static std::string label = "dispatch";
    return label;
}

struct XConnection {
    Display* display = XOpenDisplay(nullptr);
    ~XConnection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

// Opened on first use and kept until the process exits. Without a reachable display it stays null
// for the whole run.
Display* SharedDisplay() {
    static XConnection connection;
    return connection.display;
}

}  // namespace

// Hands out the live vector. Code that loops over it must not pump or send messages meanwhile, as
// a push_back can invalidate the iterators; Messages returns copies instead.
std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

void ClearLog() {
    Log().clear();
}

LRESULT RecordingProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the default handling, so a message stands ahead of those it triggers, such
    // as WM_CLOSE before WM_DESTROY.
    Log().push_back({hWnd, message, wParam, lParam, CurrentLabel()});
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Keeps the replaced label for the destructor, so nested scopes unwind correctly as long as they
// end in reverse order.
During::During(std::string what) : previous_(std::exchange(CurrentLabel(), std::move(what))) {}

During::~During() {
    CurrentLabel() = previous_;
}

bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        MSG msg{};
        bool any = false;
        // Drains the whole queue before the predicate is tried again. A WM_QUIT is taken like any
        // other message and does not end the loop.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!any) {
            // Sleeps only after an empty round, so waiting costs little processor time and waiting
            // messages are not delayed.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

void PumpQuiet() {
    auto quietSince = std::chrono::steady_clock::now();
    std::size_t seen = Log().size();
    PumpUntil([&] {
        // Only messages that reach the recorder make the log grow, and each growth restarts the
        // 400 ms. If the last one arrives at 1000 ms, the pump ends just after 1400 ms.
        if (Log().size() != seen) {
            seen = Log().size();
            quietSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - quietSince > kQuiet;
    });
}

std::vector<Received> Messages(UINT message) {
    std::vector<Received> found;
    for (const Received& received : Log()) {
        if (received.message == message) {
            found.push_back(received);
        }
    }
    return found;
}

void Shell(const std::string& command) {
    // A fatal failure leaves only this function; the calling test carries on. For a command ending
    // in & the status covers just the launch.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TestWindow::TestWindow(DWORD style, DWORD exStyle, const char* title) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);  // a second test window shares the class
    // Must come before the creation call, which sends messages from inside itself.
    During creating("CreateWindowExA");
    hWnd_ = CreateWindowExA(exStyle, kClassName, title, style, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

TestWindow::~TestWindow() {
    if (hWnd_ != nullptr) {
        DestroyWindow(hWnd_);
    }
    // Refused while another test window still uses the class, so the last one to go removes it.
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
    // Pumps before clearing, so late events of this window do not end up in the next test's log.
    PumpQuiet();
    ClearLog();
}

unsigned long TestWindow::XWindow() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(SdlWindowFromHandle(hWnd_), &info) != SDL_TRUE) {
        return 0;
    }
    return info.info.x11.window;
}

void TestWindow::PlaceClient(const RECT& client) {
    RECT outer = client;
    // Reads the styles the window has now, so a placement after SetWindowLongA reckons with the
    // new frame.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(hWnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hWnd_, GWL_EXSTYLE)));
    During moving("MoveWindow");
    MoveWindow(hWnd_, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, TRUE);
}

XGeometry QueryXGeometry(unsigned long window) {
    Display* display = SharedDisplay();
    XGeometry geometry;
    if (display == nullptr) {
        // Both rectangles are empty here, so waiting for a real client area runs to its deadline.
        return geometry;
    }
    XSync(display, False);
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    int rootX = 0;
    int rootY = 0;
    // XGetGeometry gives a position relative to the parent, which is the frame once a window
    // manager has reparented the window. Translating (0,0) to the root gives screen coordinates.
    XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
    geometry.client = {rootX, rootY, rootX + static_cast<int>(width), rootY + static_cast<int>(height)};
    // The frame is the ancestor that is a child of the root window.
    ::Window top = window;
    for (;;) {
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, top, &root, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        // The parent is the root, so top is the outermost window. Without a frame this holds in
        // the first round and top is still the client.
        if (parent == root || parent == 0) {
            break;
        }
        top = parent;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, top, &attributes);
    // X widths leave out the border, which lies on both sides: 400 wide with a border of 1 spans
    // 402.
    geometry.frame = {attributes.x, attributes.y, attributes.x + attributes.width + 2 * attributes.border_width,
                      attributes.y + attributes.height + 2 * attributes.border_width};
    return geometry;
}

XGeometry WaitForXClient(unsigned long window, const RECT& client) {
    XGeometry geometry;
    PumpUntil([&] {
        geometry = QueryXGeometry(window);
        // The client rectangle alone decides when to stop; the frame comes from the same query.
        return geometry.client.left == client.left && geometry.client.top == client.top &&
               geometry.client.right == client.right && geometry.client.bottom == client.bottom;
    });
    return geometry;
}

bool HasNetWmState(unsigned long window, const char* state) {
    Display* display = SharedDisplay();
    const Atom wanted = XInternAtom(display, state, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The length counts 32-bit units, so up to 64 atoms are read. An absent property still returns
    // Success, with a count of 0.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        // Xlib hands over 32-bit items as an array of long, even where long has 64 bits, so they
        // can be read as Atom.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            found = found || atoms[i] == wanted;
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

}  // namespace vellmora::win32::test
