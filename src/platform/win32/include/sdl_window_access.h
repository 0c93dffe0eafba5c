// For the Direct3D half of the platform layer only: the SDL window behind a window handle.
#pragma once

#include <windows_types.h>

struct SDL_Window;

namespace vellmora::win32 {

// Null for a handle that names no live window.
SDL_Window* SdlWindowFromHandle(HWND hWnd);

}  // namespace vellmora::win32
