// Kernel services and device-context queries, from the running system.
#include <SDL2/SDL.h>
#include <sys/utsname.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include <api_guard.h>
#include "process_affinity.h"
#include "system.h"

using vellmora::Guarded;
using vellmora::win32::System;

namespace {

// Win32's pseudo handles of the current process and thread.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
// The screen's device context is the only one; it needs no state.
HDC const kScreenDc = reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x5C));

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr double kDefaultDpi = 96.0;

std::int64_t Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        return FALSE;
    }
    frequency->QuadPart = kNanosecondsPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) {
        return FALSE;
    }
    count->QuadPart = Nanoseconds(CLOCK_MONOTONIC);
    return TRUE;
}

DWORD GetTickCount() {
    // Time since boot, suspended time included, wrapping at 2^32 ms like Win32's.
    return static_cast<DWORD>(Nanoseconds(CLOCK_BOOTTIME) / 1'000'000);
}

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

HANDLE GetCurrentThread() {
    return kCurrentThread;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    if (process != kCurrentProcess || processMask == nullptr || systemMask == nullptr) {
        return FALSE;
    }
    return Guarded("GetProcessAffinityMask", FALSE, [&]() -> BOOL {
        const auto& affinity = System::Instance().Affinity();
        if (!affinity.Valid()) {
            return FALSE;
        }
        *processMask = affinity.ProcessMask();
        *systemMask = affinity.SystemMask();
        return TRUE;
    });
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    if (thread != kCurrentThread || mask == 0) {
        return 0;
    }
    return Guarded("SetThreadAffinityMask", DWORD_PTR{0}, [&]() -> DWORD_PTR {
        // As in Win32, a thread may only be bound within its process's processors.
        if ((mask & ~System::Instance().Affinity().ProcessMask()) != 0) {
            return 0;
        }
        return vellmora::win32::BindCallingThread(mask);
    });
}

BOOL CloseHandle(HANDLE handle) {
    // Only pseudo handles are ever handed out, and closing them is allowed and does nothing.
    return handle == kCurrentProcess || handle == kCurrentThread ? TRUE : FALSE;
}

DWORD GetVersion() {
    utsname name{};
    if (uname(&name) != 0) {
        return 0;
    }
    char* cursor = name.release;
    const unsigned long major = std::strtoul(cursor, &cursor, 10);
    const unsigned long minor = *cursor == '.' ? std::strtoul(cursor + 1, &cursor, 10) : 0;
    const unsigned long build = *cursor == '.' ? std::strtoul(cursor + 1, &cursor, 10) : 0;
    return static_cast<DWORD>((major & 0xFF) | ((minor & 0xFF) << 8) | ((build & 0x7FFF) << 16));
}

HDC GetDC(HWND hWnd) {
    // Only the screen's context is provided, which is what the program asks for.
    return hWnd == nullptr ? kScreenDc : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    return dc == kScreenDc ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index) {
    if (dc != kScreenDc || (index != LOGPIXELSX && index != LOGPIXELSY)) {
        return 0;
    }
    return Guarded("GetDeviceCaps", 0, [] {
        // The desktop's scale is the font resolution it asks applications to use (Xft.dpi);
        // without one the display is at 100 %.
        System& system = System::Instance();
        double dpi = 0.0;
        if (system.Video().Ensure() && system.Video().IsX11()) {
            dpi = system.X().XftDpi();
        }
        return static_cast<int>(dpi > 0.0 ? dpi + 0.5 : kDefaultDpi);
    });
}
