// The device's frame statistics, and through them the claims of its state tracking: a state
// set to the value it has costs no GL call, a changed state costs exactly its own calls.
#include "d3d9_test_support.h"

#include "gl_state_cache.h"

#include <d3d9_frame_statistics.h>

#include <memory>

namespace vellmora::d3d9::test {
namespace {

// The device and the vertex positions both use this size, so the two must change together.
constexpr UINT kW = 32;
constexpr UINT kH = 32;

// Gives each test a device that has already drawn once with everything bound, and counters at
// zero. Whatever a test then reads from the statistics was caused by its own calls. The tests
// count calls and do not look at pixels, so no clear is needed here.
class D3d9FrameStatistics : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h_.device);
        device_ = h_.device.get();
        program_ = std::make_unique<TestProgram>(device_, TestProgram::Kind::VertexColor);
        declaration_ = MakeTestDeclaration(device_);
        const D3DCOLOR c = 0xFF00FF00u;
        buffer_ = MakeVertexBuffer(device_, {ScreenVertex(0, 0, 0.5f, kW, kH, c), ScreenVertex(kW, 0, 0.5f, kW, kH, c),
                                             ScreenVertex(0, kH, 0.5f, kW, kH, c)});
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.get()), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, buffer_.get(), 0, sizeof(TestVertex)), D3D_OK);
        program_->Use();
        // The first draw applies everything; what follows is measured against it.
        Draw();
        // Without this the calls of the first draw would be counted in every test.
        ResetFrameStatistics(device_);
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    void Draw() { ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK); }

    // Sets every render state and every sampler state of stage 0 to the value it has.
    void SetEverythingToWhatItIs()
    {
        static constexpr D3DRENDERSTATETYPE kStates[] = {
            D3DRS_ZENABLE,  D3DRS_FILLMODE, D3DRS_ZWRITEENABLE, D3DRS_SRCBLEND,          D3DRS_DESTBLEND,
            D3DRS_CULLMODE, D3DRS_ZFUNC,    D3DRS_ALPHABLENDENABLE, D3DRS_SCISSORTESTENABLE, D3DRS_COLORWRITEENABLE,
            D3DRS_BLENDOP};
        for (const D3DRENDERSTATETYPE state : kStates) {
            // The value is read from the device and written straight back, so the helper holds for
            // whatever state the device is in, not only for the defaults.
            DWORD value = 0;
            ASSERT_EQ(device_->GetRenderState(state, &value), D3D_OK);
            ASSERT_EQ(device_->SetRenderState(state, value), D3D_OK);
        }
        // These sampler states are numbered without gaps from 1 (ADDRESSU) to 10 (MAXANISOTROPY),
        // so counting reaches each of them.
        for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_MAXANISOTROPY; ++type) {
            const auto state = static_cast<D3DSAMPLERSTATETYPE>(type);
            DWORD value = 0;
            ASSERT_EQ(device_->GetSamplerState(0, state, &value), D3D_OK);
            ASSERT_EQ(device_->SetSamplerState(0, state, value), D3D_OK);
        }
        // The fixture never sets a texture on stage 0, so null is the value it already has. The
        // declaration and the stream are likewise the ones bound in SetUp.
        ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.get()), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, buffer_.get(), 0, sizeof(TestVertex)), D3D_OK);
    }

    // Declared first and so destroyed last: the program, the declaration and the buffer go before
    // the device that made them.
    HeadlessDevice h_{DeviceOptions{kW, kH}};
    IDirect3DDevice9* device_ = nullptr;
    std::unique_ptr<TestProgram> program_;
    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DVertexBuffer9> buffer_;
};

