// The scene's process-wide values (scene/scene_state.h) as one record, so that tests compare
// and restore them whole instead of typing them out again.
#pragma once

#include <algorithm>
#include <iterator>
#include <type_traits>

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
        v.Pair([](auto& mine, const auto& global) { Copy(global, mine); });
        return v;
    }

    // Puts these values into the globals.
    void Restore() const {
        SceneValues copy = *this;
        copy.Pair([](const auto& mine, auto& global) { Copy(mine, global); });
    }

private:
    // Calls visit(member, global) for every member and the global it stands for.
    template <class Visit>
    void Pair(Visit visit) {
        visit(lights, g_lights);
        visit(numLights, g_numLights);
        visit(globalAmbient, g_globalAmbient);
        visit(wallMaterial, g_wallMaterial);
        visit(floorCeilingMaterial, g_floorCeilingMaterial);
        visit(animateLights, g_animateLights);
        visit(renderLights, g_renderLights);
        visit(displayHelp, g_displayHelp);
        visit(enableMultiPassLighting, g_enableMultiPassLighting);
        visit(disableColorMapTextures, g_disableColorMapTextures);
        visit(enableVerticalSync, g_enableVerticalSync);
        visit(isFullScreen, g_isFullScreen);
        visit(hasFocus, g_hasFocus);
        visit(supportsShaderModel30, g_supportsShaderModel30);
    }

    template <class T>
    static void Copy(const T& from, T& to) {
        if constexpr (std::is_array_v<T>) {
            std::copy(std::begin(from), std::end(from), std::begin(to));
        } else {
            to = from;
        }
    }
};

// The product's own start values: captured by the first call, which has to come before any
// test changed a global.
inline const SceneValues& SceneStartValues() {
    static const SceneValues start = SceneValues::Current();
    return start;
}

}  // namespace vellmora::test
