#include "x_window_properties.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include "window.h"

namespace vellmora::win32 {
namespace {

// The Motif window manager hints are five longs: flags, functions, decorations, input mode
// and status. These are the bits of the first three.
enum MwmFlag : long { kMwmHintsFunctions = 1L << 0, kMwmHintsDecorations = 1L << 1 };
enum MwmFunction : long {
    kMwmFuncResize = 1L << 1, kMwmFuncMove = 1L << 2, kMwmFuncMinimize = 1L << 3, kMwmFuncMaximize = 1L << 4,
    kMwmFuncClose = 1L << 5,
};
enum MwmDecoration : long {
    kMwmDecorBorder = 1L << 1, kMwmDecorResizeHandle = 1L << 2, kMwmDecorTitle = 1L << 3, kMwmDecorMenu = 1L << 4,
    kMwmDecorMinimize = 1L << 5, kMwmDecorMaximize = 1L << 6,
};

struct XTarget {
    Display* display;
    ::Window window;
};

// SDL's own connection: requests on it stay in order with the hints SDL writes itself.
std::optional<XTarget> XTargetOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return XTarget{info.info.x11.display, info.info.x11.window};
}

}  // namespace

bool IsXWindow(SDL_Window* window) {
    return XTargetOf(window).has_value();
}

void PrepareXWindow(SDL_Window* window, std::string className) {
    const auto target = XTargetOf(window);
    if (!target) {
        return;
    }
    XClassHint hint{className.data(), className.data()};
    XSetClassHint(target->display, target->window, &hint);
    XSetWindowBackground(target->display, target->window, BlackPixel(target->display, DefaultScreen(target->display)));
    XFlush(target->display);
}

void ClearToBackground(SDL_Window* window) {
    if (const auto target = XTargetOf(window)) {
        XClearWindow(target->display, target->window);
        XFlush(target->display);
    }
}

void SetMotifHints(SDL_Window* window, DWORD style) {
    const auto target = XTargetOf(window);
    if (!target) {
        return;
    }
    // Moving, minimising (from the taskbar) and closing (Alt+F4) are open to every window.
    long functions = kMwmFuncMove | kMwmFuncMinimize | kMwmFuncClose;
    long decorations = 0;
    if ((SdlFrameFlagsForStyle(style) & SDL_WINDOW_BORDERLESS) == 0) {
        // The whole frame, so that it keeps the extents measured for its kind, less the buttons.
        decorations = kMwmDecorBorder | kMwmDecorResizeHandle | kMwmDecorTitle | kMwmDecorMenu;
        if (style & WS_MINIMIZEBOX) {
            decorations |= kMwmDecorMinimize;
        }
        if (style & WS_MAXIMIZEBOX) {
            decorations |= kMwmDecorMaximize;
        }
    }
    if (style & WS_THICKFRAME) {
        functions |= kMwmFuncResize;
    }
    if (style & WS_MAXIMIZEBOX) {
        functions |= kMwmFuncMaximize;
    }
    const long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    const Atom atom = XInternAtom(target->display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(target->display, target->window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(target->display);
}

}  // namespace vellmora::win32
