// What the window manager learns from a window's class and style, as Windows shows it: WM_CLASS
// carries the registered class name, and the Motif hints offer the maximise button and
// resizing only to styles that have them. (SDL already gives a window that is not resizable
// equal minimum and maximum sizes.) Nothing happens off X11.
#pragma once

#include <SDL2/SDL_video.h>

#include <windows.h>

namespace vellmora::win32 {

// Once, before the window is first shown, as ICCCM asks.
void SetClassHint(SDL_Window* window, const char* className);

// After every SDL call that writes the Motif hints itself (creation, SDL_SetWindowBordered).
void SetMotifHints(SDL_Window* window, DWORD style);

}  // namespace vellmora::win32
