// The lighting effects drawn on the real room geometry, read back and checked: the three ways of
// lighting two lights agree, the light's reach, the materials' highlights, the wrapping colour
// map and the ambient effect's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "room_renderer.h"

namespace vellmora::content_tests {
namespace {

// A signed copy, so that int pixel coordinates can be compared with it and counted down past 0.
constexpr int SIZE = static_cast<int>(RoomRenderer::SIZE);
const char* const SINGLE_PASS = "PerPixelPointLightingSinglePass";
const char* const MULTI_PASS = "PerPixelPointLightingMultiPass";
const char* const SM30 = "PerPixelPointLighting";

// color must point to at least four floats. The tests mostly pass the ambient colour of a program
// light and choose position and radius themselves.
Light MakeLight(D3DXVECTOR3 pos, const float* color, float radius) {
    return {pos, {color[0], color[1], color[2], color[3]}, radius};
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The floor fills the whole picture. The wall, 128 units high, covers the 128 rows from 64 to 191,
// which makes one pixel one unit.
bool OnSurface(View view, int y) { return view == View::Floor || (y >= 64 && y < 192); }

// Centre of the pixels within 3 levels of the brightest one.
void BrightestSpot(const Picture& image, float& x, float& y) {
    // Two passes: the first finds the peak, the second averages the positions of the pixels near
    // it. Two equally bright neighbours at x 147 and 148 give 147.5, which is why the result is a
    // float.
    int best = 0;
    for (int py = 0; py < SIZE; ++py)
        for (int px = 0; px < SIZE; ++px) best = std::max(best, image.brightness(px, py));
    float sumX = 0, sumY = 0, count = 0;
    for (int py = 0; py < SIZE; ++py) {
        for (int px = 0; px < SIZE; ++px) {
            if (image.brightness(px, py) >= best - 3) {
                sumX += static_cast<float>(px);
                sumY += static_cast<float>(py);
                count += 1;
            }
        }
    }
    // count is at least 1, because the brightest pixel itself qualifies. In a black picture every
    // pixel does, and the result is the middle of the picture.
    x = sumX / count;
    y = sumY / count;
}

// Strictly above, so a count of 0 for brightness 0 means that the whole picture is black.
int CountAbove(const Picture& image, int brightness) {
    int count = 0;
    for (int py = 0; py < SIZE; ++py)
        for (int px = 0; px < SIZE; ++px) count += image.brightness(px, py) > brightness ? 1 : 0;
    return count;
}

// Device, effects and textures are loaded once and shared by the tests. Each test describes its
// drawing in a Shot of its own, so a changed radius or technique does not carry over to the next
// test.
class Lighting : public testing::Test {
protected:
    static void SetUpTestSuite() {
        renderer_ = new RoomRenderer;
        std::string error;
        if (!renderer_->Create(error)) {
            setUpError_ = error;
            // Without a device nothing below can be loaded.
            return;
        }
        std::string messages;
        sm20_ = renderer_->LoadEffect("Shaders/blinn_phong_sm20.fx", messages);
        sm30_ = renderer_->LoadEffect("Shaders/blinn_phong_sm30.fx", messages);
        ambient_ = renderer_->LoadEffect("Shaders/ambient.fx", messages);
        IDirect3DDevice9* device = renderer_->Device();
        // The second load is skipped if the first fails; whatever did load is still released in
        // TearDownTestSuite.
        const bool textures =
            SUCCEEDED(D3DXCreateTextureFromFileA(device, ContentPath("Textures/brick_color_map.jpg").c_str(), &brick_)) &&
            SUCCEEDED(D3DXCreateTextureFromFileA(device, ContentPath("Textures/stone_color_map.jpg").c_str(), &stone_));
        if (!sm20_ || !sm30_ || !ambient_) setUpError_ = "an effect failed to load:\n" + messages;
        else if (!textures) setUpError_ = "a colour map failed to load";
    }
    static void TearDownTestSuite() {
        // These objects came from the renderer's device, so they are released before the renderer
        // is deleted. Some may be null after a failed set-up.
        for (IUnknown* object : std::initializer_list<IUnknown*>{sm20_, sm30_, ambient_, brick_, stone_})
            if (object) object->Release();
        sm20_ = sm30_ = ambient_ = nullptr;
        brick_ = stone_ = nullptr;
        delete renderer_;
        renderer_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so the bodies use the shared pointers
    // without checking them.
    void SetUp() override { ASSERT_TRUE(setUpError_.empty()) << setUpError_; }

    // On failure the test fails and the picture is all magenta, which no check accepts.
    static Picture Render(const Shot& shot) {
        Picture image;
        std::string error;
        // The size is checked as well, because the tests index pixels up to SIZE without looking
        // at the picture's own dimensions.
        if (!renderer_->Render(shot, image, error) || image.width != RoomRenderer::SIZE ||
            image.height != RoomRenderer::SIZE) {
            ADD_FAILURE() << "drawing failed: " << error;
            // Full size, so that the caller's pixel loops stay within the data after a failure.
            image = {std::vector<DWORD>(SIZE * SIZE, 0xFFFF00FFu), RoomRenderer::SIZE, RoomRenderer::SIZE};
        }
        return image;
    }

    // An effect and technique to draw a shot with, and the "numLights" it is given.
    struct Technique {
        ID3DXEffect* effect;
        const char* name;
        // The tests put -1 here for the 2.0 techniques, whose effect has no "numLights" parameter.
        int numLights;

        // Sets these three fields only; view, material, texture, lights and camera stay as the
        // caller chose them.
        void ApplyTo(Shot& shot) const {
            shot.effect = effect;
            shot.technique = name;
            shot.numLights = numLights;
        }
    };

    // Two lights, white and red, each lighting part of the surface the view shows.
    static Shot TwoLights(View view) {
        Shot shot;
        shot.effect = sm20_;
        shot.technique = SINGLE_PASS;
        shot.view = view;
        if (view == View::Wall) {
            shot.material = g_wallMaterial;
            shot.texture = brick_;
            // The wall is at z = 128, so the lights hang 28 and 18 units in front of it. With
            // radii 100 and 80 they reach about 96 and 78 units along the wall, and the lit areas
            // overlap.
            shot.lights = {MakeLight({-40, 10, 100}, g_lights[0].ambient, 100),
                           MakeLight({50, -20, 110}, g_lights[1].ambient, 80)};
            shot.cameraPos = {0, 0, 0};
        } else {
            shot.material = g_floorCeilingMaterial;
            shot.texture = stone_;
            // The floor is at y = -64, which puts these lights 24 and 14 units above it.
            shot.lights = {MakeLight({-40, -40, 20}, g_lights[0].ambient, 100),
                           MakeLight({50, -50, -30}, g_lights[1].ambient, 80)};
            // The floor material has a highlight, so here the eye position takes part in the
            // comparison too.
            shot.cameraPos = {20, 0, -10};
        }
        return shot;
    }

    static RoomRenderer* renderer_;
    static std::string setUpError_;
    static ID3DXEffect* sm20_;
    static ID3DXEffect* sm30_;
    static ID3DXEffect* ambient_;
    static IDirect3DTexture9* brick_;
    static IDirect3DTexture9* stone_;
};
RoomRenderer* Lighting::renderer_ = nullptr;
std::string Lighting::setUpError_;
ID3DXEffect* Lighting::sm20_ = nullptr;
ID3DXEffect* Lighting::sm30_ = nullptr;
ID3DXEffect* Lighting::ambient_ = nullptr;
IDirect3DTexture9* Lighting::brick_ = nullptr;
IDirect3DTexture9* Lighting::stone_ = nullptr;

TEST_F(Lighting, TwoLightTechniquesGiveTheSameImage) {
    for (View view : {View::Wall, View::Floor}) {
        SCOPED_TRACE(view == View::Wall ? "wall" : "floor");
        Shot shot = TwoLights(view);
        const Picture single = Render(shot);
        // Two black pictures would agree perfectly, so the reference must first show real light.
        ASSERT_GT(CountAbove(single, 60), 2000) << "the two lights should light a good part of the surface";

        shot.technique = MULTI_PASS;
        const Picture multi = Render(shot);
        const PictureDifference multiVsSingle = Compare(multi, single);
        // The techniques reach the same sum by different arithmetic; two levels leave room for
        // rounding.
        EXPECT_LE(multiVsSingle.maximum, 2) << "at " << multiVsSingle.x << ", " << multiVsSingle.y;

        shot.effect = sm30_;
        shot.technique = SM30;
        // The 3.0 effect has to be told the count that the 2.0 techniques have built in.
        shot.numLights = 2;
        const Picture sm30 = Render(shot);
        const PictureDifference sm30VsSingle = Compare(sm30, single);
        EXPECT_LE(sm30VsSingle.maximum, 2) << "at " << sm30VsSingle.x << ", " << sm30VsSingle.y;

        // The second light really is part of those images: without it, the picture changes.
        shot = TwoLights(view);
        shot.technique = MULTI_PASS;
        // A radius of 0 is how these tests switch a light off while keeping the list at two
        // entries; ARadiusOfZeroLightsNothing checks that it works.
        shot.lights[1].radius = 0;
        EXPECT_GT(Compare(Render(shot), multi).maximum, 40);
    }
}

TEST_F(Lighting, Sm30LightsExactlyNumLightsLights) {
    // Drawn with the 2.0 effect, so the 3.0 light count is judged against pictures that do not
    // depend on it.
    Shot reference = TwoLights(View::Wall);
    reference.lights[1].radius = 0;
    const Picture onlyFirst = Render(reference);
    const Picture both = Render(TwoLights(View::Wall));

    Shot shot = TwoLights(View::Wall);
    shot.effect = sm30_;
    shot.technique = SM30;
    shot.numLights = 1;  // light 1 is set but must be ignored
    EXPECT_LE(Compare(Render(shot), onlyFirst).maximum, 2);

    // Every element is reachable; unlit extra lights (radius 0) add nothing.
    shot.numLights = MAX_LIGHTS;
    // Fills the list up to MAX_LIGHTS entries. They sit 8 units in front of the wall, so giving
    // one a radius is enough to make it visible.
    for (int i = 2; i < MAX_LIGHTS; ++i) shot.lights.push_back(MakeLight({0, 0, 120}, g_lights[i].ambient, 0));
    EXPECT_LE(Compare(Render(shot), both).maximum, 2);
    // Only this radius changes, so any difference from both comes from the last element.
    shot.lights[MAX_LIGHTS - 1].radius = 60;
    EXPECT_GT(Compare(Render(shot), both).maximum, 20) << "the last light should light the wall";

    // Lights 0, 1 and 7 still have a radius above 0; the black picture shows that the count alone
    // shuts them out.
    shot.numLights = 0;
    EXPECT_EQ(CountAbove(Render(shot), 0), 0) << "no light, no global ambient: black";
}

// The program's light count and the Shader Model 3.0 effect's "lights" array are changed
// together; a change on one side only fails here and says which.
TEST_F(Lighting, Sm30EffectHasAndLightsOneElementPerProgramLight) {
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(sm30_->GetParameterDesc(sm30_->GetParameterByName(nullptr, "lights"), &desc), D3D_OK);
    // Fatal, because the drawing below presumes that both sides have the same number of elements.
    ASSERT_EQ(desc.Elements, static_cast<UINT>(MAX_LIGHTS))
        << "Content/Shaders/blinn_phong_sm30.fx declares lights[" << desc.Elements
        << "] but src/scene/scene_state.h has MAX_LIGHTS = " << MAX_LIGHTS << ": change both";

    // Only the last element lights, so a loop that stops early leaves the wall black.
    const float white[4] = {1, 1, 1, 1};
    Shot shot;
    shot.effect = sm30_;
    shot.technique = SM30;
    shot.view = View::Wall;
    shot.material = g_wallMaterial;
    shot.texture = renderer_->WhiteTexture();
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        // With 8 lights, only i = 7 satisfies i + 1 == MAX_LIGHTS and gets the radius of 60.
        shot.lights.push_back(MakeLight({0, 0, 120}, white, i + 1 == MAX_LIGHTS ? 60.0f : 0.0f));
    }
    shot.numLights = MAX_LIGHTS;
    EXPECT_GT(CountAbove(Render(shot), 30), 100)
        << "light " << MAX_LIGHTS - 1 << " does not reach the wall: the light loop of "
        << "Content/Shaders/blinn_phong_sm30.fx ends before the last element of lights";
}

TEST_F(Lighting, ALightNearAWallLightsTheNearestTexelsMostAndNothingBeyondItsRadius) {
    const D3DXVECTOR3 lightPos{20, 0, 118};  // 10 units in front of the wall at z = 128
    // On the wall this is a disc of about 38.7 units, the square root of 40² - 10², because the
    // light stands 10 units off.
    const float radius = 40;
    for (const Technique& t : {Technique{sm20_, SINGLE_PASS, -1}, Technique{sm20_, MULTI_PASS, -1},
                               Technique{sm30_, SM30, 1}}) {
        SCOPED_TRACE(t.name);
        Shot shot;
        t.ApplyTo(shot);
        shot.view = View::Wall;
        shot.material = g_wallMaterial;
        shot.texture = renderer_->WhiteTexture();
        // The second light is switched off but present, since the 2.0 techniques work on two
        // lights; the 3.0 technique is told to use one.
        shot.lights = {MakeLight(lightPos, g_lights[0].ambient, radius), MakeLight({0, 0, 0}, g_lights[1].ambient, 0)};
        const Picture image = Render(shot);

        int footX = 0, footY = 0;
        // The foot is the wall point straight in front of the light, its nearest point and
        // therefore the expected peak.
        PixelOf(View::Wall, {lightPos.x, lightPos.y, ROOM_HALF_DEPTH}, footX, footY);
        float spotX = 0, spotY = 0;
        BrightestSpot(image, spotX, spotY);
        EXPECT_NEAR(spotX, static_cast<float>(footX), 1.5f);
        EXPECT_NEAR(spotY, static_cast<float>(footY), 1.5f);
        // brightness adds up three channels, so this asks for an average above 120 in each.
        EXPECT_GT(image.brightness(footX, footY), 3 * 120);

        // Darker with every step away from the brightest pixel of the row, which is the nearest
        // point give or take a pixel centre.
        int peak = footX;
        for (int x = footX - 2; x <= footX + 2; ++x)
            if (image.brightness(x, footY) > image.brightness(peak, footY)) peak = x;
        EXPECT_LE(std::abs(peak - footX), 1);
        // Equal neighbours are allowed, as they must be: levels are whole numbers, and beyond the
        // radius the row stays at 0.
        for (int x = peak + 1; x < SIZE; ++x)
            ASSERT_LE(image.brightness(x, footY), image.brightness(x - 1, footY)) << "x " << x;
        for (int x = peak - 1; x >= 0; --x)
            ASSERT_LE(image.brightness(x, footY), image.brightness(x + 1, footY)) << "x " << x;

        int lit = 0;
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                // Rows above and below the wall show no surface, so a distance to the light means
                // nothing there.
                if (!OnSurface(View::Wall, y)) continue;
                const float d = Distance(SurfacePoint(View::Wall, x, y), lightPos);
                // Between 32 and 41.5 units nothing is demanded: the light fades out there, and
                // rounding or the pixel centre may decide between 0 and 1.
                if (d > radius + 1.5f) {
                    ASSERT_EQ(image.brightness(x, y), 0) << x << ", " << y << " at " << d;
                }
                if (d < 0.8f * radius) {
                    ASSERT_GT(image.brightness(x, y), 0) << x << ", " << y << " at " << d;
                    ++lit;
                }
            }
        }
        // Makes sure that the inner check really ran; a disc of about 30 units radius holds
        // roughly 2900 pixels.
        EXPECT_GT(lit, 1000);
    }
}

TEST_F(Lighting, ARadiusOfZeroLightsNothing) {
    // The 3.0 technique gets a count of 2, so it does evaluate both lights and the black result is
    // due to their radii.
    for (const Technique& t : {Technique{sm20_, SINGLE_PASS, -1}, Technique{sm20_, MULTI_PASS, -1},
                               Technique{sm30_, SM30, 2}}) {
        SCOPED_TRACE(t.name);
        for (View view : {View::Wall, View::Floor}) {
            Shot shot = TwoLights(view);
            t.ApplyTo(shot);
            shot.lights[0].radius = 0;
            shot.lights[1].radius = 0;
            EXPECT_EQ(CountAbove(Render(shot), 0), 0);
        }
    }
}

TEST_F(Lighting, TheWallMaterialHasNoHighlightAndTheFloorMaterialHasOne) {
    // One grey light 20 units above the floor; seen from a camera 60 units up and 60 units to
    // the side, its mirror image on the floor lies a quarter of the way to the camera's foot.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const D3DXVECTOR3 lightPos{0, -ROOM_HALF_HEIGHT + 20, 0};
    const D3DXVECTOR3 cameraA{60, -ROOM_HALF_HEIGHT + 60, 0};
    // On the other side of the light, so its mirror point is near (-15, 10) in x and z, well away
    // from that of cameraA.
    const D3DXVECTOR3 cameraB{-60, -ROOM_HALF_HEIGHT + 60, 40};
    // The light is 20 units up and the camera 60, so the mirror point divides the 60 units between
    // their feet at 60 * 20 / (20 + 60) = 15.
    const D3DXVECTOR3 mirrorA{15, -ROOM_HALF_HEIGHT, 0};

    Shot shot;
    shot.effect = sm20_;
    shot.technique = SINGLE_PASS;
    shot.view = View::Floor;
    shot.texture = renderer_->WhiteTexture();
    shot.lights = {MakeLight(lightPos, grey, 150), MakeLight({0, 0, 0}, grey, 0)};

    shot.material = g_wallMaterial;
    shot.cameraPos = cameraA;
    const Picture wallA = Render(shot);
    shot.cameraPos = cameraB;
    const Picture wallB = Render(shot);
    EXPECT_LE(Compare(wallA, wallB).maximum, 1) << "without a highlight nothing depends on the eye";
    float x = 0, y = 0;
    int footX = 0, footY = 0;
    PixelOf(View::Floor, {lightPos.x, -ROOM_HALF_HEIGHT, lightPos.z}, footX, footY);
    // With diffuse light alone, the brightest floor point is directly below the light.
    BrightestSpot(wallA, x, y);
    EXPECT_NEAR(x, static_cast<float>(footX), 1.5f);
    EXPECT_NEAR(y, static_cast<float>(footY), 1.5f);

    // Light, texture and the two cameras stay the same, so differences from the wall pictures come
    // from the material.
    shot.material = g_floorCeilingMaterial;
    shot.cameraPos = cameraA;
    const Picture floorA = Render(shot);
    shot.cameraPos = cameraB;
    const Picture floorB = Render(shot);
    EXPECT_GT(Compare(floorA, floorB).maximum, 40) << "the highlight follows the eye";
    int mirrorX = 0, mirrorY = 0;
    PixelOf(View::Floor, mirrorA, mirrorX, mirrorY);
    BrightestSpot(floorA, x, y);
    // Wider than the 1.5 used above, because the diffuse light peaks at the light's foot and can
    // pull the brightest spot that way.
    EXPECT_NEAR(x, static_cast<float>(mirrorX), 3.0f);
    EXPECT_NEAR(y, static_cast<float>(mirrorY), 3.0f);
    // Both pictures use cameraA, so the difference at this pixel is what the floor material adds,
    // more than 60 per channel on average.
    EXPECT_GT(floorA.brightness(mirrorX, mirrorY) - wallA.brightness(mirrorX, mirrorY), 3 * 60);
}

TEST_F(Lighting, TheColorMapRepeatsAcrossTheWall) {
    // Emissive white only: the picture is the colour map itself, repeated every 64 pixels.
    Shot shot;
    shot.effect = sm20_;
    shot.technique = SINGLE_PASS;
    shot.view = View::Wall;
    // The order is ambient, diffuse, emissive, specular, shininess.
    shot.material = Material{{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 0};
    shot.texture = brick_;
    // Radius 0 keeps both lights out, so they add nothing to the emissive colour.
    shot.lights = {MakeLight({0, 0, 100}, g_lights[0].ambient, 0), MakeLight({0, 0, 100}, g_lights[1].ambient, 0)};
    const Picture image = Render(shot);

    int largestStep = 0;
    // Starting at the opposite extremes, 3 * 255 and 0, lets the first pixel replace both.
    int minimum = 765, maximum = 0;
    // The outermost columns are left out: they lie on the wall's edges.
    for (int y = 64; y < 192; ++y) {
        // The wall is 256 units wide with u running to 4, so the map repeats every 64 units. The
        // limit keeps the compared pixel x + 64 off the last column as well.
        for (int x = 1; x + 64 < SIZE - 1; ++x) {
            for (int c = 0; c < 3; ++c)
                largestStep = std::max(largestStep, std::abs(image.channel(x, y, c) - image.channel(x + 64, y, c)));
            minimum = std::min(minimum, image.brightness(x, y));
            maximum = std::max(maximum, image.brightness(x, y));
        }
    }
    EXPECT_LE(largestStep, 2);
    // A plain surface would repeat perfectly too, so the picture must also show contrast.
    EXPECT_GT(maximum - minimum, 150) << "bricks and mortar should show";
    // Above and below the wall nothing was drawn.
    EXPECT_EQ(image.brightness(10, 10), 0);
    EXPECT_EQ(image.brightness(10, SIZE - 10), 0);
}

TEST_F(Lighting, TheAmbientEffectDrawsItsColorTimesItsIntensity) {
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    Picture image;
    std::string error;
    ASSERT_TRUE(renderer_->RenderAmbient(ambient_, View::Floor, color, 0.8f, image, error)) << error;
    // Inside the surface: which pixels an edge exactly on a pixel centre covers is the device's
    // business.
    for (int y : {1, SIZE / 2, SIZE - 2}) {
        for (int x : {1, SIZE / 2, SIZE - 2}) {
            // Full scale is 255: 1.0 * 0.8 * 255 = 204, and likewise 0.5 gives 102 and 0.25 gives
            // 51.
            EXPECT_NEAR(image.channel(x, y, 0), 204, 1) << x << ", " << y;
            EXPECT_NEAR(image.channel(x, y, 1), 102, 1);
            EXPECT_NEAR(image.channel(x, y, 2), 51, 1);
        }
    }
}

TEST_F(Lighting, TheColorMapsLoadAsTexturesOf512By512) {
    // The wood map is included here although the fixture loads only brick and stone.
    for (const char* file : {"Textures/brick_color_map.jpg", "Textures/wood_color_map.jpg", "Textures/stone_color_map.jpg"}) {
        Ref<IDirect3DTexture9> texture;
        ASSERT_EQ(D3DXCreateTextureFromFileA(renderer_->Device(), ContentPath(file).c_str(), Out(texture)), D3D_OK)
            << file;
        D3DSURFACE_DESC desc{};
        // Level 0 is the largest image of the mipmap chain.
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, 512u) << file;
        EXPECT_EQ(desc.Height, 512u) << file;
    }
}

}  // namespace
}  // namespace vellmora::content_tests
