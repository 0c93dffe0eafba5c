// The process: window class and window, processor affinity, start-up, the window procedure and
// the frame loop.
#pragma once

#include <windows.h>

// The main window; set once, when CreateAppWindow returns.
extern HWND g_hWnd;

// 0 after a normal run (the WM_QUIT code), 1 after a start-up failure or when the benchmark
// mode could not write its CSV file.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The hidden main window, its client area half the screen and centred; null on failure.
HWND CreateAppWindow(const WNDCLASSEXA& windowClass);
// Binds the calling thread to the lowest processor the process may use.
void SetProcessorAffinity();
// InitD3D, then InitApp; false after a failure has been shown in a message box.
bool Init();
LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
