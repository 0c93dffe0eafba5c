/*
 * Translates the program's global state into what the reference renderer takes for a frame. The
 * caller composes the status text into its own buffer, then passes it on to be bundled with the
 * camera, lights and materials. Matrix and camera position are copied, but the materials are
 * passed by address, so later changes to those globals show through.
 */
#include "program_scene.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "render/content_objects.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

namespace vellmora::reference {

void ComposeStatusText(char* text, std::size_t size) {
    const bool shaderModel30 = g_pBlinnPhongEffect == g_pBlinnPhongEffectSM30;
    const bool multiPass = !shaderModel30 && g_enableMultiPassLighting;
    char multisample[64] = "";
    // Left out entirely at one sample or fewer; 4 gives "4x" on a line of its own.
    if (g_msaaSamples > 1) {
        std::snprintf(multisample, sizeof multisample, "Multisample anti-aliasing: %ux\n", unsigned(g_msaaSamples));
    }
    std::snprintf(text, size, "FPS: %d\n%sAnisotropic filtering: %ux\nShader Model %s\nTechnique: %s\n"
                  "Light radius: %g\n\nPress H to display help",
                  g_framesPerSecond, multisample, unsigned(g_maxAnisotropy), shaderModel30 ? "3.0" : "2.0",
                  multiPass ? "Multi pass lighting" : "Single pass lighting", double(g_lights[0].radius));
}

FrameInput ProgramFrameInput(const char* text) {
    FrameInput input;
    std::memcpy(input.viewProjection, &g_viewProjMatrix, sizeof(input.viewProjection));
    std::memcpy(input.cameraPos, &g_cameraPos, sizeof(input.cameraPos));
    input.lights = g_lights;
    input.lightCount = g_numLights;
    input.drawLights = g_renderLights;
    input.globalAmbient = g_globalAmbient;
    input.wallMaterial = &g_wallMaterial;
    input.floorCeilingMaterial = &g_floorCeilingMaterial;
    input.text = text;
    input.textColor = 0xFFFFFF00;
    input.textLeft = 4;
    input.textTop = 2;
    return input;
}

int ProgramFontHeight() {
    int logPixelsY = 0;
    if (HDC dc = GetDC(nullptr); dc != nullptr) {
        logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    // Multiplies first to keep precision: 96 gives 960 / -72 = -13. In GDI a negative height means
    // character height, not cell height; without a screen DC the result is 0.
    return logPixelsY * 10 / -72;
}

}  // namespace vellmora::reference
