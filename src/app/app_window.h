// The main window and its client size, defined by the application and read by the camera, the
// device and the text overlay.
#pragma once

#include <windows.h>

// The main window; set once, when CreateAppWindow returns.
extern HWND g_hWnd;
// The client size in pixels, kept by the window procedure.
extern int g_windowWidth;
extern int g_windowHeight;
