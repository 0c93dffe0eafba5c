// What X is told about a window beyond what SDL tells it, so that it behaves as on Windows:
// WM_CLASS carries the registered class name, the Motif hints offer the maximise button and
// resizing only to styles that have them (SDL already gives a window that cannot be resized
// equal minimum and maximum sizes), and the background is black, so that what the server
// shows of the window before the device presents into it (after a resize, on an exposure)
// is black rather than white or what lay there before. Nothing happens off X11.
#pragma once

#include <SDL2/SDL_video.h>

#include <string>

#include <windows.h>

namespace vellmora::win32 {

// Whether SDL runs the window on X11.
bool IsXWindow(SDL_Window* window);

// Class name and background; once, before the window is first shown, as ICCCM asks.
void PrepareXWindow(SDL_Window* window, std::string className);

// Shows the black background at once over the whole window, until the next Present: a
// window changing its frame (full screen and back) moves with its old picture otherwise.
void ClearToBackground(SDL_Window* window);

// After every SDL call that writes the Motif hints itself (creation, SDL_SetWindowBordered).
void SetMotifHints(SDL_Window* window, DWORD style);

}  // namespace vellmora::win32
