// The records, constants and switches that describe the scene. Every value here starts from
// a fixed built-in value; nothing is read from or saved to anywhere.
#pragma once

#include <d3d9types.h>

struct PointLight {
    D3DVECTOR pos;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float radius;
    D3DVECTOR velocity;
};

struct Material {
    float ambient[4];
    float diffuse[4];
    float emissive[4];
    float specular[4];
    float shininess;
};

// pi / 180 as a float.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// The Shader Model 3.0 effect's "lights" array has this size too; a content test compares them.
constexpr int MAX_LIGHTS = 8;
constexpr int SM30_NUM_LIGHTS = 8;
constexpr int SM20_NUM_LIGHTS = 2;

// The single source of the room's size: the room's vertices and the lights' bounce planes
// both derive from these.
constexpr float ROOM_HALF_WIDTH = 128.0f;
constexpr float ROOM_HALF_HEIGHT = 64.0f;
constexpr float ROOM_HALF_DEPTH = 128.0f;

constexpr float LIGHT_BOUNCE_MARGIN = 4.0f;
constexpr float LIGHT_RADIUS_DEFAULT = 100.0f;
constexpr float LIGHT_RADIUS_MAX = 320.0f;
constexpr float LIGHT_MESH_RADIUS = 2.0f;

extern PointLight g_lights[MAX_LIGHTS];
// Active lights: 0 before start-up, then SM30_NUM_LIGHTS with the Shader Model 3.0 effect and
// SM20_NUM_LIGHTS with the 2.0 one.
extern int g_numLights;

extern float g_globalAmbient[4];
extern Material g_wallMaterial;
extern Material g_floorCeilingMaterial;

extern bool g_animateLights;
extern bool g_renderLights;
extern bool g_displayHelp;
extern bool g_enableMultiPassLighting;
extern bool g_disableColorMapTextures;
extern bool g_enableVerticalSync;
extern bool g_isFullScreen;
extern bool g_hasFocus;
extern bool g_supportsShaderModel30;
