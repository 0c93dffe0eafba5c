#include "live_reload_soak.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/keyboard_commands.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "render/live_content.h"
#include "scene/frame_timer.h"
#include "scene/frame_update.h"

#include "headless_program.h"
#include "soak_memory.h"

namespace {

namespace fs = std::filesystem;

constexpr int REPORTS = 20;
constexpr long SIDE_EVENT_INTERVAL = 10;
// A reload that has not arrived by then counts as lost.
constexpr auto RELOAD_TIMEOUT = std::chrono::seconds(60);

struct SoakedEffect {
    const char* path;
    ID3DXEffect** effect;
    std::string original;
};

struct SoakedColorMap {
    const char* path;
    IDirect3DTexture9** texture;
    std::string original;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In place or by rename, in turn, as editors do either.
void Save(const char* path, const std::string& contents, long round) {
    if (round % 2 == 0) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
        return;
    }
    const std::string temporary = std::string(path) + ".saving";
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << contents;
    fs::rename(temporary, path);
}

long g_frames = 0;
// The longest frame-boundary swap: the device half of a reload (linking an effect's programs,
// filling a texture), the only part the frame loop does itself.
double g_longestApplyMs = 0;

// The program's frames, as its loop draws them with live content on, until the condition holds.
bool FramesUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + RELOAD_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto applyStart = std::chrono::steady_clock::now();
        ApplyLiveContent();
        g_longestApplyMs = std::max(
            g_longestApplyMs,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - applyStart).count());
        UpdateFrame(GetElapsedTimeInSeconds());
        g_pDevice->TestCooperativeLevel();
        RenderFrame();
        ++g_frames;
        if (condition()) {
            return true;
        }
    }
    return false;
}

template <class Object>
bool SavedAndReplaced(const char* path, Object* const& current, const std::string& contents, long round) {
    Object* const old = current;
    Save(path, contents, round);
    if (FramesUntil([&] { return current != old; })) {
        return true;
    }
    std::fprintf(stderr, "soak: the new version of %s did not come\n", path);
    return false;
}

// A broken version of the effect shows its error; the original, saved again, replaces it.
bool BrokenAndFixed(SoakedEffect& effect, long round) {
    Save(effect.path, effect.original + "\nfloat4 broken( {\n", round);
    if (!FramesUntil([] { return !g_liveContentErrors.empty(); })) {
        std::fprintf(stderr, "soak: the error of %s did not show\n", effect.path);
        return false;
    }
    return SavedAndReplaced(effect.path, *effect.effect, effect.original, round + 1) && g_liveContentErrors.empty();
}

}  // namespace

int RunLiveReloadSoak(int argc, char** argv) {
    const long rounds = argc > 1 ? std::atol(argv[1]) : 1000;
    const UINT size = argc > 2 ? static_cast<UINT>(std::atoi(argv[2])) : 64;
    const fs::path dir = fs::temp_directory_path() / ("vellmora-reload-soak-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(VELLMORA_SOURCE_DIR) / "Content", dir / "Content", fs::copy_options::recursive);
    const std::string failure = vellmora::test::StartHeadlessProgram(dir.c_str(), size, size);
    if (!failure.empty() || !StartLiveContent()) {
        std::fprintf(stderr, "soak: %s\n", failure.empty() ? "no file notifications" : failure.c_str());
        return 1;
    }

    std::vector<SoakedEffect> effects = {{"Content/Shaders/ambient.fx", &g_pAmbientEffect, {}},
                                         {"Content/Shaders/blinn_phong_sm20.fx", &g_pBlinnPhongEffectSM20, {}}};
    if (g_pBlinnPhongEffectSM30 != nullptr) {
        effects.push_back({"Content/Shaders/blinn_phong_sm30.fx", &g_pBlinnPhongEffectSM30, {}});
    }
    std::vector<SoakedColorMap> colorMaps = {{"Content/Textures/brick_color_map.jpg", &g_pBrickTexture, {}},
                                             {"Content/Textures/wood_color_map.jpg", &g_pWoodTexture, {}},
                                             {"Content/Textures/stone_color_map.jpg", &g_pStoneTexture, {}}};
    for (SoakedEffect& e : effects) e.original = ReadFile(e.path);
    for (SoakedColorMap& c : colorMaps) c.original = ReadFile(c.path);

    // The lights stand still: the driver keeps memory for a frame's work in blocks of 64 KB, as
    // many as the last frames needed, so moving lights would move the live heap by themselves.
    HandleChar(g_hWnd, ' ');
    const long reportInterval = std::max(1L, rounds / REPORTS);
    const long warmUp = std::max(1L, rounds / 10);
    double heapLow = 1e30, heapHigh = 0, residentHigh = 0;
    long reloads = 0, broken = 0, colorMapReloads = 0, resets = 0, failedResets = 0;
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    std::printf("%10s %10s %10s %10s %8s\n", "round", "reloads", "heap MB", "RSS MB", "seconds");
    for (long round = 1; ok && round <= rounds; ++round) {
        // Each version differs from the one before, so every save is a real new version.
        for (SoakedEffect& e : effects) {
            ok = ok && SavedAndReplaced(e.path, *e.effect, e.original + "\n// version " + std::to_string(round) + "\n",
                                        round);
            reloads += ok ? 1 : 0;
        }
        if (ok && round % SIDE_EVENT_INTERVAL == 0) {
            ok = BrokenAndFixed(effects[0], round);
            broken += ok ? 1 : 0;
            for (SoakedColorMap& c : colorMaps) {
                ok = ok && SavedAndReplaced(c.path, *c.texture, c.original, round);
                colorMapReloads += ok ? 1 : 0;
            }
            ++resets;
            failedResets += ResetDevice() ? 0 : 1;
            HandleChar(g_hWnd, 's');
        }
        // Sampled where the same objects exist each time: S is pressed at every side event, and
        // the effect not selected keeps the colour maps it was last drawn with, so the state
        // repeats every second side event.
        if (round > warmUp && round % (2 * SIDE_EVENT_INTERVAL) == SIDE_EVENT_INTERVAL / 2) {
            heapLow = std::min(heapLow, LiveHeapMegabytes());
            heapHigh = std::max(heapHigh, LiveHeapMegabytes());
        }
        if (round % reportInterval == 0 || round == rounds) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            residentHigh = std::max(residentHigh, ResidentMegabytes());
            std::printf("%10ld %10ld %10.2f %10.1f %8.1f\n", round, reloads, LiveHeapMegabytes(), ResidentMegabytes(),
                        seconds);
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld effect reloads (%ld rounds of %zu effects), %ld broken versions shown and fixed, %ld colour map "
                "reloads, %ld resets (%ld failed), %ld frames at %u x %u in %.1f s\n",
                reloads, rounds, effects.size(), broken, colorMapReloads, resets, failedResets, g_frames, size, size,
                seconds);
    std::printf("longest swap at a frame boundary: %.1f ms\n", g_longestApplyMs);
    if (heapHigh > 0) {
        std::printf("live heap after warm-up: %.3f to %.3f MB (spread %.3f MB); peak RSS %.1f MB\n", heapLow, heapHigh,
                    heapHigh - heapLow, residentHigh);
    }
    StopLiveContent();
    vellmora::test::StopHeadlessProgram();
    fs::remove_all(dir);
    return ok && failedResets == 0 ? 0 : 1;
}