TEST_F(D3d9FrameStatistics, RedundantStatesIssueNoGLCall)
{
    SetEverythingToWhatItIs();
    Draw();
    const FrameStatistics s = GetFrameStatistics(device_);
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.renderStateGroupsFlushed, 0u) << "a render state set to its own value marked its group dirty";
    EXPECT_EQ(s.samplerStagesFlushed, 0u) << "a sampler state set to its own value marked its stage dirty";
    EXPECT_EQ(s.samplerParameterCalls, 0u);
    EXPECT_EQ(s.glStateCallsIssued, 0u) << "the GL state cache issued calls for state GL already holds";
    // A count above zero shows that the draw did go through the cache, so the zero calls issued
    // are calls saved and not a cache passed by.
    EXPECT_GT(s.glStateCallsSkipped, 0u) << "the draw asked the cache for its target and viewport";
    EXPECT_EQ(s.textureBinds, 0u);
    EXPECT_EQ(s.samplerBinds, 0u);
}

TEST_F(D3d9FrameStatistics, ADirtyGroupWhoseGLStateIsUnchangedIssuesNoGLCall)
{
    // The group is flushed, and the cache below it finds GL already holding the value.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    // Blending starts off, so the two calls change the value and change it back with no draw
    // between them. Each marks the group dirty, but the group is flushed once, at the draw, and GL
    // never sees the value in between.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    Draw();
    const FrameStatistics s = GetFrameStatistics(device_);
    EXPECT_EQ(s.renderStateGroupsFlushed, 1u);
    EXPECT_EQ(s.glStateCallsIssued, 0u) << "the GL state cache issued a call for state GL already holds";
}

// One row of the cost table: a single render state, a value other than its default, and the GL
// calls that the change may cost.
struct StateChange {
    const char* what;
    D3DRENDERSTATETYPE state;
    DWORD value;
    std::uint64_t glCalls;  // what the change needs of GL, nothing more
    // GoogleTest finds this function through the argument's type and prints the description
    // instead of raw bytes when a case fails.
    friend void PrintTo(const StateChange& c, std::ostream* out) { *out << c.what; }
};

// Each row runs with its own device and warm-up draw from the fixture, so the rows cannot affect
// one another.
class D3d9StateChangeCost : public D3d9FrameStatistics, public testing::WithParamInterface<StateChange> {};

TEST_P(D3d9StateChangeCost, AChangedStateIssuesOnlyItsOwnGLCalls)
{
    const StateChange& c = GetParam();
    // Kept so that the second half can undo the change without knowing the default.
    DWORD before = 0;
    ASSERT_EQ(device_->GetRenderState(c.state, &before), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(c.state, c.value), D3D_OK);
    Draw();
    FrameStatistics s = GetFrameStatistics(device_);
    EXPECT_EQ(s.renderStateGroupsFlushed, 1u) << c.what;
    EXPECT_EQ(s.glStateCallsIssued, c.glCalls) << c.what;

    // And back: the same calls again, then nothing while it stays.
    ResetFrameStatistics(device_);
    ASSERT_EQ(device_->SetRenderState(c.state, before), D3D_OK);
    // The first draw pays for the change and the second must add nothing. The group and call
    // counts therefore match a single flush although two draws are counted.
    Draw();
    Draw();
    s = GetFrameStatistics(device_);
    EXPECT_EQ(s.renderStateGroupsFlushed, 1u) << c.what;
    EXPECT_EQ(s.glStateCallsIssued, c.glCalls) << c.what;
    EXPECT_EQ(s.drawCalls, 2u);
}

// Each value must differ from the device's default, or the set would be redundant and cost
// nothing. The factor and operation rows expect a call although blending is off, so such changes
// are not put off until blending is enabled. The two cull rows take different routes: one switches
// the culled side, the other turns culling off. The mask 0x7 drops only alpha from the default
// 0xF.
INSTANTIATE_TEST_SUITE_P(
    States, D3d9StateChangeCost,
    testing::Values(StateChange{"blending on: glEnable", D3DRS_ALPHABLENDENABLE, TRUE, 1},
                    StateChange{"source factor: glBlendFunc", D3DRS_SRCBLEND, D3DBLEND_SRCALPHA, 1},
                    StateChange{"blend operation: glBlendEquation", D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT, 1},
                    StateChange{"depth function: glDepthFunc", D3DRS_ZFUNC, D3DCMP_GREATER, 1},
                    StateChange{"depth writes: glDepthMask", D3DRS_ZWRITEENABLE, FALSE, 1},
                    StateChange{"cull the other side: glCullFace", D3DRS_CULLMODE, D3DCULL_CW, 1},
                    StateChange{"no culling: glDisable", D3DRS_CULLMODE, D3DCULL_NONE, 1},
                    StateChange{"wireframe: glPolygonMode", D3DRS_FILLMODE, D3DFILL_WIREFRAME, 1},
                    StateChange{"colour writes: glColorMask", D3DRS_COLORWRITEENABLE, 0x7u, 1}));

