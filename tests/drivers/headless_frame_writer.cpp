// Writes the demo's headless frame, 1.5 s into its light animation, to a file, on whatever GL
// driver the environment selects: the cross-driver test runs it once per driver.
//   vellmora_headless_frame_writer OUTPUT SAMPLES
// SAMPLES 0 keeps the multisampling the program chooses, any other count asks for that one.
// OUTPUT holds a text header, "renderer\nsamples width height\n", then the pixels as 32-bit
// A8R8G8B8 values, top row first. Exits with 0 on success, 3 where the driver gives the layer
// no GL context it can use, 1 on any other failure, with the reason on stderr.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <d3d9_gl_interop.h>
#include <d3d9_headless.h>
#include <epoxy/gl.h>

#include "device/device_globals.h"
#include "device/device_reset.h"
#include "headless_program.h"
#include "render/frame_rendering.h"
#include "scene/frame_update.h"
#include "scene/light_animation.h"
#include "scene/scene_state.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;
constexpr float FRAME_STEP = 1.0f / 60.0f;
constexpr int FRAMES = 90;

int Fail(const std::string& why) {
    std::fprintf(stderr, "vellmora_headless_frame_writer: %s\n", why.c_str());
    vellmora::test::StopHeadlessProgram();
    return 1;
}

// The program's own multisample setting for a count, through its reset path.
bool UseSamples(int samples) {
    g_params.MultiSampleType = samples > 1 ? static_cast<D3DMULTISAMPLE_TYPE>(samples) : D3DMULTISAMPLE_NONE;
    g_params.MultiSampleQuality = 0;
    g_msaaSamples = static_cast<DWORD>(samples > 1 ? samples : 1);
    return ResetDevice();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vellmora_headless_frame_writer OUTPUT SAMPLES\n");
        return 2;
    }
    const int samples = std::atoi(argv[2]);
    if (IDirect3D9* probe = vellmora::d3d9::CreateHeadlessDirect3D9(WIDTH, HEIGHT)) {
        probe->Release();
    } else {
        std::fprintf(stderr, "vellmora_headless_frame_writer: this GL driver has no context the layer can use\n");
        return 3;
    }
    const std::string started = vellmora::test::StartHeadlessProgram(std::getenv("VELLMORA_SOURCE_DIR"), WIDTH, HEIGHT);
    if (!started.empty()) {
        return Fail(started);
    }
    if (samples > 0 && !UseSamples(samples)) {
        return Fail("the device cannot be reset to " + std::to_string(samples) + " samples");
    }

    // The same flight on every run: the start-up's velocities drawn from a fixed seed.
    SeedRandomGenerator(1);
    for (int i = 0; i < g_numLights; ++i) {
        InitLightVelocity(g_lights[i]);
    }
    for (int i = 0; i < FRAMES; ++i) {
        UpdateFrame(FRAME_STEP);
    }
    RenderFrame();

    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    if (FAILED(vellmora::d3d9::ReadBackBuffer(g_pDevice, pixels, width, height))) {
        return Fail("no back buffer to read");
    }
    vellmora::d3d9::MakeDeviceCurrent(g_pDevice);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        return Fail(std::string("cannot write ") + argv[1]);
    }
    std::fprintf(out, "%s\n%u %u %u\n", renderer != nullptr ? renderer : "unknown", unsigned(g_msaaSamples), width,
                 height);
    const bool written = std::fwrite(pixels.data(), sizeof(DWORD), pixels.size(), out) == pixels.size();
    if (std::fclose(out) != 0 || !written) {
        return Fail(std::string("cannot write ") + argv[1]);
    }
    vellmora::test::StopHeadlessProgram();
#if defined(__SANITIZE_ADDRESS__)
    // While Mesa's driver is still loaded, as the test programs' main does it.
    __lsan_do_leak_check();
#endif
    return 0;
}
