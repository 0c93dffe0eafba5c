/*
 * Saves the finished frame as a PNG file when one has been requested. RenderFrame sees the flag
 * and calls SaveScreenshot, which holds the back buffer while WriteScreenshot copies it to system
 * memory and writes it under a name from ScreenshotPath. Failures are reported on stderr and go no
 * further, so the frame is still presented.
 */
#include "render/screenshot.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include <d3dx9.h>

#include "app/caller_folder.h"
#include "device/device_globals.h"

bool g_screenshotRequested = false;

namespace {

// Two pictures taken within a second get a number after the time rather than one name.
constexpr int MAX_SAME_SECOND = 100;

// The file for this moment's picture, not yet there, as an absolute path; empty when every
// name for this second is taken.
std::string ScreenshotPath() {
    const std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&now));
    std::error_code error;
    // The first try uses the time alone; later ones append -2, -3 and so on up to -100.
    for (int n = 1; n <= MAX_SAME_SECOND; ++n) {
        char name[64] = "";
        if (n == 1) {
            std::snprintf(name, sizeof(name), "vellmora-demo-%s.png", stamp);
        } else {
            std::snprintf(name, sizeof(name), "vellmora-demo-%s-%d.png", stamp, n);
        }
        const std::filesystem::path path = std::filesystem::absolute(InCallerFolder(name), error);
        if (!error && !std::filesystem::exists(path, error)) {
            return path.string();
        }
    }
    return {};
}

void WriteScreenshot(IDirect3DSurface9* backBuffer) {
    D3DSURFACE_DESC desc{};
    if (FAILED(backBuffer->GetDesc(&desc))) {
        std::fputs("vellmora-demo: no screenshot: the back buffer gives no description\n", stderr);
        return;
    }
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source,
    // hence the values from the description.
    if (FAILED(g_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr))) {
        std::fputs("vellmora-demo: no screenshot: no system-memory surface for it\n", stderr);
        return;
    }
    if (FAILED(g_pDevice->GetRenderTargetData(backBuffer, copy))) {
        std::fputs("vellmora-demo: no screenshot: the back buffer could not be copied\n", stderr);
    } else {
        const std::string path = ScreenshotPath();
        if (path.empty()) {
            std::fputs("vellmora-demo: no screenshot: every name for this second is taken\n", stderr);
        } else if (FAILED(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr))) {
            std::fprintf(stderr, "vellmora-demo: no screenshot: %s could not be written\n", path.c_str());
        } else {
            std::printf("Screenshot saved to %s\n", path.c_str());
            std::fflush(stdout);
        }
    }
    copy->Release();
}

}  // namespace

void SaveScreenshot() {
    // Cleared before anything can fail, so a failed picture is not tried again every frame.
    g_screenshotRequested = false;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(g_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        std::fputs("vellmora-demo: no screenshot: no back buffer\n", stderr);
        return;
    }
    try {
        WriteScreenshot(backBuffer);
    } catch (const std::exception&) {
        std::fputs("vellmora-demo: no screenshot: out of memory\n", stderr);
    }
    // Gives back the reference from GetBackBuffer, also after an exception; while one is held, the
    // device cannot be reset.
    backBuffer->Release();
}
