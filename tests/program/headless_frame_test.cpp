// The program on the real platform, headless: start-up with the real content, a frame from the
// default camera read back pixel by pixel, the colour maps switched off, and a frame after a
// device reset. The device is an EGL surfaceless one; the window that the text is laid out in
// is a real hidden window of SDL's offscreen driver.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <d3dx9.h>
#include <windows.h>

#include <d3d9_frame_statistics.h>

#include "app/application.h"
#include "app/keyboard_commands.h"
#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "render/shading_parameters.h"
#include "scene/scene_state.h"

#include "frame_statistics_printer.h"
#include "d3d9_test_support.h"
#include "gl_error_check.h"
#include "headless_program.h"

namespace vellmora::test {
namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;

struct Color {
    double r = 0, g = 0, b = 0;
    double Luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

Color ColorOf(DWORD p) {
    return {static_cast<double>((p >> 16) & 0xFF), static_cast<double>((p >> 8) & 0xFF),
            static_cast<double>(p & 0xFF)};
}

using vellmora::d3d9::test::Picture;

struct Region {
    int left, top, right, bottom;
};

// The lights at fixed places, each near one surface, so every surface is lit and every sphere
// lies inside the view; lights beyond eight go in a row of their own across the lower middle.
const D3DVECTOR LIGHT_POSITIONS[] = {{0, 0, 110},   {-90, 0, 60},  {90, 0, 60},  {0, 50, 60},
                                     {0, -50, 60}, {-60, 30, 100}, {60, -30, 100}, {40, 40, 20}};

D3DVECTOR LightPosition(int i) {
    constexpr int placed = static_cast<int>(std::size(LIGHT_POSITIONS));
    return i < placed ? LIGHT_POSITIONS[i] : D3DVECTOR{-40.0f + 12.0f * static_cast<float>(i - placed), -25.0f, 30.0f};
}

class HeadlessFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartHeadlessProgram(std::getenv("VELLMORA_SOURCE_DIR"), WIDTH, HEIGHT), "");
        FailOnGlErrors(g_pDevice);
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            g_lights[i].pos = LightPosition(i);
        }
    }

    void TearDown() override {
        StopHeadlessProgram();
        g_disableColorMapTextures = false;
        g_displayHelp = false;
    }

    Picture Frame() {
        UpdateEffect();
        RenderFrame();
        Picture picture = vellmora::d3d9::test::Read(g_pDevice);
        EXPECT_EQ(picture.width, WIDTH);
        EXPECT_EQ(picture.height, HEIGHT);
        return picture;
    }

    // Where a world point lands on the screen.
    static POINT Project(const D3DVECTOR& p) {
        const D3DXVECTOR3 world(p.x, p.y, p.z);
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &world, &g_viewProjMatrix);
        return {static_cast<LONG>(std::lround((clip.x + 1.0f) * 0.5f * WIDTH)),
                static_cast<LONG>(std::lround((1.0f - clip.y) * 0.5f * HEIGHT))};
    }
};

// Mean over the region of the textured picture divided by the untextured one, channel by
// channel: the lighting cancels and the colour map's own colour is left.
Color Albedo(const Picture& textured, const Picture& plain, const Region& r) {
    Color sum;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const Color t = ColorOf(textured.at(x, y));
            const Color p = ColorOf(plain.at(x, y));
            if (p.r < 24 || p.g < 24 || p.b < 24 || p.r > 250 || p.g > 250 || p.b > 250) continue;
            sum.r += t.r / p.r;
            sum.g += t.g / p.g;
            sum.b += t.b / p.b;
            ++n;
        }
    }
    EXPECT_GT(n, 100) << "too few lit pixels in the region";
    return n == 0 ? Color{} : Color{sum.r / n, sum.g / n, sum.b / n};
}

// Mean relative luminance difference of horizontal neighbours: the detail of a colour map,
// which the smooth falloff of the lighting hardly adds to.
double Detail(const Picture& picture, const Region& r) {
    double sum = 0;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left + 1; x < r.right; ++x) {
            const double a = ColorOf(picture.at(x, y)).Luminance();
            const double b = ColorOf(picture.at(x - 1, y)).Luminance();
            sum += std::fabs(a - b) / (a + b + 8.0);
            ++n;
        }
    }
    return sum / n;
}

