// Fakes of every Win32 function the program calls, for program tests linked without the real
// platform. Each call is logged in order; the values the functions report (client origin,
// counter, tick count, sizes, queued messages, ...) are set by the test through FakeWin32().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

namespace vellmora::fakes {

struct Win32Call {
    std::uint64_t sequence = 0;  // shared with the other fakes (NextCallSequence)
    std::string function;
    std::vector<std::intptr_t> args;  // integer and handle arguments, in order
    std::vector<std::string> strings; // string arguments, in order (null as "")
};

struct FakeWin32State {
    // ---- What the functions report -----------------------------------------------------------
    POINT clientOrigin{0, 0};  // ClientToScreen adds it to the point
    LONG clientWidth = 960;    // GetClientRect
    LONG clientHeight = 540;
    RECT windowRect{0, 0, 960, 540};  // GetWindowRect (MoveWindow / SetWindowPos update it)
    // AdjustWindowRectEx grows a captioned rectangle by these (left, top, right, bottom).
    RECT frameInsets{8, 31, 8, 8};
    int screenWidth = 1920;  // GetSystemMetrics
    int screenHeight = 1080;
    int logPixelsY = 96;     // GetDeviceCaps
    DWORD tickCount = 0;     // GetTickCount
    std::int64_t performanceFrequency = 1000000;
    // QueryPerformanceCounter returns the queued counts in order, then repeats the last one.
    std::deque<std::int64_t> performanceCounts;
    std::int64_t lastPerformanceCount = 0;
    BOOL iconic = FALSE;
    DWORD_PTR processAffinityMask = 0x1;
    DWORD_PTR systemAffinityMask = 0x1;
    DWORD version = 0x0A;  // GetVersion: major 10
    int messageBoxResult = IDOK;
    // Called inside WaitMessage: what happens while the program waits (time passing, messages).
    std::function<void()> onWaitMessage;

    // ---- What the calls did ------------------------------------------------------------------
    std::vector<Win32Call> calls;
    HWND capture = nullptr;
    std::deque<MSG> messages;  // PeekMessageA reads them, PostMessageA/PostQuitMessage append
    std::map<std::string, WNDCLASSEXA> classes;
    std::map<HWND, WNDPROC> windowProcedures;
    std::map<int, LONG> windowLongs;  // GetWindowLongA / SetWindowLongA by index
    std::vector<std::string> failing;  // functions that report failure (null, 0 or FALSE)
    std::uintptr_t nextHandle = 0x1000;

    std::vector<Win32Call> CallsOf(const std::string& function) const;
    bool Fails(const std::string& function) const;
    void QueuePerformanceCounts(std::initializer_list<std::int64_t> counts);
    // Feeds a message to PeekMessageA without logging a PostMessageA.
    void QueueMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
};

// The one state behind the fake functions. Reset() restores every default and clears the log.
FakeWin32State& FakeWin32();
void ResetFakeWin32();

}  // namespace vellmora::fakes
