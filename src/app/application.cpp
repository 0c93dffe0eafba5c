/*
 * Sets up the window, Direct3D and the scene, draws frames until the quit message arrives, then
 * takes things down again. The window procedure and the frame loop run on one thread and share
 * globals: WM_ACTIVATE sets the focus flag that lets the loop draw, WM_SIZE stores the client
 * size, and F12 leaves a screenshot request. Without the focus the loop sleeps until a message
 * comes. The window must exist before Init runs, and the benchmark clock starts just before the
 * loop, so that start-up is in no frame's time.
 */
#include "app/application.h"

#include <cstdio>
#include <exception>
#include <string>

#include "app/benchmark.h"
#include "app/command_line.h"
#include "app/full_screen.h"
#include "app/keyboard_commands.h"
#include "app/start_up_failure.h"
#include "camera/orbit_camera.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_loading.h"
#include "render/frame_rendering.h"
#include "render/live_content.h"
#include "render/screenshot.h"
#include "scene/frame_timer.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

HWND g_hWnd = nullptr;
int g_windowWidth = 0;
int g_windowHeight = 0;

namespace {

constexpr char WINDOW_CLASS_NAME[] = "D3D9WindowClass";
constexpr char WINDOW_TITLE[] = "Vellmora Demo";
constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD WINDOW_EX_STYLE = WS_EX_OVERLAPPEDWINDOW;
// The previous-key-state bit of a key message's lParam.
constexpr LPARAM KEY_WAS_DOWN = 1 << 30;
// Deliberately not 0: whoever started us must be able to tell that start-up failed.
constexpr int EXIT_STARTUP_FAILURE = 1;

void Activate(HWND hWnd, WPARAM wParam) {
    if (wParam == WA_INACTIVE) {
        if (g_isFullScreen) {
            // ShowWindow sends its messages at once, so WindowProc can be entered again from here,
            // before the focus flag below is cleared.
            ShowWindow(hWnd, SW_MINIMIZE);
        }
        g_hasFocus = false;
    } else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE) {
        g_hasFocus = true;
    }
    // A non-zero high word flags a minimised window: the focus state stays as it is.
}

// UpdateFrame runs before the device is tested, so it takes the elapsed time even on a pass that
// draws nothing.
void RenderActiveFrame() {
    ApplyLiveContent();
    UpdateFrame(GetElapsedTimeInSeconds());
    const HRESULT state = g_pDevice->TestCooperativeLevel();
    // A lost device that can now be reset. A frame is drawn only once the reset has worked;
    // otherwise the next pass of the loop tests the device again.
    if (state == D3DERR_DEVICENOTRESET) {
        if (ResetDevice()) {
            RenderFrame();
        }
        return;
    }
    // Also while lost: the frame then fails at BeginScene.
    RenderFrame();
}

// Runs until WM_QUIT is retrieved; msg then holds it.
void RunFrameLoop(MSG& msg) {
    for (;;) {
        // The queue is emptied before a frame is drawn, so that input and focus changes count for
        // that frame. PeekMessageA does not block, which lets drawing go on while no message is
        // waiting.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (g_hasFocus) {
            RenderActiveFrame();
            if (g_options.benchmark) {
                RecordBenchmarkFrame();
            }
        } else if (g_options.benchmark) {
            // The wait is bracketed so that its length can be taken out of the next frame's time.
            // WaitMessage returns for any new message, so one inactive spell can pass through here
            // many times.
            PauseBenchmark();
            WaitMessage();
            ResumeBenchmark();
        } else {
            WaitMessage();
        }
    }
}

}  // namespace

// The window is created with no size and then placed by the screen's: on a 1920 x 1080 screen the
// client area is 960 x 540 with its corner at (480, 270).
HWND CreateAppWindow(const WNDCLASSEXA& windowClass) {
    HWND hWnd = CreateWindowExA(WINDOW_EX_STYLE, windowClass.lpszClassName, WINDOW_TITLE, WINDOW_STYLE, 0, 0, 0, 0,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    if (hWnd == nullptr) {
        return nullptr;
    }

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int width = screenWidth / 2;
    const int height = screenHeight / 2;
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;

    // The client area is what measures half the screen; the frame grows around it.
    RECT rect{};
    SetRect(&rect, left, top, left + width, top + height);
    // Turns the client rectangle into the outer one, moving left and top outwards. The styles must
    // be those the window was created with, or the client area comes out at another size.
    AdjustWindowRectEx(&rect, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE);
    MoveWindow(hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);

    // The size is read back, since the window system need not grant exactly what was asked for.
    GetClientRect(hWnd, &rect);
    g_windowWidth = rect.right - rect.left;
    g_windowHeight = rect.bottom - rect.top;
    return hWnd;
}

void SetProcessorAffinity() {
    const HANDLE process = GetCurrentProcess();
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(process, &processMask, &systemMask)) {
        return;
    }
    // An empty mask has no bit to pick. Otherwise a mask of binary 1100, for example, is reduced
    // to 0100.
    if (processMask != 0) {
        const HANDLE thread = GetCurrentThread();
        // The lowest set bit alone: one processor, so the counter is read on one core.
        SetThreadAffinityMask(thread, processMask & (~processMask + 1));
        CloseHandle(thread);
    }
    CloseHandle(process);
}

