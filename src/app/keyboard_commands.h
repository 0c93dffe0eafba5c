// The keyboard commands: one fixed table of characters that flip switches, step the lights'
// radius, swap the lighting effect or close the window.
#pragma once

#include <windows.h>

// Called for every WM_CHAR with the message's window and its whole wParam.
void HandleChar(HWND hWnd, WPARAM charCode);
