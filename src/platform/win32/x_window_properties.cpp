#include "x_window_properties.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include "window.h"

namespace vellmora::win32 {
namespace {

// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr long kMwmHintsFunctions = 1L << 0;
constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFuncResize = 1L << 1;
constexpr long kMwmFuncMove = 1L << 2;
constexpr long kMwmFuncMinimize = 1L << 3;
constexpr long kMwmFuncMaximize = 1L << 4;
constexpr long kMwmFuncClose = 1L << 5;
constexpr long kMwmDecorBorder = 1L << 1;
constexpr long kMwmDecorResizeHandle = 1L << 2;
constexpr long kMwmDecorTitle = 1L << 3;
constexpr long kMwmDecorMenu = 1L << 4;
constexpr long kMwmDecorMinimize = 1L << 5;
constexpr long kMwmDecorMaximize = 1L << 6;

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
        decorations |= (style & WS_MINIMIZEBOX) != 0 ? kMwmDecorMinimize : 0;
        decorations |= (style & WS_MAXIMIZEBOX) != 0 ? kMwmDecorMaximize : 0;
    }
    functions |= (style & WS_THICKFRAME) != 0 ? kMwmFuncResize : 0;
    functions |= (style & WS_MAXIMIZEBOX) != 0 ? kMwmFuncMaximize : 0;
    const long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    const Atom atom = XInternAtom(target->display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(target->display, target->window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(target->display);
}

}  // namespace vellmora::win32
