// Turns SDL events into the window messages Win32 would post, and keeps the window state
// (minimised, active, client rectangle) in line with what the window manager did.
#pragma once

#include <SDL2/SDL_events.h>

#include <windows.h>

namespace vellmora::win32 {

class MessageQueue;
class Window;
class WindowRegistry;

// The time and cursor position stamped on a message.
void StampMessage(MSG& msg);

class EventTranslator {
public:
    EventTranslator(WindowRegistry& windows, MessageQueue& queue);
    void Translate(const SDL_Event& event);
    // After the pending events: a minimised window with the keyboard focus is restored where
    // the window system reports no minimising (Wayland).
    void EndMinimisationOfFocused();

private:
    void Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void WindowEvent(const SDL_WindowEvent& event);
    void Restored(Window& window);
    void Key(const SDL_KeyboardEvent& event);
    void Text(const SDL_TextInputEvent& event);
    void Motion(const SDL_MouseMotionEvent& event);
    void Button(const SDL_MouseButtonEvent& event);
    void Wheel(const SDL_MouseWheelEvent& event);

    WindowRegistry& windows_;
    MessageQueue& queue_;
    Uint32 heldButtons_ = 0;
};

}  // namespace vellmora::win32
