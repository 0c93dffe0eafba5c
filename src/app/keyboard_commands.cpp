/*
 * Maps typed characters to changes of shared scene and rendering state, which later frames pick
 * up. Nothing is drawn here, and characters without a command are ignored.
 */
#include "app/keyboard_commands.h"

#include "render/content_objects.h"
#include "scene/scene_state.h"

namespace {

void GrowLightRadius() {
    for (PointLight& light : g_lights) {
        // Steps by one and stops at the maximum, each light on its own, so lights with different
        // radii can end up equal.
        light.radius = light.radius + 1.0f;
        if (light.radius > LIGHT_RADIUS_MAX) {
            light.radius = LIGHT_RADIUS_MAX;
        }
    }
}

void ShrinkLightRadius() {
    for (PointLight& light : g_lights) {
        light.radius = light.radius - 1.0f;
        if (light.radius < 0.0f) {
            light.radius = 0.0f;
        }
    }
}

// The effect and the active light count always change together.
void SwitchShaderModel() {
    // The current effect is recognised by comparing pointers; no separate flag records the shader
    // model.
    if (g_pBlinnPhongEffect == g_pBlinnPhongEffectSM20) {
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM30;
        g_numLights = SM30_NUM_LIGHTS;
    } else {
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM20;
        g_numLights = SM20_NUM_LIGHTS;
    }
}

}  // namespace

void HandleChar(HWND hWnd, WPARAM charCode) {
    switch (charCode) {
        case 27:  // ESC
            // Posted, so the window closes from the message loop after this handler returns.
            PostMessageA(hWnd, WM_CLOSE, 0, 0);
            break;
        case ' ':
            g_animateLights = !g_animateLights;
            break;
        case '+':
        case '=':
            GrowLightRadius();
            break;
        case '-':
            ShrinkLightRadius();
            break;
        case 'H':
        case 'h':
            g_displayHelp = !g_displayHelp;
            break;
        case 'L':
        case 'l':
            g_renderLights = !g_renderLights;
            break;
        case 'M':
        case 'm':
            // The multi-pass switch responds just while the shader model 2.0 effect is current.
            if (g_pBlinnPhongEffect == g_pBlinnPhongEffectSM20) {
                g_enableMultiPassLighting = !g_enableMultiPassLighting;
            }
            break;
        case 'S':
        case 's':
            // Without shader model 3.0 support the key does nothing.
            if (g_supportsShaderModel30) {
                SwitchShaderModel();
            }
            break;
        case 'T':
        case 't':
            g_disableColorMapTextures = !g_disableColorMapTextures;
            break;
        default:
            break;
    }
}
