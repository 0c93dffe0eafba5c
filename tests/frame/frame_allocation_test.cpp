// A steady frame of the whole program (frame update, effect parameters, the room, the spheres,
// the text, Present) allocates nothing from C++ once each configuration has been drawn before:
// every operator new made by our code is counted, on every thread. The GL driver's are not
// ours: the counter tells them apart (a driver built on Vulkan compiles with LLVM, in C++) and
// the test only reports them; Mesa's C allocations the reference benchmark compares.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "headless_program.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

namespace {

constexpr UINT WIDTH = 320;
constexpr UINT HEIGHT = 180;
constexpr float FRAME_STEP = 1.0f / 60.0f;

struct Configuration {
    const char* name;
    bool shaderModel30;
    bool multiPass;
    bool colorMaps;
    bool help;
    bool lights;
};

const Configuration CONFIGURATIONS[] = {
    {"shader model 3.0", true, false, true, false, true},
    {"shader model 2.0, single pass", false, false, true, false, true},
    {"shader model 2.0, multi-pass", false, true, true, false, true},
    {"colour maps off", true, false, false, false, true},
    {"help text, no spheres", true, false, true, true, false},
};

class FrameAllocations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vellmora::test::StartHeadlessProgram(std::getenv("VELLMORA_SOURCE_DIR"), WIDTH, HEIGHT), "");
    }
    void TearDown() override {
        vellmora::test::StopHeadlessProgram();
        g_enableMultiPassLighting = false;
        g_disableColorMapTextures = false;
        g_displayHelp = false;
        g_renderLights = true;
    }
};

void Select(const Configuration& c) {
    g_pBlinnPhongEffect = c.shaderModel30 ? g_pBlinnPhongEffectSM30 : g_pBlinnPhongEffectSM20;
    g_numLights = c.shaderModel30 ? SM30_NUM_LIGHTS : SM20_NUM_LIGHTS;
    g_enableMultiPassLighting = c.multiPass;
    g_disableColorMapTextures = !c.colorMaps;
    g_displayHelp = c.help;
    g_renderLights = c.lights;
}

void Frame() {
    UpdateFrame(FRAME_STEP);
    RenderFrame();
}

TEST_F(FrameAllocations, SteadyFramesAllocateNothing) {
    ASSERT_NE(g_pBlinnPhongEffectSM30, nullptr);
    for (const Configuration& c : CONFIGURATIONS) {
        SCOPED_TRACE(c.name);
        Select(c);
        // The first frames of a configuration may grow buffers and let the driver compile.
        for (int i = 0; i < 3; ++i) Frame();
        long allocations = 0;
        {
            const vellmora::test::AllocationCounter counter;
            for (int i = 0; i < 20; ++i) Frame();
            allocations = counter.Count();
            std::printf("%s, 20 frames: %ld allocations by our code, %ld by the GL driver's libraries\n", c.name,
                        allocations, counter.LibraryCount());
        }
        EXPECT_EQ(allocations, 0);
    }
}

}  // namespace