double MeanLuminance(const Picture& picture, const Region& r) {
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) sum += ColorOf(picture.at(x, y)).Luminance();
    return sum / ((r.right - r.left) * (r.bottom - r.top));
}

int YellowPixels(const Picture& picture, const Region& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const Color c = ColorOf(picture.at(x, y));
            n += c.r > 200 && c.g > 200 && c.b < 60 ? 1 : 0;
        }
    }
    return n;
}

// The mean colour of a colour map's top level, as the texture loader decoded it.
Color MapColor(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    Color sum;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "cannot read the colour map";
        return sum;
    }
    for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = reinterpret_cast<const DWORD*>(static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            const Color c = ColorOf(row[x]);
            sum.r += c.r / 255;
            sum.g += c.g / 255;
            sum.b += c.b / 255;
        }
    }
    texture->UnlockRect(0);
    const double n = static_cast<double>(desc.Width) * desc.Height;
    return {sum.r / n, sum.g / n, sum.b / n};
}

double Distance(const Color& a, const Color& b) {
    return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

// Regions of the picture from the default camera: the far brick wall in the middle, the wood
// ceiling along the top, the stone floor along the bottom; the corners with the text are left out.
const Region FAR_WALL{380, 220, 580, 340};
const Region CEILING{330, 95, 630, 140};
const Region FLOOR{330, 395, 630, 435};
const Region TEXT{0, 0, 260, 125};
const Region BELOW_STATUS_TEXT{0, 140, 260, 240};

TEST_F(HeadlessFrameTest, DefaultCameraShowsTheLitRoomTheSpheresAndTheStatusText) {
    const Picture textured = Frame();
    g_disableColorMapTextures = true;
    const Picture plain = Frame();

    for (const Region& r : {FAR_WALL, CEILING, FLOOR}) {
        EXPECT_GT(MeanLuminance(textured, r), 20.0) << "region at " << r.left << "," << r.top << " is dark";
        // Switching the colour maps off takes the maps' detail away.
        EXPECT_GT(Detail(textured, r), 2.0 * Detail(plain, r))
            << "region at " << r.left << "," << r.top << ": " << Detail(textured, r) << " against " << Detail(plain, r);
    }

    // Each surface shows its own colour map: brick on the walls, wood above, stone below.
    const Color brick = MapColor(g_pBrickTexture);
    const Color wood = MapColor(g_pWoodTexture);
    const Color stone = MapColor(g_pStoneTexture);
    const std::pair<Region, Color> surfaces[] = {{FAR_WALL, brick}, {CEILING, wood}, {FLOOR, stone}};
    for (const auto& [region, own] : surfaces) {
        const Color seen = Albedo(textured, plain, region);
        for (const Color& other : {brick, wood, stone}) {
            EXPECT_LE(Distance(seen, own), Distance(seen, other) + 1e-9)
                << "region at " << region.left << "," << region.top;
        }
        EXPECT_LT(Distance(seen, own), 0.15) << "region at " << region.left << "," << region.top;
    }

    // A sphere in the light's own colour at each light's place.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const POINT at = Project(g_lights[i].pos);
        SCOPED_TRACE(testing::Message() << "light " << i << " at " << at.x << "," << at.y);
        ASSERT_TRUE(at.x >= 0 && at.x < static_cast<LONG>(WIDTH) && at.y >= 0 && at.y < static_cast<LONG>(HEIGHT));
        const Color c = ColorOf(textured.at(at.x, at.y));
        const float* expected = g_lights[i].ambient;
        EXPECT_NEAR(c.r, expected[0] * 255, 8);
        EXPECT_NEAR(c.g, expected[1] * 255, 8);
        EXPECT_NEAR(c.b, expected[2] * 255, 8);
    }

    // The status text in the top-left corner; the longer help text reaches further down.
    EXPECT_GT(YellowPixels(textured, TEXT), 400);
    EXPECT_EQ(YellowPixels(textured, BELOW_STATUS_TEXT), 0);
    g_displayHelp = true;
    g_disableColorMapTextures = false;
    const Picture help = Frame();
    EXPECT_GT(YellowPixels(help, BELOW_STATUS_TEXT), 400);
}

