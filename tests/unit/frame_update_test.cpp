/*
 * Tests UpdateFrame through the globals it works on: the frame rate, the lights and the effect.
 * The frame-rate interval lives on from one test to the next, so tests call it through Frame,
 * which records that frames have been counted, and StartInterval ends whatever interval is still
 * open. The fixture puts the lights and the animation switch back after each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "recording_effect.h"
#include "render/content_objects.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

namespace {

using vellmora::fakes::RecordingEffect;

bool frameCounted = false;

class FrameUpdate : public testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedLights_, g_lights, sizeof(savedLights_));
        savedAnimate_ = g_animateLights;
        g_animateLights = false;
    }
    void TearDown() override {
        std::memcpy(g_lights, savedLights_, sizeof(savedLights_));
        g_animateLights = savedAnimate_;
        // A test may have pointed this at an effect on its own stack, which is gone by the time
        // TearDown runs.
        g_pBlinnPhongEffect = nullptr;
    }

    static void Frame(float elapsed) {
        frameCounted = true;
        UpdateFrame(elapsed);
    }

    // Ends the running interval, whatever earlier tests left in it.
    static void StartInterval() {
        // Two seconds pass the one-second limit whatever was accumulated before. The rate is then
        // set to -1, a value no count can give, so the test sees exactly when the next rate is
        // written.
        Frame(2.0f);
        g_framesPerSecond = -1;
    }

private:
    PointLight savedLights_[MAX_LIGHTS];
    bool savedAnimate_ = true;
};

TEST_F(FrameUpdate, FrameRateIsZeroUntilTheFirstIntervalEnds) {
    // The initial 0 can be seen only before any frame has been counted, so the test skips itself
    // when another ran first or when it is repeated.
    if (frameCounted) {
        GTEST_SKIP() << "frames were already counted in this process";
    }
    for (int i = 0; i < 4; ++i) {
        Frame(0.25f);
        EXPECT_EQ(g_framesPerSecond, 0);
    }
    // The first four frames add up to exactly 1.0, which does not yet pass the limit. The fifth
    // does, and the rate becomes 4 because the ending frame is not counted.
    Frame(0.25f);
    EXPECT_EQ(g_framesPerSecond, 4);
}

struct RateCase {
    const char* what;
    float elapsed;
    int frames;  // frames counted; the next frame ends the interval
};

TEST_F(FrameUpdate, FrameThatPassesOneSecondEndsTheIntervalUncounted) {
    const RateCase cases[] = {
        {"0.25 s: exactly 1.0 after 4 frames still counts", 0.25f, 4},
        {"0.5 s", 0.5f, 2},
        {"1/30 s passes 1.0 on the 30th frame", 1.0f / 30.0f, 29},
        {"1/60 s", 1.0f / 60.0f, 60},
        {"1/64 s", 1.0f / 64.0f, 64},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartInterval();
        // Two intervals in a row show that nothing carries over. At 0.25 s the rate stays -1 for
        // four frames and turns 4 on the fifth; the second interval again needs four frames and
        // one more. If the ending frame's time were kept, it would end one frame early.
        for (int interval = 0; interval < 2; ++interval) {
            for (int frame = 1; frame <= c.frames; ++frame) {
                Frame(c.elapsed);
                ASSERT_EQ(g_framesPerSecond, interval == 0 ? -1 : c.frames) << "frame " << frame;
            }
            Frame(c.elapsed);
            ASSERT_EQ(g_framesPerSecond, c.frames);
        }
    }
}

TEST_F(FrameUpdate, LightsMoveOnlyWhileAnimationIsOn) {
    g_lights[4].pos = {0, 0, 0};
    g_lights[4].velocity = {10, 20, -30};
    Frame(0.5f);
    EXPECT_EQ(g_lights[4].pos.x, 0.0f);
    g_animateLights = true;
    Frame(0.5f);
    // Half a second at velocity (10, 20, -30) moves the light by (5, 10, -15); the earlier frame
    // with animation off added nothing.
    EXPECT_EQ(g_lights[4].pos.x, 5.0f);
    EXPECT_EQ(g_lights[4].pos.y, 10.0f);
    EXPECT_EQ(g_lights[4].pos.z, -15.0f);
}

TEST_F(FrameUpdate, EffectIsUpdatedEveryFrameWithTheMovedLights) {
    RecordingEffect effect{vellmora::fakes::StructArrayNames("lights", 2, {"pos"})};
    g_pBlinnPhongEffect = &effect;
    const int savedCount = g_numLights;
    g_numLights = 1;
    g_lights[0].pos = {1, 1, 1};
    g_lights[0].velocity = {4, 0, 0};

    Frame(0.25f);  // animation off
    g_animateLights = true;
    Frame(0.25f);
    const auto matrices = effect.CallsOf("SetMatrix");
    EXPECT_EQ(matrices.size(), 6u);  // three per frame, in both frames
    const auto positions = effect.CallsOf("SetValue");
    std::vector<std::vector<float>> lightPositions;
    for (const auto& call : positions) {
        if (call.target == "lights[0].pos") {
            lightPositions.push_back(call.Floats());
        }
    }
    ASSERT_EQ(lightPositions.size(), 2u);
    EXPECT_EQ(lightPositions[0], (std::vector<float>{1, 1, 1}));
    // 1 + 4 * 0.25 = 2, so the effect received the position after the move of the same frame, not
    // the one before it.
    EXPECT_EQ(lightPositions[1], (std::vector<float>{2, 1, 1}));
    g_numLights = savedCount;
}

}  // namespace
