/*
 * Each SDL event goes by its type to a handler that looks up the window by SDL id and posts the
 * matching Win32 message through Post, which stamps it with time and cursor position. Window
 * events first update the Window object, whose answer or active flag decides whether a message is
 * due. Button keeps the set of held buttons, which Wheel reads as well; Motion takes the buttons
 * from its own event. A key press has to be translated before its text, because Text first tries
 * to attach the characters to what is already queued. EndMinimisationOfFocused is a separate pass
 * over all windows that shares Restored with the event path.
 */
#include "event_translator.h"

#include <SDL2/SDL.h>

#include "message_packing.h"
#include "message_queue.h"
#include "window.h"
#include "window_registry.h"
#include "x_window_properties.h"

namespace vellmora::win32 {
namespace {

// Asks SDL for the focus at this moment, which can differ from Window::Active(), the state last
// announced by WM_ACTIVATE.
bool HasInputFocus(const Window& window) {
    return (SDL_GetWindowFlags(window.Sdl()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool LooksMinimized(const Window& window) {
    return window.Minimized() || (SDL_GetWindowFlags(window.Sdl()) & SDL_WINDOW_MINIMIZED) != 0;
}

// The low word holds the activation state and the high word the minimised flag: WA_ACTIVE (1) on a
// minimised window gives 0x10001.
WPARAM ActivationWParam(WPARAM state, bool minimized) {
    return MAKEWPARAM(state, minimized ? 1 : 0);
}

// Width goes in the low word and height in the high word: 800 x 600 gives 0x02580320.
LPARAM ClientSizeLParam(const Window& window) {
    const RECT client = window.ClientRect();
    return MAKELPARAM(client.right, client.bottom);
}

}  // namespace

void StampMessage(MSG& msg) {
    msg.time = GetTickCount();
    int x = 0;
    int y = 0;
    // Without SDL's video subsystem there is no cursor to ask about, and the point stays at 0, 0.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_GetGlobalMouseState(&x, &y);
    }
    msg.pt = {x, y};
}

EventTranslator::EventTranslator(WindowRegistry& windows, MessageQueue& queue) : windows_(windows), queue_(queue) {}

void EventTranslator::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The zero time and point are placeholders that StampMessage fills, so a message carries the
    // time of its translation, not SDL's event timestamp.
    MSG msg{hWnd, message, wParam, lParam, 0, {0, 0}};
    StampMessage(msg);
    queue_.Post(msg);
}

void EventTranslator::Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: WindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: Key(event.key); break;
    case SDL_TEXTINPUT: Text(event.text); break;
    case SDL_MOUSEMOTION: Motion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: Button(event.button); break;
    case SDL_MOUSEWHEEL: Wheel(event.wheel); break;
    default: break;
    }
}

