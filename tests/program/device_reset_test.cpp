// Reset and teardown against the fakes: the ten steps of a reset and where a failure stops
// them, and a Cleanup that releases each object once, at any stage and when repeated.
#include <gtest/gtest.h>

#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "program_fixture.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;

class DeviceResetTest : public ProgramTest {
protected:
    // Marks the trace first, so the returned list holds the calls of this one reset and not those
    // of start-up. The result of ResetDevice goes to lastResult_ because the return value is
    // already taken by the trace.
    std::vector<std::string> ResetTrace() {
        MarkTrace();
        lastResult_ = ResetDevice();
        return Trace();
    }
    bool lastResult_ = false;
};

// Four objects let go of their device resources, the device resets, and the same four restore
// theirs. Direct3D 9 refuses a Reset while default-pool resources are still held, so no
// OnLostDevice may move behind it. The way back starts with the font and is not a mirror image of
// the way down.
const std::vector<std::string> FULL_RESET_SM30{
    "sm20.OnLostDevice",  "sm30.OnLostDevice",   "ambient.OnLostDevice", "font.OnLostDevice",  "device.Reset",
    "font.OnResetDevice", "ambient.OnResetDevice", "sm20.OnResetDevice", "sm30.OnResetDevice"};

TEST_F(DeviceResetTest, ResetRunsItsStepsInOrderWithGParams) {
    StartUp();
    EXPECT_EQ(ResetTrace(), FULL_RESET_SM30);
    EXPECT_TRUE(lastResult_);
    // The reset must receive the very structure that creation used, so the check compares
    // addresses and not contents.
    EXPECT_EQ(FakeD3D().CallsOf("Reset").at(0).args[0], fakes::PointerArg(&g_params));
    Cleanup();
}

TEST_F(DeviceResetTest, ShaderModel20DeviceSkipsTheMissingEffect) {
    // The capabilities have to be set before StartUp, because the choice of effects is made there.
    FakeD3D().caps = fakes::FakeD3DState::ShaderModelCaps(2);
    StartUp();
    std::vector<std::string> expected = FULL_RESET_SM30;
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. It drops the two sm30 steps and leaves seven of the nine.
    std::erase_if(expected, [](const std::string& step) { return step.rfind("sm30.", 0) == 0; });
    EXPECT_EQ(ResetTrace(), expected);
    EXPECT_TRUE(lastResult_);
    Cleanup();
}

// Each round fails a different step. The trace must end with the failing call itself: a failure at
// index 4, device.Reset, gives five entries and no OnResetDevice. The second call must then run
// all nine steps from the beginning, so an object that was already told of the loss is told again.
TEST_F(DeviceResetTest, FirstFailingStepReturnsFalseAndTheNextCallStartsOver) {
    for (std::size_t failing = 0; failing < FULL_RESET_SM30.size(); ++failing) {
        const std::string& step = FULL_RESET_SM30[failing];
        SCOPED_TRACE(step);
        // The previous round's Cleanup released the effects, so each round needs new ones. SetUp
        // is called by hand because the test framework runs it once per test, not once per loop
        // round.
        ambient_ = MakeAmbientEffect();
        sm20_ = MakeBlinnPhongEffect(false);
        sm30_ = MakeBlinnPhongEffect(true);
        SetUp();
        StartUp();
        // Splits a step at its dot: "font.OnLostDevice" becomes the object "font" and the method
        // "OnLostDevice".
        const std::string object = step.substr(0, step.find('.'));
        const std::string method = step.substr(step.find('.') + 1);
        fakes::RecordingEffect* effect = object == "sm20"      ? sm20_.get()
                                         : object == "sm30"    ? sm30_.get()
                                         : object == "ambient" ? ambient_.get()
                                                               : nullptr;
        // Effects keep their own failure settings, while the font and the device take theirs from
        // the shared fake, where the object name tells them apart.
        if (effect != nullptr) {
            effect->Fail(method);
        } else {
            FakeD3D().Fail(method, D3DERR_DEVICELOST, object, 1);
        }
        EXPECT_EQ(ResetTrace(), std::vector<std::string>(FULL_RESET_SM30.begin(), FULL_RESET_SM30.begin() + failing + 1));
        EXPECT_FALSE(lastResult_);
        // An effect goes on failing until it is cleared, whereas the fake's failure was limited to
        // one call and has already run out.
        if (effect != nullptr) {
            effect->ClearFailures();
        }
        EXPECT_EQ(ResetTrace(), FULL_RESET_SM30);
        EXPECT_TRUE(lastResult_);
        Cleanup();
        EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
    }
}

TEST_F(DeviceResetTest, CleanupReleasesInOrderEachOnceAndNullsEveryPointer) {
    StartUp();
    MarkTrace();
    Cleanup();
    std::vector<std::string> releases;
    std::uint64_t firstRelease = 0;
    for (const fakes::D3DCall& call : FakeD3D().calls) {
        // Releases made before the mark belong to start-up and are skipped. A firstRelease of 0
        // means that none has been found yet.
        if (call.method == "Release" && call.sequence > traceStart_) {
            releases.push_back(call.object);
            firstRelease = firstRelease == 0 ? call.sequence : firstRelease;
        }
    }
    // Effects are not fakes of the device; their single release is checked by ReleaseProblems.
    EXPECT_EQ(releases, (std::vector<std::string>{"brick_color_map.jpg", "wood_color_map.jpg", "stone_color_map.jpg",
                                                  "vertex buffer", "vertex declaration", "sphere", "texture", "font",
                                                  "device", "d3d"}));
    // Effects and device objects draw their sequence numbers from one common count, so the two
    // logs can be compared: ambient, 2.0 and 3.0 effects go first, and then the objects listed
    // above.
    EXPECT_LT(ambient_->CallsOf("Release").at(0).sequence, sm20_->CallsOf("Release").at(0).sequence);
    EXPECT_LT(sm20_->CallsOf("Release").at(0).sequence, sm30_->CallsOf("Release").at(0).sequence);
    EXPECT_LT(sm30_->CallsOf("Release").at(0).sequence, firstRelease);
    EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
    // The array copies the globals after Cleanup has run, so it holds what Cleanup left in them.
    const void* pointers[] = {g_pAmbientEffect, g_pBlinnPhongEffectSM20, g_pBlinnPhongEffectSM30, g_pBrickTexture,
                              g_pWoodTexture,   g_pStoneTexture,         g_pRoomVertexBuffer,     g_pRoomVertexDecl,
                              g_pLightMesh,     g_pNullTexture,          g_pFont,                 g_pDevice,
                              g_pDirect3D};
    for (const void* pointer : pointers) {
        EXPECT_EQ(pointer, nullptr);
    }
    // With the pointers null, a second Cleanup must not make a single call on the fake.
    const auto callsBefore = FakeD3D().calls.size();
    Cleanup();
    EXPECT_EQ(FakeD3D().calls.size(), callsBefore);
    EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
}

TEST_F(DeviceResetTest, CleanupAfterAFailedDeviceCreationReleasesNothing) {
    FakeD3D().Fail("CreateDevice");
    EXPECT_FALSE(InitD3D());
    // InitD3D has already released the Direct3D object on its failure path. Marking after it means
    // the trace would show a second release made by Cleanup.
    MarkTrace();
    Cleanup();
    EXPECT_EQ(Trace(), std::vector<std::string>{});
    EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vellmora::test
