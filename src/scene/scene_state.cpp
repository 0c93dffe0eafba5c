/*
 * Defines the scene's shared globals with their start values; constinit guarantees they are set
 * before any dynamic initialisation, yet they stay writable.
 */
#include "scene/scene_state.h"

namespace {

// Lights start at the origin and at rest; InitLightVelocity supplies the motion.
constexpr PointLight LightOfColour(float r, float g, float b) {
    return PointLight{{0.0f, 0.0f, 0.0f},
                      {r, g, b, 1.0f},
                      {r, g, b, 1.0f},
                      {r, g, b, 1.0f},
                      LIGHT_RADIUS_DEFAULT,
                      {0.0f, 0.0f, 0.0f}};
}

}  // namespace

// Order matters, because loops over active lights begin at index 0: with two lights, only white
// and red are used.
constinit PointLight g_lights[MAX_LIGHTS] = {
    LightOfColour(1.0f, 1.0f, 1.0f),
    LightOfColour(1.0f, 0.0f, 0.0f),
    LightOfColour(0.0f, 1.0f, 0.0f),
    LightOfColour(0.0f, 0.0f, 1.0f),
    LightOfColour(1.0f, 1.0f, 0.0f),
    LightOfColour(0.0f, 1.0f, 1.0f),
    LightOfColour(1.0f, 0.0f, 1.0f),
    // Cornflower blue, from its byte triple.
    LightOfColour(100.0f / 255.0f, 149.0f / 255.0f, 237.0f / 255.0f),
};
// While this is zero, UpdateShadingParameters sends no lights.
constinit int g_numLights = 0;

constinit float g_globalAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// Black specular means no highlight on the walls, unlike the floor and ceiling below, which have
// white specular and shininess 32.
constinit Material g_wallMaterial = {
    {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};
constinit Material g_floorCeilingMaterial = {
    {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 32.0f};

constinit bool g_animateLights = true;
constinit bool g_renderLights = true;
constinit bool g_displayHelp = false;
constinit bool g_enableMultiPassLighting = false;
constinit bool g_disableColorMapTextures = false;
constinit bool g_enableVerticalSync = false;
constinit bool g_isFullScreen = false;
constinit bool g_hasFocus = false;
constinit bool g_supportsShaderModel30 = false;
