/*
 * Stands in for the Win32 functions the program calls, answering from one shared FakeWin32State
 * instead of the system. Each function logs its call first; many then consult the list of failing
 * names before they read or change the state. A window procedure travels from RegisterClassExA
 * through CreateWindowExA into a table by handle, where DispatchMessageA and DestroyWindow find
 * it, so a class must be registered before its window is created. Posted messages wait in a queue
 * until PeekMessageA removes them. Rectangle, styles and capture are kept once for the whole
 * state, not per window.
 */
#include "fake_win32.h"

#include <algorithm>

#include "recording_effect.h"

namespace vellmora::fakes {

namespace {

FakeWin32State& State() {
    // A function-local static is built on first use, so a call made during another file's static
    // initialization still finds a constructed state.
    static FakeWin32State state;
    return state;
}

std::intptr_t Arg(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Building a std::string from a null pointer is undefined, so null becomes the empty string.
std::string Text(LPCSTR s) { return s != nullptr ? s : ""; }

// The sequence number is taken at the moment of logging. Functions log before they act, so a
// nested call, such as DestroyWindow from DefWindowProcA, gets a later number than the call that
// caused it.
void Log(const char* function, std::vector<std::intptr_t> args, std::vector<std::string> strings = {}) {
    State().calls.push_back({NextCallSequence(), function, std::move(args), std::move(strings)});
}

// Handles are counter values cast to the handle type and must not be dereferenced. Windows, icons,
// cursors and device contexts draw from the same counter, so handles of different kinds differ
// too.
template <class Handle>
Handle NewHandle() {
    return reinterpret_cast<Handle>(State().nextHandle++);
}

}  // namespace

FakeWin32State& FakeWin32() { return State(); }

// Assigns a fresh state in place, so references from FakeWin32() stay valid. The handle counter
// restarts as well, so handles kept from before the reset may be issued again.
void ResetFakeWin32() { State() = FakeWin32State{}; }

// Returns copies in call order; calls logged later do not change a list already taken.
std::vector<Win32Call> FakeWin32State::CallsOf(const std::string& function) const {
    std::vector<Win32Call> selected;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(selected),
                 [&](const Win32Call& call) { return call.function == function; });
    return selected;
}

// Matches the exact function name and consumes nothing, so a listed function keeps failing until a
// test removes its name.
bool FakeWin32State::Fails(const std::string& function) const {
    return std::find(failing.begin(), failing.end(), function) != failing.end();
}

// Appends behind counts still waiting, so several calls build one sequence.
void FakeWin32State::QueuePerformanceCounts(std::initializer_list<std::int64_t> counts) {
    performanceCounts.insert(performanceCounts.end(), counts.begin(), counts.end());
}

// The time and cursor position of the message are zero.
void FakeWin32State::QueueMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    messages.push_back(MSG{hWnd, message, wParam, lParam, 0, {0, 0}});
}

}  // namespace vellmora::fakes

using vellmora::fakes::FakeWin32State;
using vellmora::fakes::NewHandle;

namespace {

FakeWin32State& S() { return vellmora::fakes::FakeWin32(); }
using vellmora::fakes::Arg;
using vellmora::fakes::Log;
using vellmora::fakes::Text;

}  // namespace

