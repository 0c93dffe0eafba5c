// Device creation against the fakes: the multisample candidates and their quality-level rule,
// the presentation parameters, the software fallback and the capability reading.
#include <tuple>

#include <gtest/gtest.h>

#include "app/application.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "program_fixture.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;

// The two formats key the fake's multisample table, so a test can make the back-buffer check pass
// while the depth-stencil check for the same sample type fails.
constexpr D3DFORMAT BACK = D3DFMT_X8R8G8B8;
constexpr D3DFORMAT DEPTH = D3DFMT_D24S8;

class DeviceCreationTest : public ProgramTest {};

// One row sets up the fake's multisample support and names what ChooseBestMSAAMode must report
// through its two output arguments and g_msaaSamples.
struct MsaaCase {
    const char* name;
    // (type, back-buffer levels, depth-stencil levels); a negative count: not available.
    std::vector<std::tuple<D3DMULTISAMPLE_TYPE, int, int>> support;
    D3DMULTISAMPLE_TYPE expectedType;
    DWORD expectedQuality;
    DWORD expectedSamples;
};

// The chosen quality is the level count minus one, so 4 levels give quality 3. A count of zero
// stays at quality 0 instead of wrapping below zero. Counts of 3 and 1 disagree, so eight samples
// are passed over for four. With no usable candidate the result is D3DMULTISAMPLE_NONE, quality 0
// and a sample count of 1, and the non-maskable type does not count as a candidate.
TEST_F(DeviceCreationTest, ChoosesLargestSampleCountWhoseQualityLevelsAgree) {
    const MsaaCase cases[] = {
        {"sixteen samples pass", {{D3DMULTISAMPLE_16_SAMPLES, 4, 4}, {D3DMULTISAMPLE_8_SAMPLES, 2, 2}},
         D3DMULTISAMPLE_16_SAMPLES, 3, 16},
        {"unequal levels skip to the next", {{D3DMULTISAMPLE_8_SAMPLES, 3, 1}, {D3DMULTISAMPLE_4_SAMPLES, 2, 2}},
         D3DMULTISAMPLE_4_SAMPLES, 1, 4},
        {"zero levels accepted with quality 0", {{D3DMULTISAMPLE_6_SAMPLES, 0, 0}}, D3DMULTISAMPLE_6_SAMPLES, 0, 6},
        {"depth check fails", {{D3DMULTISAMPLE_8_SAMPLES, 1, -1}, {D3DMULTISAMPLE_2_SAMPLES, 1, 1}},
         D3DMULTISAMPLE_2_SAMPLES, 0, 2},
        {"nothing supported", {}, D3DMULTISAMPLE_NONE, 0, 1},
        {"only non-maskable", {{D3DMULTISAMPLE_NONMASKABLE, 4, 4}}, D3DMULTISAMPLE_NONE, 0, 1},
    };
    for (const MsaaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Support registered for one row must not carry over, or a later row could pick a sample
        // type it never listed.
        fakes::ResetFakeD3D();
        for (const auto& [type, back, depth] : c.support) {
            // Zero is registered and negative is not: a zero count is a check that succeeds
            // without levels, while an unregistered type makes the check itself fail.
            if (back >= 0) FakeD3D().SetMultisample(BACK, type, static_cast<DWORD>(back));
            if (depth >= 0) FakeD3D().SetMultisample(DEPTH, type, static_cast<DWORD>(depth));
        }
        g_pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
        // The type, the quality and the sample count start at values that no row expects, so an
        // output left unwritten shows up as a mismatch.
        D3DMULTISAMPLE_TYPE type = D3DMULTISAMPLE_3_SAMPLES;
        DWORD quality = 99;
        g_msaaSamples = 0;
        ChooseBestMSAAMode(BACK, DEPTH, TRUE, type, quality);
        EXPECT_EQ(type, c.expectedType);
        EXPECT_EQ(quality, c.expectedQuality);
        EXPECT_EQ(g_msaaSamples, c.expectedSamples);
        // Each row creates its own Direct3D object, so it is released here, and the global is
        // cleared to avoid leaving a dangling pointer behind.
        g_pDirect3D->Release();
        g_pDirect3D = nullptr;
    }
}

TEST_F(DeviceCreationTest, TriesTheFifteenCandidatesFromSixteenDownToTwoBackBufferFirst) {
    g_pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    // Just the back-buffer format gets support. Each candidate therefore passes its first check
    // and fails its second, which forces the search through the whole list: 15 types times 2
    // checks is 30 calls.
    for (DWORD type = 2; type <= 16; ++type) {
        FakeD3D().SetMultisample(BACK, static_cast<D3DMULTISAMPLE_TYPE>(type), 1);
    }
    D3DMULTISAMPLE_TYPE type{};
    DWORD quality = 0;
    ChooseBestMSAAMode(BACK, DEPTH, TRUE, type, quality);

    const auto checks = FakeD3D().CallsOf("CheckDeviceMultiSampleType");
    ASSERT_EQ(checks.size(), 30u);  // each back-buffer check passes, each depth check fails
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const auto& args = checks[i].args;
        EXPECT_EQ(args[0], static_cast<std::intptr_t>(D3DADAPTER_DEFAULT));
        EXPECT_EQ(args[1], static_cast<std::intptr_t>(D3DDEVTYPE_HAL));
        EXPECT_EQ(args[2], static_cast<std::intptr_t>(i % 2 == 0 ? BACK : DEPTH));
        EXPECT_EQ(args[3], TRUE);
        // Two consecutive checks share a type: i = 0 and 1 give 16, i = 2 and 3 give 15, and i =
        // 28 and 29 give 2.
        EXPECT_EQ(args[4], static_cast<std::intptr_t>(16 - i / 2));
    }
    EXPECT_EQ(type, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(g_msaaSamples, 1u);
    g_pDirect3D->Release();
    g_pDirect3D = nullptr;
}

