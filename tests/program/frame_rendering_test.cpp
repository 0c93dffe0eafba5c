// Frame rendering against the fakes: the whole call sequence of a frame for each combination
// of effect, technique, colour maps and spheres, the values handed over, and every failure row.
#include <gtest/gtest.h>

#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "counting_effect.h"
#include "program_fixture.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "scene/scene_state.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;

// Renders frames through RenderFrame and compares the recorded calls with sequences built here
// from the same settings. SetUp starts the program, Select writes the render globals, MarkTrace
// marks where the compared stretch begins and Trace returns what followed. ExpectedFrame assembles
// the full sequence from Passes and Material. The later tests make a chosen call fail and check
// how much of the frame drops out. TearDown cleans up through the globals, so a test that puts its
// own effect wrapper there must restore the real effect before it ends.
struct FrameCase {
    const char* name;
    bool shaderModel30;
    bool multiPass;
    bool colorMaps;
    bool spheres;
};

class FrameRenderingTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartUp();
    }
    void TearDown() override {
        // Cleanup has to come first: the release check expects nothing to be left, not even the
        // device.
        Cleanup();
        EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
        ProgramTest::TearDown();
    }
    // The effect and the light count change together, because ExpectedFrame derives both from the
    // one shaderModel30 flag. The texture setting is stored inverted in its global. All five
    // settings are written, so nothing carries over from the previous case.
    void Select(const FrameCase& c) {
        g_pBlinnPhongEffect = c.shaderModel30 ? g_pBlinnPhongEffectSM30 : g_pBlinnPhongEffectSM20;
        g_numLights = c.shaderModel30 ? SM30_NUM_LIGHTS : SM20_NUM_LIGHTS;
        g_enableMultiPassLighting = c.multiPass;
        g_disableColorMapTextures = !c.colorMaps;
        g_renderLights = c.spheres;
    }
};

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Builds the calls of one draw range. With effect "sm30", one pass and "device.DrawPrimitive 0 8"
// it gives sm30.Begin, sm30.BeginPass 0, device.DrawPrimitive 0 8, sm30.EndPass, sm30.End.
std::vector<std::string> Passes(const std::string& effect, UINT passes, const std::string& draw) {
    std::vector<std::string> calls{effect + ".Begin"};
    for (UINT pass = 0; pass < passes; ++pass) {
        Append(calls, {effect + ".BeginPass " + std::to_string(pass), draw, effect + ".EndPass"});
    }
    calls.push_back(effect + ".End");
    return calls;
}

// Five calls per material in a fixed order; the value checks further down index into it, with
// specular as the fourth SetValue.
std::vector<std::string> Material(const std::string& effect) {
    return {effect + ".SetValue material.ambient", effect + ".SetValue material.diffuse",
            effect + ".SetValue material.emissive", effect + ".SetValue material.specular",
            effect + ".SetFloat material.shininess"};
}

