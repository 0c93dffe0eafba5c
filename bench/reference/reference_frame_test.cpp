// The reference renderer draws the program's frame: the same scene, read back from both, agrees
// pixel for pixel within a small tolerance, for a few scenes. This keeps the benchmark's
// comparison honest: the reference does the same work, not less.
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
#include "picture_difference.h"
#include "program_scene.h"
#include "reference_renderer.h"

namespace vellmora::reference {
namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;

// Entries of positions left out of an initialiser are zero, so the empty braces of "centred" put
// every light at the origin.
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

class ReferenceFrameTest : public ::testing::Test {
protected:
    // The steps build on one another, and a fatal assertion or a skip returns from here at once.
    // GoogleTest then leaves out the test body but still runs TearDown, which copes with a null
    // reference_.
    void SetUp() override {
        const char* sourceDir = std::getenv("VELLMORA_SOURCE_DIR");
        ASSERT_NE(sourceDir, nullptr);
        ASSERT_EQ(test::StartHeadlessProgram(sourceDir, WIDTH, HEIGHT), "");
        std::string error;
        reference_ = ReferenceRenderer::Create(WIDTH, HEIGHT, sourceDir, ProgramFontHeight(), error);
        // Comparing std::string with the constant compares the text. Just this one reason skips
        // the test; a missing font or colour map, for instance, carries another message and fails
        // below.
        if (reference_ == nullptr && error == ReferenceRenderer::kNoContext) {
            GTEST_SKIP() << "the reference renderer needs OpenGL 4.5 core, which this driver does not offer";
        }
        ASSERT_NE(reference_, nullptr) << error;
    }
    void TearDown() override {
        reference_.reset();
        test::StopHeadlessProgram();
        // The last scene turns the spheres off in a global, so it is put back for whatever runs
        // next in this process.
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

        // Create and the previous pass leave the reference's own context current on this thread,
        // so the device's has to come back before the program draws.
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
        // FrameInput holds the text as a bare pointer, so the buffer must stay in scope until
        // Frame returns.
        reference_->Frame(ProgramFrameInput(text));
        std::vector<DWORD> reference;
        reference_->Read(reference);
        ASSERT_EQ(reference.size(), program.size());

        const test::PictureDifference d = test::ComparePictures(program, reference);
        // Two black pictures would agree perfectly, so the comparison counts only when the
        // program's frame has some light in it.
        EXPECT_GT(d.meanLuminance, 5.0) << "the program's frame is dark: nothing to compare";
        EXPECT_LT(d.meanAbsolute, 1.0);
        EXPECT_LT(d.farFraction, 0.002);
    }
}

}  // namespace
}  // namespace vellmora::reference
