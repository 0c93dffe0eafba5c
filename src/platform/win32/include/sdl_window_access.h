// For the Direct3D half of the platform layer only: the SDL window behind a window handle.
#pragma once

#include <memory>

#include <windows_types.h>

struct SDL_Window;

namespace vellmora::win32 {

// Null for a handle that names no live window.
SDL_Window* SdlWindowFromHandle(HWND hWnd);

// The same window, shared: a device that keeps this reference can still use the SDL window
// after DestroyWindow (which hides it) until the device itself is released.
std::shared_ptr<SDL_Window> SharedSdlWindowFromHandle(HWND hWnd);

}  // namespace vellmora::win32