void EventTranslator::WindowEvent(const SDL_WindowEvent& event) {
    const auto window = windows_.FindBySdlId(event.windowID);
    if (!window) {
        return;
    }
    const HWND hWnd = window->Handle();
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED: window->NoteMoved(event.data1, event.data2); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // SDL's current size, not the event's: echoes of our own sizing carry older sizes.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window->Sdl(), &width, &height);
        // NoteResized stands first so that it runs even for a minimised window, for which no
        // WM_SIZE is posted here.
        if (window->NoteResized(width, height) && !window->Minimized()) {
            Post(hWnd, WM_SIZE, SIZE_RESTORED, ClientSizeLParam(*window));
        }
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        if (window->NoteMinimized()) {
            Post(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED: Restored(*window); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The active flag filters repeats: a second focus gain without a loss in between posts
        // nothing.
        if (!window->Active()) {
            window->SetActive(true);
            Post(hWnd, WM_ACTIVATE, ActivationWParam(WA_ACTIVE, LooksMinimized(*window)), 0);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (window->Active()) {
            window->SetActive(false);
            Post(hWnd, WM_ACTIVATE, ActivationWParam(WA_INACTIVE, LooksMinimized(*window)), 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE: Post(hWnd, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

void EventTranslator::EndMinimisationOfFocused() {
    // Wayland tells a window neither that it was minimised nor that it came back, and the
    // compositor gives the keyboard only to a window on screen. A window minimised because it
    // lost the focus, which came back before the minimising, is on screen too.
    windows_.ForEach([this](Window& window) {
        if (window.Minimized() && HasInputFocus(window) && !IsXWindow(window.Sdl())) {
            Restored(window);
        }
    });
}

void EventTranslator::Restored(Window& window) {
    // Both SDL's restore event and EndMinimisationOfFocused lead here; messages go out only when
    // NoteRestored reports a change.
    if (!window.NoteRestored()) {
        return;
    }
    Post(window.Handle(), WM_SIZE, SIZE_RESTORED, ClientSizeLParam(window));
    // An activation seen while minimised carried the minimised flag; the restored window is
    // active again.
    if (HasInputFocus(window)) {
        // Active() is deliberately not tested, unlike on a focus gain, so WM_ACTIVATE is posted
        // again, after WM_SIZE, with the minimised flag clear.
        window.SetActive(true);
        Post(window.Handle(), WM_ACTIVATE, ActivationWParam(WA_ACTIVE, false), 0);
    }
}

void EventTranslator::Key(const SDL_KeyboardEvent& event) {
    const auto window = windows_.FindBySdlId(event.windowID);
    const auto modifiers = static_cast<SDL_Keymod>(event.keysym.mod);
    // Num Lock is passed along because a keypad key has a different virtual key with it on. A
    // result of 0 means no virtual key, and the press is dropped; its characters can still arrive
    // through Text.
    const WPARAM virtualKey = VirtualKeyFromSdl(event.keysym.sym, (modifiers & KMOD_NUM) != 0);
    if (!window || virtualKey == 0) {
        return;
    }
    const bool down = event.type == SDL_KEYDOWN;
    const bool system = IsSystemKey(modifiers);
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    const KeyStroke stroke{down, event.repeat != 0, (modifiers & KMOD_ALT) != 0, ScanCodeFromSdl(event.keysym.scancode)};
    Post(window->Handle(), message, virtualKey, PackKeyLParam(stroke));
}

void EventTranslator::Text(const SDL_TextInputEvent& event) {
    const auto window = windows_.FindBySdlId(event.windowID);
    // The window is tested first because AttachText needs its handle. When the queue takes the
    // text, nothing is posted here.
    if (!window || queue_.AttachText(window->Handle(), event.text)) {
        return;
    }
    // Text without a key press we know (a key without a virtual-key code, an input method).
    for (const WPARAM character : AnsiCharacters(event.text)) {
        // The lParam of 1 is a repeat count of one, with no scan code or key flags.
        Post(window->Handle(), WM_CHAR, character, 1);
    }
}

void EventTranslator::Motion(const SDL_MouseMotionEvent& event) {
    const auto window = windows_.FindBySdlId(event.windowID);
    if (!window) {
        return;
    }
    Post(window->Handle(), WM_MOUSEMOVE, MouseKeyFlags(event.state, SDL_GetModState()), PackPoint(event.x, event.y));
}

void EventTranslator::Button(const SDL_MouseButtonEvent& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    switch (event.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    default: return;
    }
    // SDL_BUTTON gives left 1, middle 2 and right 4: pressing right while left is held makes 5,
    // and releasing left leaves 4. The update comes before the window lookup, so a release for an
    // unknown window still clears its bit, and before the Post, so a press includes its own button
    // and a release does not.
    const Uint32 mask = SDL_BUTTON(event.button);
    heldButtons_ = down ? (heldButtons_ | mask) : (heldButtons_ & ~mask);
    const auto window = windows_.FindBySdlId(event.windowID);
    if (!window) {
        return;
    }
    // The double-click message follows the button-down one in the WM_*DOWN / WM_*DBLCLK pairs.
    if (down && event.clicks == 2 && (window->ClassStyle() & CS_DBLCLKS) != 0) {
        // The distance is 2 for all three buttons, for example 0x204 to 0x206 for the right one.
        // Only a click count of exactly 2 qualifies, so a third quick click is a plain
        // button-down.
        message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    Post(window->Handle(), message, MouseKeyFlags(heldButtons_, SDL_GetModState()), PackPoint(event.x, event.y));
}

void EventTranslator::Wheel(const SDL_MouseWheelEvent& event) {
    const auto window = windows_.FindBySdlId(event.windowID);
    const int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (!window || notches == 0) {
        return;
    }
    // The delta is a signed 16-bit value kept in a WORD: one notch back is -120, stored as 0xFF88.
    const WORD delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
    const WPARAM flags = MouseKeyFlags(heldButtons_, SDL_GetModState());
    // The wheel message, unlike the others, carries screen coordinates.
    const POINT origin = window->ClientOrigin();
    // With the client area at 100, 50 and the mouse at 20, 30 inside it, the message carries 120,
    // 80.
    Post(window->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(flags, delta),
         PackPoint(origin.x + event.mouseX, origin.y + event.mouseY));
}

}  // namespace vellmora::win32
