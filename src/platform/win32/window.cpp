#include "window.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <utility>

#include "x_window_properties.h"

namespace vellmora::win32 {

SdlWindowPtr AdoptSdlWindow(SDL_Window* window) {
    // A shared_ptr built from null with a deleter would still call that deleter, so null becomes
    // an empty pointer instead.
    if (window == nullptr) {
        return nullptr;
    }
    return SdlWindowPtr(window, SDL_DestroyWindow);
}

Uint32 SdlFrameFlagsForStyle(DWORD style) {
    Uint32 flags = 0;
    // A pop-up without a caption or sizing border has no frame at all; everything else has the
    // window manager's frame.
    if ((style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION && (style & WS_THICKFRAME) == 0) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (style & WS_THICKFRAME) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    return flags;
}

// The visible, minimised and topmost bits are stripped from the stored styles because separate
// flags hold them. The client rectangle stays empty until the first Place.
Window::Window(HWND handle, const WindowClass& windowClass, DWORD style, DWORD exStyle, SdlWindowPtr sdl,
               const FrameExtents& frame)
    : handle_(handle),
      procedure_(windowClass.procedure),
      classStyle_(windowClass.style),
      classAtom_(windowClass.atom),
      style_(style & ~(WS_VISIBLE | WS_MINIMIZE)),
      exStyle_(exStyle & ~WS_EX_TOPMOST),
      sdl_(std::move(sdl)),
      frame_(frame),
      frameFlags_(SdlFrameFlagsForStyle(style)),
      topmost_((exStyle & WS_EX_TOPMOST) != 0) {
    PrepareXWindow(sdl_.get(), windowClass.name);
    SetMotifHints(sdl_.get(), style_);
    if (topmost_) {
        SDL_SetWindowAlwaysOnTop(sdl_.get(), SDL_TRUE);
    }
}

LONG Window::StyleBits() const {
    DWORD bits = style_;
    if (visible_) {
        bits |= WS_VISIBLE;
    }
    if (minimized_) {
        bits |= WS_MINIMIZE;
    }
    return static_cast<LONG>(bits);
}

LONG Window::ExStyleBits() const {
    return static_cast<LONG>(exStyle_ | (topmost_ ? WS_EX_TOPMOST : 0));
}

// Visibility and minimisation bits are ignored here; only the calls that change those states
// affect them. The frame on screen keeps its old look until ApplyFrame.
void Window::StoreStyle(DWORD style) {
    style_ = style & ~(WS_VISIBLE | WS_MINIMIZE);
}

void Window::StoreExStyle(DWORD exStyle) {
    exStyle_ = exStyle & ~WS_EX_TOPMOST;
}

RECT Window::OuterRect() const {
    return {clientX_ - frame_.left, clientY_ - frame_.top, clientX_ + clientWidth_ + frame_.right,
            clientY_ + clientHeight_ + frame_.bottom};
}

RECT Window::ClientRect() const {
    if (minimized_) {
        return {0, 0, 0, 0};
    }
    return {0, 0, clientWidth_, clientHeight_};
}

bool Window::Place(const RECT& outer) {
    // The model may shrink to 0, unlike the SDL window, which PushGeometry keeps at 1 or more.
    const int width = std::max(0, static_cast<int>(outer.right - outer.left) - frame_.left - frame_.right);
    const int height = std::max(0, static_cast<int>(outer.bottom - outer.top) - frame_.top - frame_.bottom);
    // Compared before the members are overwritten below.
    const bool resized = width != clientWidth_ || height != clientHeight_;
    clientX_ = outer.left + frame_.left;
    clientY_ = outer.top + frame_.top;
    clientWidth_ = width;
    clientHeight_ = height;
    PushGeometry();
    return resized;
}

bool Window::ApplyFrame(const FrameExtents& frame) {
    const RECT outer = OuterRect();
    const Uint32 flags = SdlFrameFlagsForStyle(style_);
    if (flags != frameFlags_) {
        ClearToBackground(sdl_.get());
        frameFlags_ = flags;
        // SDL changes no frame of a window in the full-screen state.
        if (fullScreen_ && !CoversItsDisplay()) {
            SetFullScreenState(false);
        }
        SDL_SetWindowResizable(sdl_.get(), (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowBordered(sdl_.get(), (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    }
    SetMotifHints(sdl_.get(), style_);
    frame_ = frame;
    return Place(outer);
}

void Window::SetTopmost(bool topmost) {
    if (topmost != topmost_) {
        SDL_SetWindowAlwaysOnTop(sdl_.get(), topmost ? SDL_TRUE : SDL_FALSE);
        topmost_ = topmost;
    }
}

bool Window::CoversItsDisplay() const {
    if ((frameFlags_ & SDL_WINDOW_BORDERLESS) == 0) {
        return false;
    }
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(sdl_.get());
    return display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && clientX_ == bounds.x &&
           clientY_ == bounds.y && clientWidth_ == bounds.w && clientHeight_ == bounds.h;
}

void Window::SetFullScreenState(bool fullScreen) {
    SDL_SetWindowFullscreen(sdl_.get(), fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullScreen_ = fullScreen;
}

void Window::PushGeometry() {
    // A frameless window over the whole display is what Windows treats as full screen; here it
    // takes the window system's full-screen state (EWMH's on X11, the compositor's on Wayland),
    // so that panels and compositors treat it as such. The state goes before the window takes
    // its new place and comes after it has taken the display's.
    const bool fullScreen = CoversItsDisplay();
    if (fullScreen_ && !fullScreen) {
        SetFullScreenState(false);
    }
    // An X move sets the position of the frame once the window manager has reparented the
    // window (and of the window that will be framed when it is mapped); SDL subtracts the
    // border it believes in, so hand it the frame position plus that belief.
    int sdlTop = 0;
    int sdlLeft = 0;
    int sdlBottom = 0;
    int sdlRight = 0;
    if (SDL_GetWindowBordersSize(sdl_.get(), &sdlTop, &sdlLeft, &sdlBottom, &sdlRight) != 0) {
        sdlTop = 0;
        sdlLeft = 0;
    }
    SDL_SetWindowSize(sdl_.get(), std::max(1, clientWidth_), std::max(1, clientHeight_));
    SDL_SetWindowPosition(sdl_.get(), clientX_ - frame_.left + sdlLeft, clientY_ - frame_.top + sdlTop);
    if (fullScreen && !fullScreen_) {
        SetFullScreenState(true);
    }
}

void Window::Show() {
    if (visible_) {
        return;
    }
    PushGeometry();
    SDL_ShowWindow(sdl_.get());
    SDL_RaiseWindow(sdl_.get());
    visible_ = true;
    if (!IsXWindow(sdl_.get())) {
        ExposeShown();
    }
}

void Window::ExposeShown() {
    // An X server exposes a window when it maps it, and whoever draws into it paints it then.
    // A Wayland compositor maps a surface only once it holds a picture, so the shown window is
    // told here; the event's watchers (the device) paint it before this returns.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(sdl_.get());
    SDL_PushEvent(&exposed);
}

void Window::Hide() {
    if (!visible_) {
        return;
    }
    SDL_HideWindow(sdl_.get());
    visible_ = false;
    // A hidden window cannot stay active; clearing the flag lets a later Show activate it again.
    // No WM_ACTIVATE is sent from here.
    active_ = false;
}

void Window::Minimize() {
    if (!minimized_) {
        SDL_MinimizeWindow(sdl_.get());
        // Set at once, so that a later NoteMinimized for the same change returns false.
        minimized_ = true;
    }
}

void Window::Restore() {
    if (minimized_) {
        SDL_RestoreWindow(sdl_.get());
        minimized_ = false;
    }
}

bool Window::NoteMinimized() {
    return !std::exchange(minimized_, true);
}

bool Window::NoteRestored() {
    return std::exchange(minimized_, false);
}

void Window::NoteMoved(int clientX, int clientY) {
    // Positions reported while minimised are dropped, so the model keeps the place the window had
    // before.
    if (!minimized_) {
        clientX_ = clientX;
        clientY_ = clientY;
    }
}

bool Window::NoteResized(int width, int height) {
    // SDL windows are at least 1 x 1; a model size of 0 stands for that.
    if (width == std::max(1, clientWidth_) && height == std::max(1, clientHeight_)) {
        return false;
    }
    clientWidth_ = width;
    clientHeight_ = height;
    return true;
}

}  // namespace vellmora::win32