TEST_F(DeviceCreationTest, FillsThePresentationParametersAndCreatesAHardwarePureDevice) {
    // A display format other than BACK shows that the back buffer and the multisample checks
    // follow the current display mode, so the support below is registered for this format.
    FakeD3D().displayMode.Format = D3DFMT_R5G6B5;
    FakeD3D().SetMultisample(D3DFMT_R5G6B5, D3DMULTISAMPLE_4_SAMPLES, 2);
    FakeD3D().SetMultisample(DEPTH, D3DMULTISAMPLE_4_SAMPLES, 2);
    ASSERT_TRUE(InitD3D());

    const auto created = FakeD3D().CallsOf("Direct3DCreate9");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args[0], 32);
    const auto devices = FakeD3D().CallsOf("CreateDevice");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].args[0], static_cast<std::intptr_t>(D3DADAPTER_DEFAULT));
    EXPECT_EQ(devices[0].args[1], static_cast<std::intptr_t>(D3DDEVTYPE_HAL));
    EXPECT_EQ(devices[0].args[2], fakes::PointerArg(g_hWnd));
    // 0x50 combines hardware vertex processing (0x40) with the pure-device flag (0x10).
    EXPECT_EQ(devices[0].args[3], 0x50);
    EXPECT_EQ(devices[0].args[4], fakes::PointerArg(&g_params));

    const D3DPRESENT_PARAMETERS& p = FakeD3D().createParameters;
    // In windowed mode a zero width and height let Direct3D take the size from the device window's
    // client area.
    EXPECT_EQ(p.BackBufferWidth, 0u);
    EXPECT_EQ(p.BackBufferHeight, 0u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // Both formats report 2 levels, so the highest quality index is 1.
    EXPECT_EQ(p.MultiSampleQuality, 1u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, g_hWnd);
    EXPECT_EQ(p.Windowed, TRUE);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(g_msaaSamples, 4u);
    EXPECT_NE(g_pDevice, nullptr);
    EXPECT_EQ(g_maxAnisotropy, 16u);
    EXPECT_EQ(g_caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
}

TEST_F(DeviceCreationTest, FallsBackToSoftwareVertexProcessingOnce) {
    // The final argument limits the failure to one call, so the hardware attempt fails and the
    // software attempt that follows succeeds.
    FakeD3D().Fail("CreateDevice", E_FAIL, {}, 1);
    ASSERT_TRUE(InitD3D());
    const auto devices = FakeD3D().CallsOf("CreateDevice");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].args[3], 0x50);
    // 0x20 is software vertex processing, without the pure-device flag, which Direct3D does not
    // accept together with it.
    EXPECT_EQ(devices[1].args[3], 0x20);
    EXPECT_EQ(devices[1].args[4], fakes::PointerArg(&g_params));
    EXPECT_NE(g_pDevice, nullptr);
}

TEST_F(DeviceCreationTest, FailuresReleaseTheDirect3DObjectAndReturnFalse) {
    // The names follow the order in which InitD3D reaches them, so each round fails one stage
    // later with more already acquired. The failure has no call limit here, so the software
    // attempt fails too.
    const char* failing[] = {"Direct3DCreate9", "GetAdapterDisplayMode", "CreateDevice"};
    for (const char* method : failing) {
        SCOPED_TRACE(method);
        fakes::ResetFakeD3D();
        FakeD3D().Fail(method);
        EXPECT_FALSE(InitD3D());
        EXPECT_EQ(g_pDirect3D, nullptr);
        EXPECT_EQ(g_pDevice, nullptr);
        EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
    }
    // These two calls are the hardware attempt and the software attempt of the last round.
    EXPECT_EQ(FakeD3D().CallsOf("CreateDevice").size(), 2u);
}

TEST_F(DeviceCreationTest, AnisotropyFollowsTheRasterCapsAndFailedCapsStayZero) {
    // Without the anisotropy bit in RasterCaps the limit must be 1, even though MaxAnisotropy
    // reports 8.
    FakeD3D().caps.RasterCaps = D3DPRASTERCAPS_ZTEST;
    FakeD3D().caps.MaxAnisotropy = 8;
    ASSERT_TRUE(InitD3D());
    EXPECT_EQ(g_maxAnisotropy, 1u);
    // The first device is released before the fake is reset, so that its releases reach the state
    // that created it.
    Cleanup();

    fakes::ResetFakeD3D();
    // The first InitD3D filled both globals. The marker 7 and the cleared structure show that a
    // failed GetDeviceCaps writes neither of them, and that InitD3D still succeeds with a device.
    g_maxAnisotropy = 7;
    g_caps = {};
    FakeD3D().Fail("GetDeviceCaps");
    EXPECT_TRUE(InitD3D());
    EXPECT_EQ(g_maxAnisotropy, 7u);
    EXPECT_EQ(g_caps.VertexShaderVersion, 0u);
    EXPECT_EQ(g_caps.PixelShaderVersion, 0u);
    EXPECT_NE(g_pDevice, nullptr);
}

}  // namespace
}  // namespace vellmora::test