TEST_F(D3d9FrameStatistics, AChangedSamplerStateSetsOnlyThatParameter)
{
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    Draw();
    Draw();
    const FrameStatistics s = GetFrameStatistics(device_);
    // One parameter changes on each of two stages, away from the defaults POINT and WRAP. That
    // makes two stages and two parameter calls, and the second draw adds to neither.
    EXPECT_EQ(s.samplerStagesFlushed, 2u);
    EXPECT_EQ(s.samplerParameterCalls, 2u);
    EXPECT_EQ(s.glStateCallsIssued, 0u) << "sampler parameters need no binding call";
}

TEST_F(D3d9FrameStatistics, TexturesAreBoundOncePerChange)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Ref<IDirect3DTexture9> owned(texture);
    Draw();  // creation bound the texture on unit 0; this draw puts stage 0's back
    ResetFrameStatistics(device_);
    // Stage 2 differs from the unit used last, so the bind needs a unit switch first, which makes
    // two GL calls. Setting the same texture again before the second draw must add none.
    ASSERT_EQ(device_->SetTexture(2, texture), D3D_OK);
    Draw();
    ASSERT_EQ(device_->SetTexture(2, texture), D3D_OK);
    Draw();
    const FrameStatistics s = GetFrameStatistics(device_);
    EXPECT_EQ(s.textureBinds, 1u);
    EXPECT_EQ(s.glStateCallsIssued, 2u) << "glActiveTexture and glBindTexture";
}

TEST_F(D3d9FrameStatistics, CountsDrawsClearsPresentsAndInvalidations)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Draw();
    // The fixture binds no index buffer, so the draw is refused, and a refused draw must not raise
    // the draw count.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);  // no indices
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    InvalidateGLStateCache(device_);
    const FrameStatistics s = GetFrameStatistics(device_);
    EXPECT_EQ(s.drawCalls, 1u) << "a refused draw is no draw";
    EXPECT_EQ(s.clears, 1u);
    EXPECT_EQ(s.presents, 1u);
    EXPECT_EQ(s.stateCacheInvalidations, 1u);

    ResetFrameStatistics(device_);
    // A reset must bring every counter that the comparison covers back to its initial value, not
    // only those checked above.
    EXPECT_EQ(GetFrameStatistics(device_), FrameStatistics{});
    EXPECT_EQ(FrameStatisticsOf(nullptr), nullptr);
}

TEST_F(D3d9FrameStatistics, AfterInvalidationTheNextDrawReappliesAndTheOneAfterIssuesNothing)
{
    // The cache no longer relies on what it knew of GL, so the next draw has to issue calls again
    // although no Direct3D state has changed.
    InvalidateGLStateCache(device_);
    Draw();
    const FrameStatistics reapplied = GetFrameStatistics(device_);
    EXPECT_GT(reapplied.glStateCallsIssued, 0u);
    // The samplers are bound again for all stages, not just those in use.
    EXPECT_EQ(reapplied.samplerBinds, kMaxTextureStages);
    ResetFrameStatistics(device_);
    Draw();
    // The draw before has filled the cache again, so an invalidation costs one draw and not every
    // draw after it.
    EXPECT_EQ(GetFrameStatistics(device_).glStateCallsIssued, 0u);
}

}  // namespace
}  // namespace vellmora::d3d9::test