// InitD3D tells of failure by its return value and InitApp by a std::exception; both become a
// plain false here, so that WinMain has one path for cleaning up.
bool Init() {
    if (!InitD3D()) {
        ShowError("Direct3D initialization failed!");
        return false;
    }
    try {
        InitApp();
    } catch (const std::exception& e) {
        const std::string text = std::string("Application initialization failed!\n\n") + e.what();
        DescribeContentFailure();
        ShowError(text.c_str());
        return false;
    }
    return true;
}

// WM_CLOSE has no case of its own: DefWindowProcA answers it by destroying the window, WM_DESTROY
// follows, and PostQuitMessage ends the frame loop. A finished benchmark leaves by this route too.
LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            g_windowWidth = LOWORD(lParam);
            g_windowHeight = HIWORD(lParam);
            break;
        case WM_ACTIVATE:
            Activate(hWnd, wParam);
            break;
        case WM_CHAR:
            HandleChar(hWnd, wParam);
            break;
        case WM_KEYDOWN:
            // A held key repeats; one picture per press.
            if (wParam == VK_F12 && (lParam & KEY_WAS_DOWN) == 0) {
                g_screenshotRequested = true;
            }
            ProcessMouseInput(hWnd, msg, wParam, lParam);
            break;
        case WM_SYSKEYDOWN:
            // With Alt held, Enter arrives as WM_SYSKEYDOWN and not as WM_KEYDOWN, so Alt+Enter is
            // caught here.
            if (wParam == VK_RETURN) {
                ToggleFullScreen();
            }
            break;
        default:
            ProcessMouseInput(hWnd, msg, wParam, lParam);
            break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
    MSG msg{};

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = hInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = WINDOW_CLASS_NAME;
    windowClass.hIconSm = nullptr;
    if (RegisterClassExA(&windowClass) == 0) {
        std::fputs("Vellmora Demo: the window class could not be registered.\n", stderr);
        return EXIT_STARTUP_FAILURE;
    }

    // Messages sent while the window is being created reach WindowProc before g_hWnd is set, so
    // WindowProc has to work with its own hWnd parameter.
    g_hWnd = CreateAppWindow(windowClass);
    if (g_hWnd == nullptr) {
        // No message box can be shown without a display, so say it here.
        std::fputs("Vellmora Demo: the main window could not be created (no display available?).\n", stderr);
        return EXIT_STARTUP_FAILURE;
    }

    SetProcessorAffinity();

    // Vertical sync is one of Direct3D 9's present parameters, so the flag is set before Init
    // creates the device.
    if (g_options.verticalSync) {
        g_enableVerticalSync = true;
    }
    if (!Init()) {
        // This also runs after an Init that stopped half-way, so Cleanup must cope with things
        // that were never created.
        Cleanup();
        UnregisterClassA(WINDOW_CLASS_NAME, hInstance);
        return EXIT_STARTUP_FAILURE;
    }

    ShowWindow(g_hWnd, nCmdShow);
    UpdateWindow(g_hWnd);
    if (g_options.fullScreen) {
        ToggleFullScreen();
    }

    // Started after the switch to full screen, so that the benchmark notes the resulting size and
    // the switch itself is not timed.
    if (g_options.benchmark) {
        StartBenchmark();
    }
    // Failing to watch costs only the reloading; the program carries on.
    if (g_options.watch && !StartLiveContent()) {
        std::fputs("Vellmora Demo: the kernel gives no file notifications; content is not watched.\n", stderr);
    }
    RunFrameLoop(msg);

    // Called whether or not watching was started, so it must allow for both.
    StopLiveContent();
    Cleanup();
    UnregisterClassA(WINDOW_CLASS_NAME, hInstance);
    // The samples are in memory, so they can be reported after the window is gone. A CSV file that
    // fails replaces the quit code as exit status.
    if (g_options.benchmark && !ReportBenchmark(stdout)) {
        return EXIT_BENCHMARK_OUTPUT_FAILURE;
    }
    return static_cast<int>(msg.wParam);
}
