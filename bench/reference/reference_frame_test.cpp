// The reference renderer draws the program's frame: the same scene, read back from both, agrees
// pixel for pixel within a small tolerance, for a few scenes. This keeps the benchmark's
// comparison honest: the reference does the same work, not less.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <d3d9_gl_interop.h>
#include <d3d9_headless.h>

#include "device/device_globals.h"
#include "render/frame_rendering.h"
#include "render/shading_parameters.h"
#include "scene/scene_state.h"

#include "headless_program.h"
#include "program_scene.h"
#include "reference_renderer.h"

namespace vellmora::reference {
namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;

struct Scene {
    const char* name;
    D3DVECTOR positions[MAX_LIGHTS];
    float radius;
    bool drawLights;
};

// Each light near a surface, or all where the program starts them, or with a long reach.
const Scene SCENES[] = {
    {"spread",
     {{0, 0, 110}, {-90, 0, 60}, {90, 0, 60}, {0, 50, 60}, {0, -50, 60}, {-60, 30, 100}, {60, -30, 100}, {40, 40, 20}},
     LIGHT_RADIUS_DEFAULT,
     true},
    {"centred", {}, LIGHT_RADIUS_DEFAULT, true},
    {"wide reach without spheres",
     {{-100, 40, -100}, {100, -40, 100}, {0, 0, 0}, {50, 0, -50}, {-50, 0, 50}, {0, 60, 0}, {0, -60, 0}, {120, 0, 0}},
     LIGHT_RADIUS_MAX,
     false},
};

struct Difference {
    double meanAbsolute = 0;   // per channel, in 1/255 steps (mip filters round differently)
    double farFraction = 0;    // pixels with a channel off by more than 8 steps
    double meanLuminance = 0;  // of the program's picture
};

Difference Compare(const std::vector<DWORD>& program, const std::vector<DWORD>& reference) {
    Difference d;
    long far = 0;
    for (size_t i = 0; i < program.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int((program[i] >> shift) & 0xFF), b = int((reference[i] >> shift) & 0xFF);
            d.meanAbsolute += std::abs(a - b);
            worst = std::max(worst, std::abs(a - b));
        }
        far += worst > 8 ? 1 : 0;
        d.meanLuminance += 0.299 * ((program[i] >> 16) & 0xFF) + 0.587 * ((program[i] >> 8) & 0xFF) +
                           0.114 * (program[i] & 0xFF);
    }
    const double n = double(program.size());
    d.meanAbsolute /= 3 * n;
    d.farFraction = double(far) / n;
    d.meanLuminance /= n;
    return d;
}

class ReferenceFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* sourceDir = std::getenv("VELLMORA_SOURCE_DIR");
        ASSERT_NE(sourceDir, nullptr);
        ASSERT_EQ(test::StartHeadlessProgram(sourceDir, WIDTH, HEIGHT), "");
        std::string error;
        reference_ = ReferenceRenderer::Create(WIDTH, HEIGHT, sourceDir, ProgramFontHeight(), error);
        ASSERT_NE(reference_, nullptr) << error;
    }
    void TearDown() override {
        reference_.reset();
        test::StopHeadlessProgram();
        g_renderLights = true;
    }

    std::unique_ptr<ReferenceRenderer> reference_;
};

TEST_F(ReferenceFrameTest, DrawsTheProgramsFrameWithinASmallTolerance) {
    for (const Scene& scene : SCENES) {
        SCOPED_TRACE(scene.name);
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            g_lights[i].pos = scene.positions[i];
            g_lights[i].radius = scene.radius;
        }
        g_renderLights = scene.drawLights;

        d3d9::MakeDeviceCurrent(g_pDevice);
        UpdateEffect();
        RenderFrame();
        std::vector<DWORD> program;
        UINT width = 0, height = 0;
        ASSERT_TRUE(SUCCEEDED(d3d9::ReadBackBuffer(g_pDevice, program, width, height)));
        ASSERT_EQ(width, WIDTH);
        ASSERT_EQ(height, HEIGHT);

        char text[512];
        ComposeStatusText(text, sizeof text);
        reference_->Frame(ProgramFrameInput(text));
        std::vector<DWORD> reference;
        reference_->Read(reference);
        ASSERT_EQ(reference.size(), program.size());

        const Difference d = Compare(program, reference);
        EXPECT_GT(d.meanLuminance, 5.0) << "the program's frame is dark: nothing to compare";
        EXPECT_LT(d.meanAbsolute, 1.0);
        EXPECT_LT(d.farFraction, 0.002);
    }
}

}  // namespace
}  // namespace vellmora::reference
