// Window classes, windows, styles and placement.
#include <SDL2/SDL.h>

#include <sdl_window_access.h>
#include <windows.h>

#include <api_guard.h>
#include "system.h"

namespace vellmora::win32 {

// The shared pointer keeps the Window object alive while the caller uses it, even if the handle is
// destroyed meanwhile. It is empty for an unknown handle, which each caller has to test.
static std::shared_ptr<Window> FindLiveWindow(HWND hWnd) {
    return System::Instance().Windows().Find(hWnd);
}

// A null result is a valid parent for an SDL message box, so a box without an owner window can
// still be shown.
SDL_Window* SdlWindowFromHandle(HWND hWnd) {
    const auto window = FindLiveWindow(hWnd);
    return window ? window->Sdl() : nullptr;
}

}  // namespace vellmora::win32

using vellmora::win32::FindLiveWindow;
using vellmora::Guarded;
using vellmora::win32::System;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr) {
        return 0;
    }
    return Guarded("RegisterClassExA", ATOM{0}, [&] { return System::Instance().Classes().Register(*windowClass); });
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    return Guarded("UnregisterClassA", FALSE, [&]() -> BOOL {
        System& system = System::Instance();
        // The class is looked up first because windows are matched by its atom, not by the name
        // and instance given here.
        const auto* windowClass = system.Classes().Find(className, instance);
        // A class still used by a window stays registered, as in Win32.
        if (windowClass == nullptr || system.Windows().AnyOfClass(windowClass->atom)) {
            return FALSE;
        }
        return system.Classes().Unregister(className, instance) ? TRUE : FALSE;
    });
}

// Parent, menu, instance and creation parameter are ignored: each window is top level. Position
// and size become edges, so x 10 and width 640 give a right edge of 650.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID) {
    return Guarded("CreateWindowExA", static_cast<HWND>(nullptr), [&] {
        return System::Instance().CreateTopLevel(exStyle, className, windowName, style,
                                                 RECT{x, y, x + width, y + height});
    });
}

BOOL DestroyWindow(HWND hWnd) {
    return Guarded("DestroyWindow", FALSE, [&] { return System::Instance().Destroy(hWnd) ? TRUE : FALSE; });
}

// Closing runs as a chain: Alt+F4 sends WM_SYSCOMMAND with SC_CLOSE, that sends WM_CLOSE, and
// WM_CLOSE destroys the window. The steps are sent as messages rather than called directly, so the
// window's own procedure can stop the close at either one, for instance to ask the user first.
LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Bit 29 of a key message's lParam is set while Alt is down. WM_SYSKEYDOWN also arrives
    // without Alt when no window has the focus, so the message alone is not proof.
    constexpr LPARAM kAltHeld = LPARAM{1} << 29;
    switch (msg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & kAltHeld) != 0) {
            Guarded("DefWindowProcA", LRESULT{0},
                    [&] { return System::Instance().Send(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
        }
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            Guarded("DefWindowProcA", LRESULT{0}, [&] { return System::Instance().Send(hWnd, WM_CLOSE, 0, 0); });
        }
        return 0;
    default: return 0;
    }
}

// As in Win32, the result is meant to tell whether the window was visible before, not whether the
// call worked.
BOOL ShowWindow(HWND hWnd, int cmdShow) {
    return Guarded("ShowWindow", FALSE, [&] { return System::Instance().Show(hWnd, cmdShow) ? TRUE : FALSE; });
}

BOOL UpdateWindow(HWND hWnd) {
    // Nothing is painted by the system: the device presents every frame.
    return FindLiveWindow(hWnd) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL) {
    // SWP_NOZORDER makes the null insertAfter irrelevant; without it, null would mean HWND_TOP and
    // raise the window.
    return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return Guarded("SetWindowPos", FALSE, [&] {
        // The flags go along with the rectangle because its edges alone cannot show that
        // SWP_NOMOVE or SWP_NOSIZE makes part of it meaningless.
        return System::Instance().Position(hWnd, insertAfter, RECT{x, y, x + cx, y + cy}, flags) ? TRUE : FALSE;
    });
}

