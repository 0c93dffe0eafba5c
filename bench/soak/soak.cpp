// Soak run of the real program's frame on the headless device: UpdateFrame and RenderFrame for
// a given number of frames, with keyboard switches toggled, the device reset, and every effect
// and texture released and loaded again, at fixed intervals. Prints the live heap (mallinfo2)
// and resident memory at intervals, and how far the live heap moved after the warm-up.
// Usage: vellmora_soak [frames] [size]    (defaults: 1000000 frames, 64 x 64)
//        vellmora_soak --reload [reloads] [size]    (live content: see live_reload_soak.h)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/keyboard_commands.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_loading.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "render/heads_up_text.h"
#include "scene/frame_timer.h"
#include "scene/frame_update.h"

#include "headless_program.h"
#include "live_reload_soak.h"
#include "soak_memory.h"

namespace {

constexpr long TOGGLE_INTERVAL = 97;
constexpr long RESET_INTERVAL = 1000;
constexpr long RELOAD_INTERVAL = 20000;
constexpr int REPORTS = 40;
// The keys the user switches features with; each press toggles or steps one switch.
constexpr char TOGGLE_KEYS[] = {'s', 'm', 't', 'l', ' ', 'h', '+', '-', '='};

template <class Object>
void Release(Object*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Everything InitApp makes, released and made again from the files.
bool ReloadContent() {
    CleanupApp();
    Release(g_pNullTexture);
    Release(g_pFont);
    try {
        InitApp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reload failed: %s\n", e.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--reload") == 0) {
        return RunLiveReloadSoak(argc - 1, argv + 1);
    }
    const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
    const UINT size = argc > 2 ? static_cast<UINT>(std::atoi(argv[2])) : 64;
    const std::string failure = vellmora::test::StartHeadlessProgram(VELLMORA_SOURCE_DIR, size, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "soak: %s\n", failure.c_str());
        return 1;
    }
    const long reportInterval = std::max(1L, frames / REPORTS);
    const long warmUp = std::min(frames / 10, 2 * RELOAD_INTERVAL);
    double heapLow = 1e30, heapHigh = 0, residentHigh = 0;
    long resets = 0, reloads = 0, toggles = 0, failedResets = 0;
    const auto start = std::chrono::steady_clock::now();
    std::printf("%10s %10s %10s %8s\n", "frame", "heap MB", "RSS MB", "seconds");
    for (long frame = 1; frame <= frames; ++frame) {
        if (frame % TOGGLE_INTERVAL == 0) {
            HandleChar(g_hWnd, static_cast<WPARAM>(TOGGLE_KEYS[toggles++ % sizeof(TOGGLE_KEYS)]));
        }
        if (frame % RESET_INTERVAL == 0) {
            ++resets;
            failedResets += ResetDevice() ? 0 : 1;
        }
        if (frame % RELOAD_INTERVAL == 0) {
            ++reloads;
            if (!ReloadContent()) return 1;
        }
        UpdateFrame(GetElapsedTimeInSeconds());
        g_pDevice->TestCooperativeLevel();
        RenderFrame();
        // Sampled between reloads, where the same objects exist each time.
        if (frame > warmUp && frame % RELOAD_INTERVAL == RELOAD_INTERVAL / 2) {
            heapLow = std::min(heapLow, LiveHeapMegabytes());
            heapHigh = std::max(heapHigh, LiveHeapMegabytes());
        }
        if (frame % reportInterval == 0 || frame == frames) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            residentHigh = std::max(residentHigh, ResidentMegabytes());
            std::printf("%10ld %10.2f %10.1f %8.1f\n", frame, LiveHeapMegabytes(), ResidentMegabytes(), seconds);
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld frames at %u x %u in %.1f s (%.0f frames/s): %ld key toggles, %ld resets (%ld failed), "
                "%ld full reloads\n",
                frames, size, size, seconds, static_cast<double>(frames) / seconds, toggles, resets, failedResets,
                reloads);
    if (heapHigh > 0) {
        std::printf("live heap after warm-up: %.3f to %.3f MB (spread %.3f MB); peak RSS %.1f MB\n", heapLow, heapHigh,
                    heapHigh - heapLow, residentHigh);
    }
    vellmora::test::StopHeadlessProgram();
    return failedResets == 0 ? 0 : 1;
}