// The frame as the rendering rules describe it.
std::vector<std::string> ExpectedFrame(const FrameCase& c) {
    const std::string room = c.shaderModel30 ? "sm30" : "sm20";
    // Shader model 3.0 is tested first, so the multi-pass setting has an effect on the 2.0 path
    // alone; the pass count below follows the same rule.
    const std::string technique = c.shaderModel30 ? "PerPixelPointLighting"
                                  : c.multiPass   ? "PerPixelPointLightingMultiPass"
                                                  : "PerPixelPointLightingSinglePass";
    const UINT passes = !c.shaderModel30 && c.multiPass ? MULTI_PASS_PASSES : 1;
    // Gives an empty list when colour maps are off, so appending it adds no call.
    const auto colorMap = [&](const char* texture) {
        return c.colorMaps ? std::vector<std::string>{room + ".SetTexture colorMapTexture=" + texture}
                           : std::vector<std::string>{};
    };

    std::vector<std::string> frame{"device.Clear", "device.BeginScene", room + ".GetTechniqueByName " + technique,
                                   room + ".SetTechnique " + technique, "device.SetVertexDeclaration vertex declaration",
                                   "device.SetStreamSource vertex buffer"};
    // With colour maps off one plain texture, logged without a file name, is set once up front and
    // serves the three ranges.
    if (!c.colorMaps) {
        frame.push_back(room + ".SetTexture colorMapTexture=texture");
    }
    Append(frame, Material(room));
    Append(frame, colorMap("brick_color_map.jpg"));
    // Eight triangles from vertex 0 use vertices 0 to 23; the next two ranges take six vertices
    // each, from 24 and from 30, which accounts for the 36 in the buffer.
    Append(frame, Passes(room, passes, "device.DrawPrimitive 0 8"));
    Append(frame, Material(room));
    Append(frame, colorMap("wood_color_map.jpg"));
    Append(frame, Passes(room, passes, "device.DrawPrimitive 24 2"));
    // No material calls here: the floor shares the one set for the ceiling just before.
    Append(frame, colorMap("stone_color_map.jpg"));
    Append(frame, Passes(room, passes, "device.DrawPrimitive 30 2"));
    if (c.spheres) {
        // The technique and the values are set anew for each sphere, followed by a single pass.
        for (int i = 0; i < (c.shaderModel30 ? SM30_NUM_LIGHTS : SM20_NUM_LIGHTS); ++i) {
            Append(frame, {"ambient.GetTechniqueByName AmbientLighting", "ambient.SetTechnique AmbientLighting",
                           "ambient.SetMatrix worldViewProjectionMatrix", "ambient.SetFloat ambientIntensity",
                           "ambient.SetValue ambientColor"});
            Append(frame, Passes("ambient", 1, "sphere.DrawSubset 0"));
        }
    }
    // The text is drawn last, over the room and the spheres, but still inside the scene.
    Append(frame, {"font.DrawTextA", "device.EndScene", "device.Present"});
    return frame;
}

TEST_F(FrameRenderingTest, FrameCallSequenceForEachEffectTechniqueTextureAndSphereSetting) {
    // The first two rows must yield identical frames, which is how ignoring multi-pass on 3.0 is
    // shown.
    const FrameCase cases[] = {
        {"3.0, textures, spheres", true, false, true, true},
        {"3.0 ignores multi-pass", true, true, true, true},
        {"2.0 single pass", false, false, true, true},
        {"2.0 multi-pass", false, true, true, true},
        {"textures off", true, false, false, true},
        {"2.0 multi-pass, textures off", false, true, false, true},
        {"spheres off", true, false, true, false},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c);
        MarkTrace();
        RenderFrame();
        EXPECT_EQ(Trace(), ExpectedFrame(c));
    }
}

