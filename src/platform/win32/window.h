// One top-level window: its SDL window, its styles and its geometry as Win32 reports it. The
// client rectangle in screen coordinates is the model; the SDL window is kept in line with it.
#pragma once

#include <SDL2/SDL_video.h>

#include <memory>
#include <utility>

#include <windows.h>

#include "window_class_registry.h"
#include "x_display.h"

namespace vellmora::win32 {

// Shared, so that a device drawing into the window can keep it until the device is released
// even when the window handle has been destroyed first.
using SdlWindowPtr = std::shared_ptr<SDL_Window>;
SdlWindowPtr AdoptSdlWindow(SDL_Window* window);

// The SDL frame flags (BORDERLESS, RESIZABLE) that stand for a Win32 style.
Uint32 SdlFrameFlagsForStyle(DWORD style);

class Window {
public:
    Window(HWND handle, const WindowClass& windowClass, DWORD style, DWORD exStyle, SdlWindowPtr sdl,
           const FrameExtents& frame);

    HWND Handle() const { return handle_; }
    WNDPROC Procedure() const { return procedure_; }
    UINT ClassStyle() const { return classStyle_; }
    ATOM ClassAtom() const { return classAtom_; }
    SDL_Window* Sdl() const { return sdl_.get(); }

    // GWL_STYLE / GWL_EXSTYLE as Win32 reports them: visibility, minimisation and topmost
    // state show in the bits even though they are changed by other calls.
    LONG StyleBits() const;
    LONG ExStyleBits() const;
    void StoreStyle(DWORD style);
    void StoreExStyle(DWORD exStyle);
    DWORD Style() const { return style_; }

    RECT OuterRect() const;
    // {0, 0, width, height}; empty while minimised.
    RECT ClientRect() const;
    POINT ClientOrigin() const { return {clientX_, clientY_}; }

    // Moves and sizes the outer rectangle; true when the client size changed.
    bool Place(const RECT& outer);
    // Applies the frame of the stored style, keeping the outer rectangle; true when the client
    // size changed.
    bool ApplyFrame(const FrameExtents& frame);
    void SetTopmost(bool topmost);

    bool Visible() const { return visible_; }
    void Show();
    void Hide();
    bool Minimized() const { return minimized_; }
    void Minimize();
    void Restore();
    // What the window manager did; true when the state changed.
    bool NoteMinimized();
    bool NoteRestored();
    void NoteMoved(int clientX, int clientY);
    bool NoteResized(int width, int height);

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    // False when destruction has already begun (DestroyWindow from inside WM_DESTROY).
    bool BeginDestroy() { return !std::exchange(destroying_, true); }

private:
    void PushGeometry();
    bool CoversItsDisplay() const;
    void SetFullScreenState(bool fullScreen);
    void ExposeShown();

    HWND handle_;
    WNDPROC procedure_;
    UINT classStyle_;
    ATOM classAtom_;
    DWORD style_;
    DWORD exStyle_;
    SdlWindowPtr sdl_;
    FrameExtents frame_;
    Uint32 frameFlags_;
    int clientX_ = 0;
    int clientY_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    bool topmost_ = false;
    bool fullScreen_ = false;
    bool visible_ = false;
    bool minimized_ = false;
    bool active_ = false;
    bool destroying_ = false;
};

}  // namespace vellmora::win32
