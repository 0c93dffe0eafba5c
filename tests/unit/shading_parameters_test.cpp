/*
 * Checks the exact sequence of calls that the per-frame shading update makes on the selected
 * effect, using recording fakes in place of real effects. The fixture points the program's global
 * effect pointers at two fakes and fills the scene globals with recognisable values. A test then
 * selects a fake, sets the light count, runs the update and reads back the recorded calls. Full
 * frames are compared with a list built independently from the same formulas, while the other
 * tests look at counts, failures, empty light sets and the camera step. Everything runs on shared
 * globals, so a selection must be made before the update.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_window.h"
#include "camera/orbit_camera.h"
#include "recording_effect.h"
#include "render/content_objects.h"
#include "render/shading_parameters.h"
#include "scene/scene_state.h"

namespace {

using vellmora::fakes::EffectCall;
using vellmora::fakes::RecordingEffect;
using vellmora::fakes::StructArrayNames;

// Builds the parameter names a fake effect knows: the five top-level ones, optionally the count,
// then five members for each light. Leaving out the count gives an effect on which a lookup of
// "numLights" fails.
std::vector<std::string> BlinnPhongParameters(int lights, bool withCount) {
    std::vector<std::string> names = {"worldMatrix", "worldInverseTransposeMatrix", "worldViewProjectionMatrix",
                                      "cameraPos", "globalAmbient"};
    if (withCount) {
        names.push_back("numLights");
    }
    const auto members = StructArrayNames("lights", lights, {"pos", "ambient", "diffuse", "specular", "radius"});
    names.insert(names.end(), members.begin(), members.end());
    return names;
}

// What one call of the frame's update must be: method, addressed parameter, whether it was
// addressed by name, the lookup's name or index, and the value handed over.
struct Expected {
    std::string method;
    std::string target;
    bool byName;
    std::string name;
    // For SetValue this holds the byte size instead: 12 for three floats, 16 for four, 4 for the
    // light count.
    UINT index;
    std::vector<float> floats;
};

std::vector<float> Floats(const float* values, int count) { return std::vector<float>(values, values + count); }

class ShadingParameters : public testing::Test {
protected:
    void SetUp() override {
        // The saving has to come before the loop below, which overwrites positions and radii; the
        // colours are left as they are.
        std::memcpy(savedLights_, g_lights, sizeof(savedLights_));
        savedCount_ = g_numLights;
        g_pBlinnPhongEffectSM30 = &sm30_;
        g_pBlinnPhongEffectSM20 = &sm20_;
        // Each light gets its own values, so data from the wrong light shows up: light 1 has pos
        // (1, 2.5, -3) and radius 51. Small halves and integers are exact in float, which lets the
        // tests compare with plain equality.
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            const float f = static_cast<float>(i);
            g_lights[i].pos = {f, 2 * f + 0.5f, -3 * f};
            g_lights[i].radius = 50 + f;
        }
        g_cameraPos = D3DXVECTOR3(1.5f, -2.5f, 3.5f);
        // Sixteen different elements make a transposed or partly copied matrix visible.
        g_viewProjMatrix = D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    }
    void TearDown() override {
        std::memcpy(g_lights, savedLights_, sizeof(savedLights_));
        g_numLights = savedCount_;
        // The fakes are members of the fixture and die with it, so no global may keep pointing at
        // them.
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM20 = g_pBlinnPhongEffectSM30 = nullptr;
    }

    // Lists the calls of one whole frame in order. The world matrix is expected to be the
    // identity, so the combined matrix must equal the view-projection matrix 1 to 16 from SetUp.
    static std::vector<Expected> ExpectedFrame(bool sm30, int lights) {
        const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<float> viewProj(16);
        for (int i = 0; i < 16; ++i) {
            viewProj[i] = static_cast<float>(i + 1);
        }
        std::vector<Expected> calls = {
            {"SetMatrix", "worldMatrix", true, "", 0, identity},
            {"SetMatrix", "worldInverseTransposeMatrix", true, "", 0, identity},
            {"SetMatrix", "worldViewProjectionMatrix", true, "", 0, viewProj},
            {"SetValue", "cameraPos", true, "", 12, {1.5f, -2.5f, 3.5f}},
            {"SetValue", "globalAmbient", true, "", 16, {0, 0, 0, 1}},
        };
        if (sm30) {
            // The count is handed over as a four-byte int but recorded values are compared as
            // floats, so its bits are copied unchanged. A numeric cast would give a different bit
            // pattern and never match.
            float asFloat;
            std::memcpy(&asFloat, &lights, 4);
            calls.push_back({"SetValue", "numLights", true, "", 4, {asFloat}});
        }
        const char* members[] = {"pos", "ambient", "diffuse", "specular", "radius"};
        for (int i = 0; i < lights; ++i) {
            const std::string element = "lights[" + std::to_string(i) + "]";
            calls.push_back({"GetParameterElement", "lights", true, "", static_cast<UINT>(i), {}});
            // All five member lookups come before the first value of that light is set; with the
            // element lookup and five setters this makes eleven calls.
            for (const char* member : members) {
                calls.push_back({"GetParameterByName", element, false, member, 0, {}});
            }
            const float f = static_cast<float>(i);
            const PointLight& light = g_lights[i];
            calls.push_back({"SetValue", element + ".pos", false, "", 12, {f, 2 * f + 0.5f, -3 * f}});
            calls.push_back({"SetValue", element + ".ambient", false, "", 16, Floats(light.ambient, 4)});
            calls.push_back({"SetValue", element + ".diffuse", false, "", 16, Floats(light.diffuse, 4)});
            calls.push_back({"SetValue", element + ".specular", false, "", 16, Floats(light.specular, 4)});
            calls.push_back({"SetFloat", element + ".radius", false, "", 0, {50 + f}});
        }
        return calls;
    }

    static void ExpectCalls(const RecordingEffect& effect, const std::vector<Expected>& expected) {
        const std::vector<EffectCall>& calls = effect.Calls();
        // Stops here on a length mismatch, because the loop indexes both vectors with the same i.
        // It ends only this helper, so the tests assert the count themselves first.
        ASSERT_EQ(calls.size(), expected.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "call " << i << " " << expected[i].method << " " << expected[i].target);
            EXPECT_EQ(calls[i].method, expected[i].method);
            EXPECT_EQ(calls[i].target, expected[i].target);
            EXPECT_EQ(calls[i].byName, expected[i].byName);
            EXPECT_EQ(calls[i].name, expected[i].name);
            EXPECT_EQ(calls[i].index, expected[i].index);
            EXPECT_EQ(calls[i].Floats(), expected[i].floats);
        }
    }

    RecordingEffect sm30_{BlinnPhongParameters(MAX_LIGHTS, true)};
    RecordingEffect sm20_{BlinnPhongParameters(SM20_NUM_LIGHTS, false)};

private:
    PointLight savedLights_[MAX_LIGHTS];
    int savedCount_ = 0;
};

// Five values, the light count with the 3.0 effect, and eleven calls per light: 94 with eight.
constexpr std::size_t CallsOfAFrame(bool sm30, int lights) { return 5 + (sm30 ? 1 : 0) + 11 * std::size_t(lights); }
// With eight lights 5 + 1 + 88 = 94; with two and no count 5 + 0 + 22 = 27.
static_assert(CallsOfAFrame(true, 8) == 94 && CallsOfAFrame(false, 2) == 27);

TEST_F(ShadingParameters, ShaderModel30FrameMakesItsCallsInOrder) {
    g_pBlinnPhongEffect = &sm30_;
    g_numLights = SM30_NUM_LIGHTS;
    UpdateShadingParameters();
    ASSERT_EQ(sm30_.Calls().size(), CallsOfAFrame(true, SM30_NUM_LIGHTS));
    ExpectCalls(sm30_, ExpectedFrame(true, SM30_NUM_LIGHTS));
    EXPECT_TRUE(sm20_.Calls().empty());
}

TEST_F(ShadingParameters, ShaderModel20FrameMakesTwentySevenCallsWithoutALightCount) {
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = SM20_NUM_LIGHTS;
    UpdateShadingParameters();
    ASSERT_EQ(sm20_.Calls().size(), CallsOfAFrame(false, SM20_NUM_LIGHTS));
    ExpectCalls(sm20_, ExpectedFrame(false, SM20_NUM_LIGHTS));
    EXPECT_TRUE(sm30_.Calls().empty());
}

TEST_F(ShadingParameters, HandlesAreLookedUpAgainEveryFrameWithCurrentValues) {
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = 2;
    UpdateShadingParameters();
    // Drops the first frame's calls, so the counts below belong to the second frame alone: two
    // elements and 2 * 5 members looked up afresh.
    sm20_.ClearCalls();
    for (PointLight& light : g_lights) {
        light.radius = 77;
    }
    UpdateShadingParameters();
    ASSERT_EQ(sm20_.Calls().size(), 27u);
    EXPECT_EQ(sm20_.CallsOf("GetParameterElement").size(), 2u);
    EXPECT_EQ(sm20_.CallsOf("GetParameterByName").size(), 10u);
    const auto radii = sm20_.CallsOf("SetFloat");
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_EQ(radii[0].Float(), 77.0f);
    EXPECT_EQ(radii[1].Float(), 77.0f);
}

TEST_F(ShadingParameters, FailuresAreIgnoredAndTheFrameGoesOn) {
    // An effect without "numLights" and whose light lookups fail: every call is still made.
    RecordingEffect broken{BlinnPhongParameters(MAX_LIGHTS, false)};
    broken.Fail("GetParameterElement");
    broken.Fail("SetMatrix", "worldMatrix");
    // The broken effect is both the 3.0 effect and the selected one, so a 3.0 frame is expected,
    // with the count as call 5 after the five top-level values.
    g_pBlinnPhongEffectSM30 = &broken;
    g_pBlinnPhongEffect = &broken;
    g_numLights = SM30_NUM_LIGHTS;
    UpdateShadingParameters();
    ASSERT_EQ(broken.Calls().size(), CallsOfAFrame(true, SM30_NUM_LIGHTS));
    EXPECT_TRUE(FAILED(broken.Calls()[5].result));  // numLights is missing
    for (const EffectCall& call : broken.CallsOf("SetValue")) {
        if (call.target.empty()) {
            EXPECT_EQ(call.handle, nullptr);  // the null handle of a failed lookup, passed on
        }
    }
    EXPECT_EQ(broken.CallsOf("SetMatrix").size(), 3u);
}

TEST_F(ShadingParameters, NoActiveLightsHandsOverOnlyTheTopLevelValues) {
    g_pBlinnPhongEffect = &sm30_;
    g_numLights = 0;
    UpdateShadingParameters();
    EXPECT_EQ(sm30_.Calls().size(), 6u);
    // A negative count must behave like zero: still the five values and the count itself, but no
    // light calls.
    g_numLights = -1;
    sm30_.ClearCalls();
    UpdateShadingParameters();
    EXPECT_EQ(sm30_.Calls().size(), 6u);
}

TEST_F(ShadingParameters, UpdateEffectRunsTheCameraFirst) {
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = 2;
    g_windowWidth = 640;
    g_windowHeight = 480;
    g_cameraTarget = D3DXVECTOR3(0, 0, 0);
    g_cameraOrientation = D3DXQUATERNION(0, 0, 0, 1);
    g_cameraDistance = 100;
    // SetUp left other values in the eye and matrix, so the checks below pass only if the camera
    // is recalculated before the parameters are handed over.
    UpdateEffect();
    // The eye and the matrix handed over are this frame's.
    const EffectCall& eye = sm20_.Calls()[3];
    ASSERT_EQ(eye.target, "cameraPos");
    EXPECT_EQ(eye.Floats(), (std::vector<float>{0, 0, -100}));
    const EffectCall& matrix = sm20_.Calls()[2];
    ASSERT_EQ(matrix.target, "worldViewProjectionMatrix");
    EXPECT_EQ(std::memcmp(matrix.data.data(), &g_viewProjMatrix, sizeof(D3DXMATRIX)), 0);
    // From an eye at z = -100 looking along +z, the origin lies at depth 100, which a perspective
    // projection puts into w. SetUp's matrix had 16 here.
    EXPECT_EQ(matrix.Matrix()._44, 100.0f);
    // TearDown does not restore the distance, so it is put back here for later tests.
    g_cameraDistance = CAMERA_DISTANCE_DEFAULT;
}

}  // namespace