TEST_F(HeadlessFrameTest, FrameAfterAResetMatchesTheFrameBefore) {
    const Picture before = Frame();
    ASSERT_TRUE(ResetDevice());
    const Picture after = Frame();
    ASSERT_EQ(before.argb.size(), after.argb.size());
    double difference = 0;
    for (std::size_t i = 0; i < before.argb.size(); ++i) {
        difference += std::fabs(ColorOf(before.argb[i]).Luminance() - ColorOf(after.argb[i]).Luminance());
    }
    EXPECT_LT(difference / before.argb.size(), 0.5);
    EXPECT_GT(MeanLuminance(after, FAR_WALL), 20.0);
}

// The frame's depth clear takes the stencil along (nothing wrote it since the last Present),
// and the picture is the same to the last bit as with the depth-only clear that a stencil
// written before the frame makes the device keep.
TEST_F(HeadlessFrameTest, TheFrameClearsDepthAndStencilTogetherAndThePictureStaysTheSame) {
    Frame();
    ASSERT_EQ(g_pDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    vellmora::d3d9::ResetFrameStatistics(g_pDevice);
    const Picture depthOnly = Frame();
    EXPECT_EQ(vellmora::d3d9::GetFrameStatistics(g_pDevice).widenedDepthClears, 0u);

    vellmora::d3d9::ResetFrameStatistics(g_pDevice);
    const Picture widened = Frame();
    const vellmora::d3d9::FrameStatistics s = vellmora::d3d9::GetFrameStatistics(g_pDevice);
    EXPECT_EQ(s.clears, 1u);
    EXPECT_EQ(s.widenedDepthClears, 1u);

    ASSERT_EQ(depthOnly.argb.size(), widened.argb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < widened.argb.size(); ++i) {
        differing += depthOnly.argb[i] != widened.argb[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ";
    EXPECT_GT(MeanLuminance(widened, FAR_WALL), 20.0) << "the room is drawn";
}

// The same scene drawn again costs the same: once the first frames made what a frame needs
// (glyphs, vertex arrays), every count of a frame repeats exactly, for each way of lighting.
struct SteadyCase {
    const char* what;
    const char* keys;  // typed before the frames, and backwards after them to switch back
    friend void PrintTo(const SteadyCase& c, std::ostream* out) { *out << c.what; }
};

class SteadyFrameTest : public HeadlessFrameTest, public ::testing::WithParamInterface<SteadyCase> {};

TEST_P(SteadyFrameTest, ASteadyFrameRepeatsItsCountsFrameAfterFrame) {
    const std::string keys = GetParam().keys;
    const auto type = [](const std::string& typed) {
        for (const char k : typed) HandleChar(g_hWnd, static_cast<WPARAM>(k));
    };
    type(keys);
    Frame();
    Frame();
    // Frame() also reads the picture back, which is no part of a frame: one plain frame first.
    UpdateEffect();
    RenderFrame();
    std::vector<vellmora::d3d9::FrameStatistics> frames;
    for (int i = 0; i < 3; ++i) {
        vellmora::d3d9::ResetFrameStatistics(g_pDevice);
        UpdateEffect();
        RenderFrame();
        frames.push_back(vellmora::d3d9::GetFrameStatistics(g_pDevice));
    }
    type(std::string(keys.rbegin(), keys.rend()));
    EXPECT_EQ(frames[0].presents, 1u);
    EXPECT_GT(frames[0].drawCalls, 3u) << "the room's three ranges and more";
    EXPECT_GT(frames[0].effectBeginPasses, 0u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i], frames[0]) << "frame " << i << " of an unchanged scene did different work";
    }
}

INSTANTIATE_TEST_SUITE_P(Lighting, SteadyFrameTest,
                         ::testing::Values(SteadyCase{"ShaderModel30", ""}, SteadyCase{"ShaderModel20SinglePass", "s"},
                                           SteadyCase{"ShaderModel20MultiPass", "sm"},
                                           SteadyCase{"ColourMapsOffAndHelpText", "th"}),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace vellmora::test