TEST_F(FrameRenderingTest, ClearsPresentsAndHandsOverMaterialsAndSphereValues) {
    // Three different values with mixed signs expose a swapped or negated axis in the sphere's
    // matrix.
    g_lights[3].pos = {10.0f, -20.0f, 30.0f};
    D3DXMatrixPerspectiveFovLH(&g_viewProjMatrix, 0.8f, 1.5f, 0.1f, 100.0f);
    // Emptying the effects' logs lets the indices below count from the start of this frame.
    sm30_->ClearCalls();
    ambient_->ClearCalls();
    MarkTrace();
    RenderFrame();

    const auto clear = FakeD3D().CallsOf("Clear").at(0);
    // No rectangles, so the whole target is cleared: colour 0, stencil 0 and, in floats, depth 1,
    // the far end of the range.
    const std::vector<std::intptr_t> clearArgs{0, 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 0};
    EXPECT_EQ(clear.args, clearArgs);
    EXPECT_EQ(clear.floats.at(0), 1.0f);
    EXPECT_EQ(FakeD3D().CallsOf("Present").at(0).args, (std::vector<std::intptr_t>{0, 0, 0, 0}));
    const auto stream = FakeD3D().CallsOf("SetStreamSource").at(0);
    // Stream 0 from offset 0 with a stride of 32 bytes per vertex.
    EXPECT_EQ(stream.args[0], 0);
    EXPECT_EQ(stream.args[2], 0);
    EXPECT_EQ(stream.args[3], 32);
    for (const auto& draw : FakeD3D().CallsOf("DrawPrimitive")) {
        EXPECT_EQ(draw.args[0], D3DPT_TRIANGLELIST);
    }

    // Walls first, then ceiling and floor; each value as the material record holds it.
    const auto values = sm30_->CallsOf("SetValue");
    // Two materials with four SetValue calls each, so index 3 is the walls' specular colour and
    // index 7 that of the ceiling and floor.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[3].Floats(), std::vector<float>(std::begin(g_wallMaterial.specular), std::end(g_wallMaterial.specular)));
    EXPECT_EQ(values[7].Floats(),
              std::vector<float>(std::begin(g_floorCeilingMaterial.specular), std::end(g_floorCeilingMaterial.specular)));
    const auto shininess = sm30_->CallsOf("SetFloat");
    EXPECT_EQ(shininess.at(0).Float(), 0.0f);
    EXPECT_EQ(shininess.at(1).Float(), 32.0f);
    for (const auto& begin : sm30_->CallsOf("Begin")) {
        EXPECT_EQ(begin.flags, 0u);
    }

    const auto matrices = ambient_->CallsOf("SetMatrix");
    const auto colors = ambient_->CallsOf("SetValue");
    const auto intensities = ambient_->CallsOf("SetFloat");
    // Stops the test before matrices[3] or the loop below could index past the end.
    ASSERT_EQ(matrices.size(), std::size_t(SM30_NUM_LIGHTS));
    D3DXMATRIX translation, expected;
    D3DXMatrixTranslation(&translation, 10.0f, -20.0f, 30.0f);
    // Direct3D multiplies row vectors from the left, so the translation must come before the
    // view-projection matrix.
    D3DXMatrixMultiply(&expected, &translation, &g_viewProjMatrix);
    const D3DXMATRIX actual = matrices[3].Matrix();
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_FLOAT_EQ(actual.m[r][col], expected.m[r][col]);
        }
    }
    // Sphere i takes its colour from light i; the 16 is the size of four floats in bytes.
    for (int i = 0; i < SM30_NUM_LIGHTS; ++i) {
        EXPECT_EQ(colors[i].Floats(), std::vector<float>(std::begin(g_lights[i].ambient), std::end(g_lights[i].ambient)));
        EXPECT_EQ(colors[i].index, 16u);
        EXPECT_EQ(intensities[i].Float(), 1.0f);
    }
}

TEST_F(FrameRenderingTest, LostDeviceSkipsTheWholeFrame) {
    // A failed BeginScene must not be followed by EndScene or Present, so the trace ends at the
    // failing call itself.
    FakeD3D().Fail("BeginScene", D3DERR_DEVICELOST);
    MarkTrace();
    RenderFrame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"device.Clear", "device.BeginScene"}));
}

TEST_F(FrameRenderingTest, FailedRoomTechniqueLeavesOutTheRoomOnly) {
    sm30_->Fail("SetTechnique");
    MarkTrace();
    RenderFrame();
    // The expectation starts as a complete frame and has the room cut out, so the spheres, the
    // text and Present are still required.
    std::vector<std::string> expected = ExpectedFrame({"", true, false, true, true});
    // Everything after SetTechnique up to the first sphere is missing.
    const auto roomStart = std::find(expected.begin(), expected.end(), "sm30.SetTechnique PerPixelPointLighting") + 1;
    const auto spheres = std::find(expected.begin(), expected.end(), "ambient.GetTechniqueByName AmbientLighting");
    // The range starts one past SetTechnique, which stays because a failing call is still logged,
    // and stops short of the first sphere call.
    expected.erase(roomStart, spheres);
    EXPECT_EQ(Trace(), expected);
}

