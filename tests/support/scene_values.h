// The scene's process-wide values (scene/scene_state.h) as one record, so that tests compare
// and restore them whole instead of typing them out again.
#pragma once

#include <algorithm>
#include <iterator>

#include "scene/scene_state.h"

namespace vellmora::test {

struct SceneValues {
    PointLight lights[MAX_LIGHTS];
    int numLights;
    float globalAmbient[4];
    Material wallMaterial;
    Material floorCeilingMaterial;
    bool animateLights;
    bool renderLights;
    bool displayHelp;
    bool enableMultiPassLighting;
    bool disableColorMapTextures;
    bool enableVerticalSync;
    bool isFullScreen;
    bool hasFocus;
    bool supportsShaderModel30;

    // The values the globals hold now.
    static SceneValues Current() {
        SceneValues v{};
        std::copy(std::begin(g_lights), std::end(g_lights), std::begin(v.lights));
        v.numLights = g_numLights;
        std::copy(std::begin(g_globalAmbient), std::end(g_globalAmbient), std::begin(v.globalAmbient));
        v.wallMaterial = g_wallMaterial;
        v.floorCeilingMaterial = g_floorCeilingMaterial;
        v.animateLights = g_animateLights;
        v.renderLights = g_renderLights;
        v.displayHelp = g_displayHelp;
        v.enableMultiPassLighting = g_enableMultiPassLighting;
        v.disableColorMapTextures = g_disableColorMapTextures;
        v.enableVerticalSync = g_enableVerticalSync;
        v.isFullScreen = g_isFullScreen;
        v.hasFocus = g_hasFocus;
        v.supportsShaderModel30 = g_supportsShaderModel30;
        return v;
    }

    // Puts these values into the globals.
    void Restore() const {
        std::copy(std::begin(lights), std::end(lights), std::begin(g_lights));
        g_numLights = numLights;
        std::copy(std::begin(globalAmbient), std::end(globalAmbient), std::begin(g_globalAmbient));
        g_wallMaterial = wallMaterial;
        g_floorCeilingMaterial = floorCeilingMaterial;
        g_animateLights = animateLights;
        g_renderLights = renderLights;
        g_displayHelp = displayHelp;
        g_enableMultiPassLighting = enableMultiPassLighting;
        g_disableColorMapTextures = disableColorMapTextures;
        g_enableVerticalSync = enableVerticalSync;
        g_isFullScreen = isFullScreen;
        g_hasFocus = hasFocus;
        g_supportsShaderModel30 = supportsShaderModel30;
    }
};

// The product's own start values: captured by the first call, which has to come before any
// test changed a global.
inline const SceneValues& SceneStartValues() {
    static const SceneValues start = SceneValues::Current();
    return start;
}

}  // namespace vellmora::test
