/*
 * Carries out window, message and capture requests on top of SDL. Window calls look the handle up
 * in the registry, change the Window model, which drives its SDL window, and tell the window
 * procedure directly through Send. Input runs the other way: Pump feeds SDL events to the
 * translator, Peek takes messages from the queue, and Wait blocks until it holds one. Translate
 * relies on the entry Peek last kept. A procedure may destroy its own window during a Send, so
 * callers hold a shared reference across it.
 */
#include "system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "message_packing.h"

namespace vellmora::win32 {
namespace {

// How long ShowWindow waits for the window manager to give the new window the focus.
constexpr auto kActivationPatience = std::chrono::seconds(2);

// Recognises a message after the caller has copied it out of Peek; the cursor position is not
// compared.
bool SameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

}  // namespace

System& System::Instance() {
    // Deliberately never destroyed: other layers' static objects may still hold windows
    // while statics are torn down at exit.
    static System* system = new System();
    return *system;
}

System::System() = default;

LRESULT System::Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The local reference keeps the window alive if its procedure destroys it.
    const auto window = windows_.Find(hWnd);
    if (!window) {
        return 0;
    }
    return window->Procedure()(hWnd, message, wParam, lParam);
}

// Width goes in the low word and height in the high one: 640 x 480 gives 0x01E00280. A minimised
// window reports 0 x 0, because its client rectangle is then empty.
void System::SendSize(Window& window, WPARAM kind) {
    const RECT client = window.ClientRect();
    Send(window.Handle(), WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

HWND System::CreateTopLevel(DWORD exStyle, const char* className, const char* title, DWORD style,
                            const RECT& outer) {
    const WindowClass* windowClass = classes_.Find(className);
    // The order matters: an unknown class or a child style is refused before video starts, and the
    // class name is at hand as the application id.
    if (windowClass == nullptr || (style & WS_CHILD) != 0 || !video_.Ensure(windowClass->name.c_str())) {
        return nullptr;
    }
    const Uint32 frameFlags = SdlFrameFlagsForStyle(style);
    const FrameExtents frame = frames_.For(frameFlags);
    // The caller gives the outer rectangle, SDL wants the client area. With a frame of 4 left,
    // right and bottom and 24 on top, outer (100, 100, 740, 580) becomes 632 x 452 at (104, 124).
    const int width = std::max(1, static_cast<int>(outer.right - outer.left) - frame.left - frame.right);
    const int height = std::max(1, static_cast<int>(outer.bottom - outer.top) - frame.top - frame.bottom);
    const int x = outer.left + frame.left;
    const int y = outer.top + frame.top;
    SdlWindowPtr sdl = frames_.TakeMeasured(frameFlags);
    if (sdl) {
        // Placed below, as any new window.
        SDL_SetWindowTitle(sdl.get(), title != nullptr ? title : "");
    } else {
        sdl = AdoptSdlWindow(SDL_CreateWindow(title != nullptr ? title : "", x, y, width, height,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | frameFlags));
    }
    if (!sdl) {
        std::fprintf(stderr, "win32: CreateWindowExA: %s\n", SDL_GetError());
        return nullptr;
    }
    const HWND handle = windows_.NextHandle();
    auto window = std::make_shared<Window>(handle, *windowClass, style, exStyle, std::move(sdl), frame);
    window->Place(outer);
    // Registered before WM_SIZE, since Send drops messages for a handle it cannot find.
    windows_.Add(window);
    SendSize(*window, SIZE_RESTORED);
    // Tests the caller's style, as Window strips WS_VISIBLE from its copy. The handle is looked up
    // again because the procedure may have destroyed the window during WM_SIZE.
    if ((style & WS_VISIBLE) != 0 && windows_.Find(handle)) {
        Show(handle, SW_SHOW);
    }
    return windows_.Find(handle) ? handle : nullptr;
}

bool System::Destroy(HWND hWnd) {
    const auto window = windows_.Find(hWnd);
    if (!window || !window->BeginDestroy()) {
        return false;
    }
    // Sent while the handle is still registered, so the procedure can go on using it. The queue is
    // purged last, to cover messages posted during this call too.
    Send(hWnd, WM_DESTROY, 0, 0);
    if (capture_ == hWnd) {
        ReleaseCapture();
    }
    window->Hide();
    windows_.Remove(hWnd);
    queue_.RemoveWindow(hWnd);
    return true;
}

void System::Activate(Window& window) {
    if (window.Active()) {
        return;
    }
    // Win32 activates a shown window before ShowWindow returns; here the window manager decides,
    // so wait for its focus (the events stay queued in SDL for the pump).
    const auto deadline = std::chrono::steady_clock::now() + kActivationPatience;
    // SDL updates this flag while it pumps events, hence the pump in each round. On timeout the
    // window stays inactive and gets no WM_ACTIVATE.
    while ((SDL_GetWindowFlags(window.Sdl()) & SDL_WINDOW_INPUT_FOCUS) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SDL_PumpEvents();
    }
    // Set before sending, so that a nested Show from the procedure finds the window active and
    // sends no second WM_ACTIVATE.
    window.SetActive(true);
    Send(window.Handle(), WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window.Minimized() ? 1 : 0), 0);
}

// The result is the earlier visibility, not success: showing a hidden window returns false, as
// does an unknown handle.
bool System::Show(HWND hWnd, int command) {
    const auto window = windows_.Find(hWnd);
    if (!window) {
        return false;
    }
    const bool wasVisible = window->Visible();
    switch (command) {
    case SW_HIDE: window->Hide(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        window->Show();
        if (!window->Minimized()) {
            window->Minimize();
            SendSize(*window, SIZE_MINIMIZED);
        }
        if (window->Active()) {
            window->SetActive(false);
            Send(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        }
        break;
    default:
        if (window->Minimized()) {
            // Restored before WM_SIZE is sent, or the message would carry the empty client
            // rectangle of a minimised window.
            window->Restore();
            SendSize(*window, SIZE_RESTORED);
        }
        window->Show();
        Activate(*window);
        break;
    }
    return wasVisible;
}

bool System::Position(HWND hWnd, HWND insertAfter, const RECT& requested, UINT flags) {
    const auto window = windows_.Find(hWnd);
    if (!window) {
        return false;
    }
    if (flags & SWP_HIDEWINDOW) {
        window->Hide();
    }
    // Collects client size changes from both the frame and the rectangle, so that one WM_SIZE
    // reports them together.
    bool resized = false;
    if (flags & SWP_FRAMECHANGED) {
        resized = window->ApplyFrame(frames_.For(SdlFrameFlagsForStyle(window->Style())));
    }
    if ((flags & SWP_NOZORDER) == 0) {
        if (insertAfter == HWND_TOPMOST) {
            window->SetTopmost(true);
        } else if (insertAfter == HWND_NOTOPMOST) {
            window->SetTopmost(false);
        } else if (insertAfter == HWND_TOP && window->Visible()) {
            SDL_RaiseWindow(window->Sdl());
        }
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        RECT outer = window->OuterRect();
        if ((flags & SWP_NOMOVE) == 0) {
            // From outer (100, 100, 740, 580), a request of (0, 0, 800, 600) gives (0, 0, 640,
            // 480) with SWP_NOSIZE and (100, 100, 900, 700) with SWP_NOMOVE.
            outer = {requested.left, requested.top, requested.left + (outer.right - outer.left),
                     requested.top + (outer.bottom - outer.top)};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            outer.right = outer.left + (requested.right - requested.left);
            outer.bottom = outer.top + (requested.bottom - requested.top);
        }
        // Place stands first because || would skip it once the frame change had set resized.
        resized = window->Place(outer) || resized;
    }
    // A minimised window keeps its new size silently; Show reports it on restoring.
    if (resized && !window->Minimized()) {
        SendSize(*window, SIZE_RESTORED);
    }
    if ((flags & SWP_SHOWWINDOW) != 0 && !window->Visible()) {
        window->Show();
        if ((flags & SWP_NOACTIVATE) == 0) {
            Activate(*window);
        }
    }
    return true;
}

void System::Pump() {
    // Without SDL video there are no windows and nothing to pump.
    if (!video_.Initialised()) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        translator_.Translate(event);
    }
    translator_.EndMinimisationOfFocused();
}

bool System::Peek(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax, bool remove) {
    Pump();
    auto taken = queue_.Take(hWnd, filterMin, filterMax, remove);
    if (!taken) {
        return false;
    }
    msg = taken->msg;
    // Kept even when the message stays in the queue, because Translate needs the text that MSG has
    // no room for. A Peek that finds nothing leaves the former entry.
    lastRetrieved_ = std::move(taken);
    return true;
}

void System::Wait() {
    Pump();
    if (!video_.Initialised()) {
        return;
    }
    // Blocks in SDL on the display connection, using no processor time; events that make no
    // message (exposures, for instance) go on waiting.
    SDL_Event event;
    // Also ends when SDL_WaitEvent fails, so returning does not prove that a message is there.
    while (queue_.Empty() && SDL_WaitEvent(&event) != 0) {
        translator_.Translate(event);
        Pump();
    }
}

bool System::Translate(const MSG& msg) {
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        return true;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) {
        return false;
    }
    std::vector<WPARAM> characters;
    // Typed text belongs only to the message last retrieved; another key message falls back to the
    // control character of its key, if it has one.
    if (lastRetrieved_ && SameMessage(lastRetrieved_->msg, msg) && !lastRetrieved_->text.empty()) {
        characters = AnsiCharacters(lastRetrieved_->text);
    } else if (const WPARAM control = ControlCharacterForKey(msg.wParam); control != 0) {
        characters.push_back(control);
    }
    const UINT charMessage = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Each post goes to the front, so the last character is posted first: for "ab", b then a,
    // which are read as a, b ahead of everything already queued.
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        queue_.PostFront({msg.hwnd, charMessage, *it, msg.lParam, msg.time, msg.pt});
    }
    return true;
}

HWND System::SetCapture(HWND hWnd) {
    const HWND previous = capture_;
    // An unknown handle leaves the present capture as it is.
    if (windows_.Find(hWnd)) {
        capture_ = hWnd;
        SDL_CaptureMouse(SDL_TRUE);
    }
    return previous;
}

void System::ReleaseCapture() {
    if (capture_ != nullptr) {
        SDL_CaptureMouse(SDL_FALSE);
        capture_ = nullptr;
    }
}

}  // namespace vellmora::win32