// ---- Window classes and windows ---------------------------------------------------------------
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    Log("RegisterClassExA", {Arg(windowClass)}, {windowClass != nullptr ? Text(windowClass->lpszClassName) : ""});
    if (windowClass == nullptr || S().Fails("RegisterClassExA")) {
        return 0;
    }
    // The structure is copied, but its string pointers still refer to the caller's memory; the key
    // is a copy of the name. Registering a name again replaces its entry.
    S().classes[Text(windowClass->lpszClassName)] = *windowClass;
    // The entry was just stored, so the size is at least 1 and cannot be mistaken for the failure
    // value 0.
    return static_cast<ATOM>(S().classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    Log("UnregisterClassA", {Arg(instance)}, {Text(className)});
    // The erase count tells whether the class was registered; an unknown name gives FALSE.
    return S().classes.erase(Text(className)) > 0 && !S().Fails("UnregisterClassA") ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    Log("CreateWindowExA",
        {static_cast<std::intptr_t>(exStyle), static_cast<std::intptr_t>(style), x, y, width, height, Arg(parent),
         Arg(menu), Arg(instance), Arg(param)},
        {Text(className), Text(windowName)});
    const auto found = S().classes.find(Text(className));
    // An unregistered class fails the creation, as in Win32, so a program that skips registration
    // is noticed.
    if (found == S().classes.end() || S().Fails("CreateWindowExA")) {
        return nullptr;
    }
    const HWND hWnd = NewHandle<HWND>();
    // From here on messages for this handle reach the class's procedure. Creation itself sends it
    // no message, and param is only logged.
    S().windowProcedures[hWnd] = found->second.lpfnWndProc;
    S().windowLongs[GWL_STYLE] = static_cast<LONG>(style);
    S().windowLongs[GWL_EXSTYLE] = static_cast<LONG>(exStyle);
    // Stored as corners, not as a size: x = 100 and width = 640 give right = 740.
    S().windowRect = {x, y, x + width, y + height};
    return hWnd;
}

BOOL DestroyWindow(HWND hWnd) {
    Log("DestroyWindow", {Arg(hWnd)});
    const auto found = S().windowProcedures.find(hWnd);
    if (found == S().windowProcedures.end() || S().Fails("DestroyWindow")) {
        return FALSE;
    }
    // The procedure is copied out because erasing the entry invalidates the iterator.
    const WNDPROC procedure = found->second;
    // Erased before the procedure runs, so a DestroyWindow called from inside WM_DESTROY finds no
    // window and returns FALSE instead of recursing.
    S().windowProcedures.erase(found);
    if (procedure != nullptr) {
        // Called directly, not through the queue, so whatever the procedure does on WM_DESTROY has
        // happened when DestroyWindow returns.
        procedure(hWnd, WM_DESTROY, 0, 0);
    }
    return TRUE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log("DefWindowProcA", {Arg(hWnd), msg, static_cast<std::intptr_t>(wParam), lParam});
    // As in Win32, the default answer to WM_CLOSE is to destroy the window.
    if (msg == WM_CLOSE) {
        DestroyWindow(hWnd);
    }
    return 0;
}

BOOL ShowWindow(HWND hWnd, int cmdShow) {
    Log("ShowWindow", {Arg(hWnd), cmdShow});
    return S().Fails("ShowWindow") ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    Log("UpdateWindow", {Arg(hWnd)});
    return S().Fails("UpdateWindow") ? FALSE : TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    Log("MoveWindow", {Arg(hWnd), x, y, width, height, repaint});
    if (S().Fails("MoveWindow")) {
        return FALSE;
    }
    // Only the outer rectangle changes. No size or move message is sent, and the client size that
    // GetClientRect reports stays as the test set it.
    S().windowRect = {x, y, x + width, y + height};
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Log("SetWindowPos", {Arg(hWnd), Arg(insertAfter), x, y, cx, cy, flags});
    if (S().Fails("SetWindowPos")) {
        return FALSE;
    }
    RECT& r = S().windowRect;
    if ((flags & SWP_NOMOVE) == 0) {
        // The new corners are computed from the old size before the assignment, so a move keeps
        // the size. Moving {100, 50, 740, 530} to 0, 0 gives {0, 0, 640, 480}.
        r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // Runs after the move so that the size is measured from the new corner: cx = 800 and cy =
        // 600 turn {0, 0, 640, 480} into {0, 0, 800, 600}. With SWP_NOMOVE the old corner stays.
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    return TRUE;
}

LONG GetWindowLongA(HWND hWnd, int index) {
    Log("GetWindowLongA", {Arg(hWnd), index});
    // An index that was never set reads as 0, the same value as a failure. The handle plays no
    // part in the lookup.
    return S().Fails("GetWindowLongA") ? 0 : S().windowLongs[index];
}

LONG SetWindowLongA(HWND hWnd, int index, LONG newLong) {
    Log("SetWindowLongA", {Arg(hWnd), index, newLong});
    if (S().Fails("SetWindowLongA")) {
        return 0;
    }
    // Read before the overwrite because the caller gets the old value back. A previous value of 0
    // looks like a failure, as it does in Win32.
    const LONG previous = S().windowLongs[index];
    S().windowLongs[index] = newLong;
    return previous;
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    Log("GetWindowRect", {Arg(hWnd), Arg(rect)});
    if (rect == nullptr || S().Fails("GetWindowRect")) {
        return FALSE;
    }
    *rect = S().windowRect;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    Log("GetClientRect", {Arg(hWnd), Arg(rect)});
    if (rect == nullptr || S().Fails("GetClientRect")) {
        return FALSE;
    }
    *rect = {0, 0, S().clientWidth, S().clientHeight};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    Log("AdjustWindowRectEx", {Arg(rect), static_cast<std::intptr_t>(style), menu, static_cast<std::intptr_t>(exStyle)});
    if (rect == nullptr || S().Fails("AdjustWindowRectEx")) {
        return FALSE;
    }
    // WS_CAPTION consists of two bits, so testing for non-zero would also accept a plain
    // WS_BORDER. Without a full caption the rectangle stays unchanged.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const RECT& insets = S().frameInsets;
        // Insets are thicknesses, subtracted at the left and top and added at the right and
        // bottom. Insets of {8, 31, 8, 8} turn {0, 0, 960, 540} into {-8, -31, 968, 548}.
        rect->left -= insets.left;
        rect->top -= insets.top;
        rect->right += insets.right;
        rect->bottom += insets.bottom;
    }
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    Log("SetRect", {Arg(rect), left, top, right, bottom});
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
    // The point is logged as it came in, in client coordinates, before the shift below overwrites
    // it.
    Log("ClientToScreen", {Arg(hWnd), point != nullptr ? point->x : 0, point != nullptr ? point->y : 0});
    if (point == nullptr || S().Fails("ClientToScreen")) {
        return FALSE;
    }
    point->x += S().clientOrigin.x;
    point->y += S().clientOrigin.y;
    return TRUE;
}