TEST_F(FrameRenderingTest, FailedBeginDropsOneRangeAndTheFloorKeepsTheCeilingMaterial) {
    // The wrapper passes calls on to sm20_ and can fail a chosen occurrence, whereas a failure set
    // on the fake itself would not single out one range.
    fakes::CountingEffect counting(*sm20_);
    g_pBlinnPhongEffect = &counting;
    g_pBlinnPhongEffectSM20 = &counting;
    g_numLights = 2;
    g_renderLights = false;
    // Begin runs once per range: 1 for the walls, 2 for the ceiling, 3 for the floor.
    counting.FailOccurrence("Begin", 2);  // the ceiling
    MarkTrace();
    RenderFrame();
    const std::vector<std::string> draws = [&] {
        std::vector<std::string> d;
        for (const std::string& call : Trace()) {
            if (call.rfind("device.DrawPrimitive", 0) == 0) d.push_back(call);
        }
        return d;
    }();
    EXPECT_EQ(draws, (std::vector<std::string>{"device.DrawPrimitive 0 8", "device.DrawPrimitive 30 2"}));
    // Three ranges but two End calls: a failed Begin is not paired with End.
    EXPECT_EQ(sm20_->CallsOf("End").size(), 2u);
    // The floor's values: the ceiling-and-floor material set before the failed Begin.
    EXPECT_EQ(sm20_->ValueOf("material.specular"),
              std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(g_floorCeilingMaterial.specular),
                                         reinterpret_cast<const unsigned char*>(g_floorCeilingMaterial.specular) + 16));
    // The wrapper is a local that disappears with the test, while Cleanup in TearDown still works
    // through this global.
    g_pBlinnPhongEffectSM20 = sm20_.get();
}

TEST_F(FrameRenderingTest, FailedBeginPassSkipsThatPassOnlyAndEndStillFollows) {
    fakes::CountingEffect counting(*sm20_);
    g_pBlinnPhongEffect = &counting;
    g_pBlinnPhongEffectSM20 = &counting;
    g_numLights = 2;
    g_renderLights = false;
    g_enableMultiPassLighting = true;
    // Occurrences count across the frame, and the walls are drawn first, so number 1 is their pass
    // 0.
    counting.FailOccurrence("BeginPass", 1);  // the walls' first pass
    MarkTrace();
    RenderFrame();
    std::vector<std::string> walls;
    for (const std::string& call : Trace()) {
        // The first End closes the walls, so stopping here keeps the ceiling and floor out of the
        // list.
        if (call == "sm20.End") break;
        if (call.find("BeginPass") != std::string::npos || call.find("EndPass") != std::string::npos ||
            call.rfind("device.Draw", 0) == 0) {
            walls.push_back(call);
        }
    }
    // Pass 0 has neither a draw nor an EndPass after its failed BeginPass, and pass 1 runs as
    // normal.
    EXPECT_EQ(walls, (std::vector<std::string>{"sm20.BeginPass 0", "sm20.BeginPass 1", "device.DrawPrimitive 0 8",
                                               "sm20.EndPass"}));
    // Walls, ceiling and floor: every pass draws but the one that failed.
    EXPECT_EQ(FakeD3D().CallsOf("DrawPrimitive").size(), 3u * MULTI_PASS_PASSES - 1u);
    EXPECT_EQ(sm20_->CallsOf("End").size(), 3u);
    g_pBlinnPhongEffectSM20 = sm20_.get();
}

TEST_F(FrameRenderingTest, FailedSphereTechniqueOrBeginDropsThatSphereOnly) {
    for (const char* method : {"SetTechnique", "Begin"}) {
        SCOPED_TRACE(method);
        fakes::CountingEffect counting(*ambient_);
        g_pAmbientEffect = &counting;
        // The third occurrence belongs to the third sphere, since each one sets the technique and
        // begins the effect once.
        counting.FailOccurrence(method, 3);
        // The log grows across both rounds, so the draws of this frame are counted as a
        // difference.
        const auto before = FakeD3D().CallsOf("DrawSubset").size();
        RenderFrame();
        EXPECT_EQ(FakeD3D().CallsOf("DrawSubset").size() - before, std::size_t(SM30_NUM_LIGHTS - 1));
        // Equal counts show that the frame with the dropped sphere was still presented.
        EXPECT_EQ(FakeD3D().CallsOf("Present").size(), FakeD3D().CallsOf("BeginScene").size());
        // The wrapper is destroyed at the end of this round, so the global must point to the real
        // effect again before then.
        g_pAmbientEffect = ambient_.get();
    }
}

}  // namespace
}  // namespace vellmora::test
