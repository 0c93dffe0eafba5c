/*
 * Switches the window between its framed and full-screen forms and then resets the device to
 * match. Entering saves the styles and the outer rectangle in statics, and leaving restores them.
 * Both ways update the window, then the shared client size, then the presentation parameters, and
 * nothing reaches the device until the final reset.
 */
#include "app/full_screen.h"

#include <windows.h>

#include "app/app_window.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "scene/scene_state.h"

namespace {

// The size and position arguments are ignored with these flags; SWP_FRAMECHANGED makes Windows
// apply the new styles to the frame.
constexpr UINT FRAME_CHANGE_FLAGS = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW;

}  // namespace

bool ToggleFullScreen() {
    static LONG savedStyle = 0;
    static LONG savedExStyle = 0;
    static RECT savedWindowRect{};

    // Changed first, so every message sent during the switch sees the new mode.
    g_isFullScreen = !g_isFullScreen;

    if (g_isFullScreen) {
        savedExStyle = GetWindowLongA(g_hWnd, GWL_EXSTYLE);
        savedStyle = GetWindowLongA(g_hWnd, GWL_STYLE);
        GetWindowRect(g_hWnd, &savedWindowRect);

        // The frame is dropped before resizing, so the client area fills the whole screen-sized
        // window.
        SetWindowLongA(g_hWnd, GWL_EXSTYLE, 0);
        SetWindowLongA(g_hWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
        SetWindowPos(g_hWnd, HWND_TOPMOST, 0, 0, 0, 0, FRAME_CHANGE_FLAGS);

        g_windowWidth = GetSystemMetrics(SM_CXSCREEN);
        g_windowHeight = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(g_hWnd, HWND_TOPMOST, 0, 0, g_windowWidth, g_windowHeight, SWP_SHOWWINDOW);

        g_params.Windowed = FALSE;
    } else {
        SetWindowLongA(g_hWnd, GWL_EXSTYLE, savedExStyle);
        SetWindowLongA(g_hWnd, GWL_STYLE, savedStyle);
        SetWindowPos(g_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, FRAME_CHANGE_FLAGS);

        g_windowWidth = savedWindowRect.right - savedWindowRect.left;
        g_windowHeight = savedWindowRect.bottom - savedWindowRect.top;
        // Re-enters WindowProc with WM_SIZE, which replaces the outer size with the client size.
        SetWindowPos(g_hWnd, HWND_NOTOPMOST, savedWindowRect.left, savedWindowRect.top, g_windowWidth, g_windowHeight,
                     SWP_SHOWWINDOW);

        g_params.Windowed = TRUE;
    }

    // Read after the window has its final size, so that the back buffer matches the client area.
    g_params.BackBufferWidth = static_cast<UINT>(g_windowWidth);
    g_params.BackBufferHeight = static_cast<UINT>(g_windowHeight);
    g_params.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    g_params.PresentationInterval = PresentationInterval();
    return ResetDevice();
}