// 0 stands for a dead handle or another index, but also for a window whose style bits are all
// clear, so it is no sure sign of failure.
LONG GetWindowLongA(HWND hWnd, int index) {
    const auto window = FindLiveWindow(hWnd);
    if (!window) {
        return 0;
    }
    switch (index) {
    case GWL_STYLE: return window->StyleBits();
    case GWL_EXSTYLE: return window->ExStyleBits();
    default: return 0;
    }
}

LONG SetWindowLongA(HWND hWnd, int index, LONG newLong) {
    // The frame follows at the next SetWindowPos with SWP_FRAMECHANGED, as in Win32.
    const auto window = FindLiveWindow(hWnd);
    if (!window) {
        return 0;
    }
    // Read before the store below, since the caller is owed the old value.
    const LONG previous = GetWindowLongA(hWnd, index);
    switch (index) {
    case GWL_STYLE: window->StoreStyle(static_cast<DWORD>(newLong)); return previous;
    case GWL_EXSTYLE: window->StoreExStyle(static_cast<DWORD>(newLong)); return previous;
    // Other indexes store nothing.
    default: return 0;
    }
}

// The outer rectangle includes the frame, unlike the one from GetClientRect. On failure the
// caller's rectangle is left as it was.
BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    const auto window = FindLiveWindow(hWnd);
    if (!window || rect == nullptr) {
        return FALSE;
    }
    *rect = window->OuterRect();
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    const auto window = FindLiveWindow(hWnd);
    if (!window || rect == nullptr) {
        return FALSE;
    }
    *rect = window->ClientRect();
    return TRUE;
}

// Grows a client rectangle to the window that would surround it. With a frame of 1 at the sides
// and bottom and 30 on top, {0, 0, 640, 480} becomes {-1, -30, 641, 481}. The menu flag and the
// extended style have no influence.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD) {
    if (rect == nullptr) {
        return FALSE;
    }
    return Guarded("AdjustWindowRectEx", FALSE, [&]() -> BOOL {
        System& system = System::Instance();
        // Without video the call fails before the rectangle is touched, so no half-adjusted size
        // gets out.
        if (!system.Video().Ensure()) {
            return FALSE;
        }
        const auto frame = system.Frames().For(vellmora::win32::SdlFrameFlagsForStyle(style));
        rect->left -= frame.left;
        rect->top -= frame.top;
        rect->right += frame.right;
        rect->bottom += frame.bottom;
        return TRUE;
    });
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = {left, top, right, bottom};
    return TRUE;
}

// Adds the client area's origin to the point in place: with the origin at (100, 50), (5, 5)
// becomes (105, 55). Calling it twice on one point would shift it twice.
BOOL ClientToScreen(HWND hWnd, POINT* point) {
    const auto window = FindLiveWindow(hWnd);
    if (!window || point == nullptr) {
        return FALSE;
    }
    const POINT origin = window->ClientOrigin();
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL IsIconic(HWND hWnd) {
    const auto window = FindLiveWindow(hWnd);
    return window && window->Minimized() ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) {
        return 0;
    }
    return Guarded("GetSystemMetrics", 0, [&] {
        SDL_DisplayMode mode{};
        // Display 0 alone is asked, so further monitors do not count. The desktop mode is used,
        // which stays the same while a fullscreen window runs in another mode.
        if (!System::Instance().Video().Ensure() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
            return 0;
        }
        return index == SM_CXSCREEN ? mode.w : mode.h;
    });
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // Only the system's stock icon exists; the handle is its resource number.
    return instance == nullptr && name == IDI_APPLICATION ? reinterpret_cast<HICON>(const_cast<char*>(name)) : nullptr;
}

// As with the icon, the resource number itself serves as the handle, so nothing is allocated and
// nothing has to be freed.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return instance == nullptr && name == IDC_ARROW ? reinterpret_cast<HCURSOR>(const_cast<char*>(name)) : nullptr;
}

// Provided by the linker at the start of the executable's image.
extern "C" char __executable_start;

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    // The executable is the one module; its handle is the address it is loaded at.
    return moduleName == nullptr ? reinterpret_cast<HMODULE>(&__executable_start) : nullptr;
}
