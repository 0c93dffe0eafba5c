#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

#include "scene/scene_state.h"
#include "scene_values.h"

namespace {

using vellmora::test::SceneStartValues;
using vellmora::test::SceneValues;

TEST(SceneState, RecordsHaveTheEffectLayout) {
    // pos, three colours and radius go member by member into the effect's light structure.
    EXPECT_EQ(offsetof(PointLight, pos), 0u);
    // Three floats of pos take 12 bytes and a colour of four floats takes 16, so the colours begin
    // at 12, 28 and 44 and radius follows at 44 + 16 = 60. Padding or a reordered member would
    // shift these numbers.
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
    // MAX_LIGHTS and SM30_NUM_LIGHTS are the program's to choose (CONTRACTS.md has the recipe);
    // the test below holds them to each other and to a colour for every light.
    EXPECT_EQ(SM20_NUM_LIGHTS, 2);
    EXPECT_LE(SM20_NUM_LIGHTS, MAX_LIGHTS);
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
        // In a partly initialised array the entries left out are zero, so a forgotten light shows
        // up here as 0 + 0 + 0.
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

// The start values as the program is meant to have them: the one record the tests hold. The
// first eight lights have their built-in colours; the colour of any light added beyond them is
// the program's own (the test above holds it to be one of its own).
SceneValues Specified() {
    SceneValues v{};
    constexpr float colours[][3] = {
        {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1},
        // Cornflower blue: exactly the byte triple over 255, rounded once to float.
        {static_cast<float>(100.0 / 255.0), static_cast<float>(149.0 / 255.0), static_cast<float>(237.0 / 255.0)},
    };
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const float* c = i < int(std::size(colours)) ? colours[i] : SceneStartValues().lights[i].diffuse;
        v.lights[i] = {{0, 0, 0}, {c[0], c[1], c[2], 1}, {c[0], c[1], c[2], 1}, {c[0], c[1], c[2], 1}, 100.0f, {0, 0, 0}};
    }
    v.numLights = 0;
    const float ambient[4] = {0, 0, 0, 1};
    std::copy(std::begin(ambient), std::end(ambient), std::begin(v.globalAmbient));
    v.wallMaterial = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f};
    v.floorCeilingMaterial = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, 32.0f};
    v.animateLights = true;
    v.renderLights = true;
    return v;
}

void ExpectVector(const D3DVECTOR& actual, const D3DVECTOR& expected, const char* what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

void ExpectColour(const float (&actual)[4], const float (&expected)[4], const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(actual[i], expected[i]) << what << " channel " << i;
}

void ExpectMaterial(const Material& actual, const Material& expected, const char* what) {
    // Adds the material's name to failures inside ExpectColour(), whose own message would say just
    // ambient or diffuse and the channel.
    SCOPED_TRACE(what);
    ExpectColour(actual.ambient, expected.ambient, "ambient");
    ExpectColour(actual.diffuse, expected.diffuse, "diffuse");
    ExpectColour(actual.emissive, expected.emissive, "emissive");
    ExpectColour(actual.specular, expected.specular, "specular");
    EXPECT_EQ(actual.shininess, expected.shininess);
}

TEST(SceneState, LightsStartAtTheCentreInTheirColours) {
    const SceneValues actual = SceneValues::Current();
    const SceneValues expected = Specified();
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        SCOPED_TRACE(i);
        const PointLight& a = actual.lights[i];
        const PointLight& e = expected.lights[i];
        ExpectVector(a.pos, e.pos, "pos");
        ExpectVector(a.velocity, e.velocity, "velocity");
        EXPECT_EQ(a.radius, e.radius);
        ExpectColour(a.ambient, e.ambient, "ambient");
        ExpectColour(a.diffuse, e.diffuse, "diffuse");
        ExpectColour(a.specular, e.specular, "specular");
    }
}

TEST(SceneState, MaterialsAmbientAndSwitchesStartAsBuiltIn) {
    const SceneValues actual = SceneValues::Current();
    const SceneValues expected = Specified();
    EXPECT_EQ(actual.numLights, expected.numLights);
    ExpectColour(actual.globalAmbient, expected.globalAmbient, "global ambient");
    ExpectMaterial(actual.wallMaterial, expected.wallMaterial, "wall material");
    ExpectMaterial(actual.floorCeilingMaterial, expected.floorCeilingMaterial, "floor and ceiling material");
    // Pairs a printable name with a pointer to member, so that one loop can read the same switch
    // from both records and name the one that differs.
    const std::pair<const char*, bool SceneValues::*> switches[] = {
        {"animateLights", &SceneValues::animateLights},
        {"renderLights", &SceneValues::renderLights},
        {"displayHelp", &SceneValues::displayHelp},
        {"enableMultiPassLighting", &SceneValues::enableMultiPassLighting},
        {"disableColorMapTextures", &SceneValues::disableColorMapTextures},
        {"enableVerticalSync", &SceneValues::enableVerticalSync},
        {"isFullScreen", &SceneValues::isFullScreen},
        {"hasFocus", &SceneValues::hasFocus},
        {"supportsShaderModel30", &SceneValues::supportsShaderModel30},
    };
    for (const auto& [name, member] : switches) EXPECT_EQ(actual.*member, expected.*member) << name;
}

// What the program tests put back between tests is what the process started with, whole.
TEST(SceneState, RestoringTheStartValuesUndoesEveryChange) {
    const SceneValues start = SceneStartValues();
    // These values differ from the specified start, such as 7 against 100 and 2 against 0; with
    // equal ones the checks below would pass even if Restore() did nothing.
    g_lights[3].radius = 7.0f;
    g_numLights = 2;
    g_wallMaterial.shininess = 5.0f;
    g_globalAmbient[0] = 0.5f;
    g_enableVerticalSync = true;
    start.Restore();
    const SceneValues now = SceneValues::Current();
    // Compared with the saved record and not with Specified(), so this test depends on restoring
    // alone, not on which start values are right.
    EXPECT_EQ(now.lights[3].radius, start.lights[3].radius);
    EXPECT_EQ(now.numLights, start.numLights);
    EXPECT_EQ(now.wallMaterial.shininess, start.wallMaterial.shininess);
    EXPECT_EQ(now.globalAmbient[0], start.globalAmbient[0]);
    EXPECT_EQ(now.enableVerticalSync, start.enableVerticalSync);
}

}  // namespace
