#include <gtest/gtest.h>

#include <type_traits>

#include "scene/scene_state.h"

namespace {

void ExpectColour(const float (&actual)[4], float r, float g, float b, float a) {
    EXPECT_EQ(actual[0], r);
    EXPECT_EQ(actual[1], g);
    EXPECT_EQ(actual[2], b);
    EXPECT_EQ(actual[3], a);
}

TEST(SceneState, RecordsHaveTheEffectLayout) {
    // pos, three colours and radius go member by member into the effect's light structure.
    EXPECT_EQ(offsetof(PointLight, pos), 0u);
    EXPECT_EQ(offsetof(PointLight, ambient), 12u);
    EXPECT_EQ(offsetof(PointLight, diffuse), 28u);
    EXPECT_EQ(offsetof(PointLight, specular), 44u);
    EXPECT_EQ(offsetof(PointLight, radius), 60u);
    EXPECT_EQ(offsetof(PointLight, velocity), 64u);
    EXPECT_EQ(offsetof(Material, ambient), 0u);
    EXPECT_EQ(offsetof(Material, diffuse), 16u);
    EXPECT_EQ(offsetof(Material, emissive), 32u);
    EXPECT_EQ(offsetof(Material, specular), 48u);
    EXPECT_EQ(offsetof(Material, shininess), 64u);
    static_assert(std::is_same_v<decltype(g_numLights), int> && sizeof(int) == 4);
    static_assert(sizeof(g_animateLights) == 1);
}

TEST(SceneState, ConstantsHaveTheirValues) {
    EXPECT_EQ(MAX_LIGHTS, 8);
    EXPECT_EQ(SM30_NUM_LIGHTS, 8);
    EXPECT_EQ(SM20_NUM_LIGHTS, 2);
    EXPECT_EQ(ROOM_HALF_WIDTH, 128.0f);
    EXPECT_EQ(ROOM_HALF_HEIGHT, 64.0f);
    EXPECT_EQ(ROOM_HALF_DEPTH, 128.0f);
    EXPECT_EQ(LIGHT_BOUNCE_MARGIN, 4.0f);
    EXPECT_EQ(LIGHT_RADIUS_DEFAULT, 100.0f);
    EXPECT_EQ(LIGHT_RADIUS_MAX, 320.0f);
    EXPECT_EQ(LIGHT_MESH_RADIUS, 2.0f);
}

// A light added to MAX_LIGHTS needs its colour and the Shader Model 3.0 effect's count too;
// without them it would fly through the room black or unlit.
TEST(SceneState, EveryLightHasAColourOfItsOwnAndIsLitByTheShaderModel30Effect) {
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const float* c = g_lights[i].diffuse;
        EXPECT_GT(c[0] + c[1] + c[2], 0.0f) << "light " << i << " has no colour: g_lights in "
                                            << "src/scene/scene_state.cpp needs one entry for each of the MAX_LIGHTS";
        for (int j = 0; j < i; ++j) {
            const float* d = g_lights[j].diffuse;
            EXPECT_FALSE(c[0] == d[0] && c[1] == d[1] && c[2] == d[2])
                << "lights " << j << " and " << i << " share a colour";
        }
    }
    EXPECT_EQ(SM30_NUM_LIGHTS, MAX_LIGHTS) << "the Shader Model 3.0 effect must light every one of the MAX_LIGHTS";
}

TEST(SceneState, LightsStartAtTheCentreInTheirColours) {
    const float colours[MAX_LIGHTS][3] = {
        {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1},
        {0.39215687f, 0.58431375f, 0.92941177f},
    };
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        SCOPED_TRACE(i);
        const PointLight& light = g_lights[i];
        EXPECT_EQ(light.pos.x, 0.0f);
        EXPECT_EQ(light.pos.y, 0.0f);
        EXPECT_EQ(light.pos.z, 0.0f);
        EXPECT_EQ(light.velocity.x, 0.0f);
        EXPECT_EQ(light.velocity.y, 0.0f);
        EXPECT_EQ(light.velocity.z, 0.0f);
        EXPECT_EQ(light.radius, 100.0f);
        ExpectColour(light.ambient, colours[i][0], colours[i][1], colours[i][2], 1.0f);
        ExpectColour(light.diffuse, colours[i][0], colours[i][1], colours[i][2], 1.0f);
        ExpectColour(light.specular, colours[i][0], colours[i][1], colours[i][2], 1.0f);
    }
    // Exactly the byte triple over 255, rounded once to float.
    EXPECT_EQ(g_lights[7].ambient[0], static_cast<float>(100.0 / 255.0));
    EXPECT_EQ(g_lights[7].ambient[1], static_cast<float>(149.0 / 255.0));
    EXPECT_EQ(g_lights[7].ambient[2], static_cast<float>(237.0 / 255.0));
}

TEST(SceneState, MaterialsAmbientAndSwitchesStartAsBuiltIn) {
    EXPECT_EQ(g_numLights, 0);
    ExpectColour(g_globalAmbient, 0, 0, 0, 1);

    ExpectColour(g_wallMaterial.ambient, 0.2f, 0.2f, 0.2f, 1);
    ExpectColour(g_wallMaterial.diffuse, 0.8f, 0.8f, 0.8f, 1);
    ExpectColour(g_wallMaterial.emissive, 0, 0, 0, 1);
    ExpectColour(g_wallMaterial.specular, 0, 0, 0, 1);
    EXPECT_EQ(g_wallMaterial.shininess, 0.0f);

    ExpectColour(g_floorCeilingMaterial.ambient, 0.2f, 0.2f, 0.2f, 1);
    ExpectColour(g_floorCeilingMaterial.diffuse, 0.8f, 0.8f, 0.8f, 1);
    ExpectColour(g_floorCeilingMaterial.emissive, 0, 0, 0, 1);
    ExpectColour(g_floorCeilingMaterial.specular, 1, 1, 1, 1);
    EXPECT_EQ(g_floorCeilingMaterial.shininess, 32.0f);

    EXPECT_TRUE(g_animateLights);
    EXPECT_TRUE(g_renderLights);
    EXPECT_FALSE(g_displayHelp);
    EXPECT_FALSE(g_enableMultiPassLighting);
    EXPECT_FALSE(g_disableColorMapTextures);
    EXPECT_FALSE(g_enableVerticalSync);
    EXPECT_FALSE(g_isFullScreen);
    EXPECT_FALSE(g_hasFocus);
    EXPECT_FALSE(g_supportsShaderModel30);
}

}  // namespace