BOOL IsIconic(HWND hWnd) {
    Log("IsIconic", {Arg(hWnd)});
    return S().iconic;
}

int GetSystemMetrics(int index) {
    Log("GetSystemMetrics", {index});
    switch (index) {
        case SM_CXSCREEN:
            return S().screenWidth;
        case SM_CYSCREEN:
            return S().screenHeight;
        // Metrics other than the screen size read as 0.
        default:
            return 0;
    }
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // The name is logged as an address, not as text, because Win32 allows an integer resource
    // identifier in its place, which cannot be read as a string. LoadCursorA does the same.
    Log("LoadIconA", {Arg(instance), Arg(name)});
    return S().Fails("LoadIconA") ? nullptr : NewHandle<HICON>();
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    Log("LoadCursorA", {Arg(instance), Arg(name)});
    return S().Fails("LoadCursorA") ? nullptr : NewHandle<HCURSOR>();
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    Log("GetModuleHandleA", {}, {Text(moduleName)});
    // The same non-null handle for every module name, including null.
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}

// ---- Messages ----------------------------------------------------------------------------------
BOOL PeekMessageA(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    Log("PeekMessageA", {Arg(msg), Arg(hWnd), filterMin, filterMax, removeMsg});
    // The window and range filters are logged but not applied: the oldest message is returned
    // whatever they say.
    if (msg == nullptr || S().messages.empty()) {
        return FALSE;
    }
    *msg = S().messages.front();
    // Without PM_REMOVE the message stays in front and the next call returns it again.
    if ((removeMsg & PM_REMOVE) != 0) {
        S().messages.pop_front();
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    Log("TranslateMessage", {Arg(msg), msg != nullptr ? static_cast<std::intptr_t>(msg->message) : 0});
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    Log("DispatchMessageA", {Arg(msg), msg != nullptr ? static_cast<std::intptr_t>(msg->message) : 0});
    if (msg == nullptr) {
        return 0;
    }
    // The lookup fails for a null window, as with the WM_QUIT from PostQuitMessage, and for a
    // window already destroyed. Such messages are dropped with a result of 0.
    const auto found = S().windowProcedures.find(msg->hwnd);
    if (found == S().windowProcedures.end() || found->second == nullptr) {
        return 0;
    }
    return found->second(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
    Log("WaitMessage", {});
    // Returns at once instead of blocking. The hook is a test's chance to queue a message or
    // change the state while the program believes it is waiting.
    if (S().onWaitMessage) {
        S().onWaitMessage();
    }
    return TRUE;
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log("PostMessageA", {Arg(hWnd), msg, static_cast<std::intptr_t>(wParam), lParam});
    if (S().Fails("PostMessageA")) {
        return FALSE;
    }
    S().QueueMessage(hWnd, msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Log("PostQuitMessage", {exitCode});
    // WM_QUIT joins the back of the queue, so messages already posted are seen first. The exit
    // code travels in wParam.
    S().QueueMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// ---- Mouse capture -----------------------------------------------------------------------------
HWND SetCapture(HWND hWnd) {
    Log("SetCapture", {Arg(hWnd)});
    const HWND previous = S().capture;
    S().capture = hWnd;
    return previous;
}

BOOL ReleaseCapture() {
    Log("ReleaseCapture", {});
    // No message tells the window that it lost the capture.
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    Log("GetCapture", {});
    return S().capture;
}

// ---- Message boxes -----------------------------------------------------------------------------
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Log("MessageBoxA", {Arg(owner), type}, {Text(text), Text(caption)});
    // Returns the configured answer immediately, so no test waits for a click.
    return S().messageBoxResult;
}

// ---- System services ---------------------------------------------------------------------------
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    Log("QueryPerformanceFrequency", {Arg(frequency)});
    if (frequency == nullptr || S().Fails("QueryPerformanceFrequency")) {
        return FALSE;
    }
    frequency->QuadPart = S().performanceFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    Log("QueryPerformanceCounter", {Arg(count)});
    if (count == nullptr || S().Fails("QueryPerformanceCounter")) {
        return FALSE;
    }
    // Queued counts are used up one per call, then the last one repeats: after queuing 100 and
    // 250, the calls give 100, 250, 250. A failing call returns earlier and consumes nothing.
    if (!S().performanceCounts.empty()) {
        S().lastPerformanceCount = S().performanceCounts.front();
        S().performanceCounts.pop_front();
    }
    count->QuadPart = S().lastPerformanceCount;
    return TRUE;
}

DWORD GetTickCount() {
    Log("GetTickCount", {});
    return S().tickCount;
}

HANDLE GetCurrentProcess() {
    Log("GetCurrentProcess", {});
    // The pseudo handles -1 and -2, here and in GetCurrentThread, are the values Win32 itself uses
    // and do not come from the handle counter.
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

HANDLE GetCurrentThread() {
    Log("GetCurrentThread", {});
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    Log("GetProcessAffinityMask", {Arg(process), Arg(processMask), Arg(systemMask)});
    if (processMask == nullptr || systemMask == nullptr || S().Fails("GetProcessAffinityMask")) {
        return FALSE;
    }
    *processMask = S().processAffinityMask;
    *systemMask = S().systemAffinityMask;
    return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    Log("SetThreadAffinityMask", {Arg(thread), static_cast<std::intptr_t>(mask)});
    // Success returns the previous mask in Win32. Here that is the process mask each time, because
    // the requested mask is only logged.
    return S().Fails("SetThreadAffinityMask") ? 0 : S().processAffinityMask;
}

BOOL CloseHandle(HANDLE handle) {
    Log("CloseHandle", {Arg(handle)});
    return S().Fails("CloseHandle") ? FALSE : TRUE;
}

DWORD GetVersion() {
    Log("GetVersion", {});
    return S().version;
}

HDC GetDC(HWND hWnd) {
    Log("GetDC", {Arg(hWnd)});
    return S().Fails("GetDC") ? nullptr : NewHandle<HDC>();
}

int ReleaseDC(HWND hWnd, HDC dc) {
    Log("ReleaseDC", {Arg(hWnd), Arg(dc)});
    // The handle is not matched against GetDC; a test has to pair the two through the logged
    // handles.
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    Log("GetDeviceCaps", {Arg(dc), index});
    // Both axes report the same density, so one setting controls the scaling; other indices give
    // 0.
    return index == LOGPIXELSY || index == LOGPIXELSX ? S().logPixelsY : 0;
}
