/*
 * Brings the program up in steps that each rely on the one before: working directory, window,
 * Direct3D object, device, then content. The results live in the program's globals, which
 * InitDevice and InitApp work from as they take no arguments. The first step to fail ends the
 * start with a message, and StopHeadlessProgram takes down whatever exists by then.
 */
#include "headless_program.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>

#include <d3d9_headless.h>
#include <process_environment.h>

#include "app/application.h"
#include "camera/orbit_camera.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_loading.h"

namespace vellmora::test {
namespace {

constexpr const char* WINDOW_CLASS = "HeadlessProgram";

}  // namespace

std::string StartHeadlessProgram(const char* sourceDir, UINT width, UINT height) {
    if (sourceDir == nullptr || chdir(sourceDir) != 0) {
        return "the folder that holds Content/ cannot be entered";
    }
    // The font configuration's loader may still be reading the environment.
    vellmora::AwaitEnvironmentReaders();
    // Has to be set before the window is created, since SDL reads it when its video driver starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WINDOW_CLASS;
    if (RegisterClassExA(&windowClass) == 0) {
        return "the window class cannot be registered";
    }
    g_hWnd = CreateWindowExA(0, WINDOW_CLASS, "Vellmora Demo", WS_POPUP, 0, 0, static_cast<int>(width),
                             static_cast<int>(height), nullptr, nullptr, windowClass.hInstance, nullptr);
    if (g_hWnd == nullptr) {
        return "the hidden window cannot be created";
    }
    RECT client{};
    GetClientRect(g_hWnd, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    g_windowWidth = client.right;
    g_windowHeight = client.bottom;

    // The program's own device creation, over the headless Direct3D object.
    g_pDirect3D = vellmora::d3d9::CreateHeadlessDirect3D9(width, height);
    if (g_pDirect3D == nullptr) {
        return "no headless Direct3D";
    }
    if (!InitDevice()) {
        return "the headless device cannot be created";
    }

    // Exceptions from loading become the returned text, like the other failures.
    try {
        InitApp();
    } catch (const std::exception& e) {
        return std::string("start-up failed: ") + e.what();
    }
    return {};
}

void StopHeadlessProgram() {
    Cleanup();
    // The window may be missing after a failed start. It is destroyed before its class is
    // unregistered, because a class with a live window cannot be removed.
    if (g_hWnd != nullptr) {
        DestroyWindow(g_hWnd);
        g_hWnd = nullptr;
    }
    UnregisterClassA(WINDOW_CLASS, GetModuleHandleA(nullptr));
}

}  // namespace vellmora::test
