// The message queue and the mouse capture.
#include <windows.h>

#include "event_translator.h"
#include <api_guard.h>
#include "system.h"

using vellmora::Guarded;
using vellmora::win32::System;

// PM_REMOVE is the one flag looked at; without it the message is to stay queued.
BOOL PeekMessageA(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (msg == nullptr) {
        return FALSE;
    }
    return Guarded("PeekMessageA", FALSE, [&] {
        return System::Instance().Peek(*msg, hWnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE
                                                                                                       : FALSE;
    });
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr) {
        return FALSE;
    }
    return Guarded("TranslateMessage", FALSE, [&] { return System::Instance().Translate(*msg) ? TRUE : FALSE; });
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    // The window procedure's result is handed back to the caller, so 0 can be a real answer as
    // well as the result for a null message.
    return Guarded("DispatchMessageA", LRESULT{0}, [&] {
        return System::Instance().Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    });
}

BOOL WaitMessage() {
    return Guarded("WaitMessage", FALSE, [] {
        System::Instance().Wait();
        return TRUE;
    });
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Guarded("PostMessageA", FALSE, [&]() -> BOOL {
        System& system = System::Instance();
        // A null window is allowed and marks a message for the thread, which PostQuitMessage
        // relies on; any other handle must belong to a live window.
        if (hWnd != nullptr && !system.Windows().Find(hWnd)) {
            return FALSE;
        }
        MSG posted{hWnd, msg, wParam, lParam, 0, {0, 0}};
        // The time and cursor position start as zeros above, so the stamp has to come before the
        // message is queued.
        vellmora::win32::StampMessage(posted);
        system.Queue().Post(posted);
        return TRUE;
    });
}

void PostQuitMessage(int exitCode) {
    // The exit code travels in wParam, where the message loop reads it once it meets WM_QUIT.
    PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

HWND SetCapture(HWND hWnd) {
    return Guarded("SetCapture", static_cast<HWND>(nullptr), [&] { return System::Instance().SetCapture(hWnd); });
}

BOOL ReleaseCapture() {
    // Succeeds even when no window holds the capture.
    return Guarded("ReleaseCapture", FALSE, [] {
        System::Instance().ReleaseCapture();
        return TRUE;
    });
}

HWND GetCapture() {
    return System::Instance().Capture();
}
