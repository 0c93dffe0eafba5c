/*
 * Checks how lights get their random start velocity, how the generator behaves, and how
 * UpdateLights moves lights and turns them at the room's bounds. Velocity tests replace the
 * generator by a queue of chosen numbers, so the expected vector can be worked out by hand;
 * generator tests use fixed seeds and are repeatable. Movement tests place the lights, call
 * UpdateLights and read g_lights back. That array is shared by the whole process, so the fixture
 * saves it before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>

#include "scene/light_animation.h"

namespace {

// Chosen draws for InitLightVelocity, fed through the generator's seam.
std::deque<int> draws;
// Counts the draws since the last Feed, so a test can tell how many values the code under test
// asked for.
int drawsTaken = 0;
// The queue must not be empty here, since front() on an empty deque is undefined. A test therefore
// feeds at least as many values as may be drawn.
int NextChosenDraw() {
    ++drawsTaken;
    const int n = draws.front();
    draws.pop_front();
    return n;
}

// Saves and restores only the lights, as raw bytes, and takes the chosen draws out of use. A test
// that changes another global, such as g_numLights, has to put it back itself.
class LightAnimation : public testing::Test {
protected:
    void SetUp() override { std::memcpy(saved_, g_lights, sizeof(saved_)); }
    void TearDown() override {
        std::memcpy(g_lights, saved_, sizeof(saved_));
        SetRandomValueSource(nullptr);
        draws.clear();
    }

    // Replaces leftover draws and resets the count before the source is installed, so each case
    // starts from zero.
    static void Feed(std::initializer_list<int> values) {
        draws.assign(values);
        drawsTaken = 0;
        SetRandomValueSource(NextChosenDraw);
    }

    // Sets position and velocity only; colours and the other fields keep what they had.
    static void Place(PointLight& light, float px, float py, float pz, float vx, float vy, float vz) {
        light.pos = {px, py, pz};
        light.velocity = {vx, vy, vz};
    }

private:
    PointLight saved_[MAX_LIGHTS];
};

// The sine and cosine of 45 degrees: a light climbs at half a right angle, so its vertical and
// horizontal speeds are equal. At speed 80 both are about 56.57.
const double SQRT_HALF = std::sqrt(0.5);

// The two raw draws, and the speed and heading they should give. A draw of 16384 is just over half
// the range: as a speed it gives about 100, as a heading about 180 degrees.
struct VelocityCase {
    int speedDraw;
    int azimuthDraw;
    double speed;       // 80 + n / 32767 * 40
    double azimuthDeg;  // n / 32767 * 360
};

// The first draw is the speed and the second the heading; swapping them changes every case.
TEST_F(LightAnimation, VelocityTakesSpeedFromTheFirstDrawAndHeadingFromTheSecond) {
    const VelocityCase cases[] = {
        {0, 0, 80.0, 0.0},
        {32767, 0, 120.0, 0.0},
        {0, 32767, 80.0, 360.0},
        {32767, 8192, 120.0, 8192.0 / 32767 * 360},    // just past 90 degrees: towards +z
        {16384, 16384, 80 + 16384.0 / 32767 * 40, 16384.0 / 32767 * 360},  // about 100 units towards -x
        {8000, 24576, 80 + 8000.0 / 32767 * 40, 24576.0 / 32767 * 360},    // about 270 degrees: towards -z
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speedDraw << ", " << c.azimuthDraw);
        PointLight light = g_lights[3];
        const PointLight before = light;
        // The third value is a spare: a draw too many would take it and show up in drawsTaken,
        // instead of reading an empty queue.
        Feed({c.speedDraw, c.azimuthDraw, 999});
        InitLightVelocity(light);
        EXPECT_EQ(drawsTaken, 2);

        const double azimuth = c.azimuthDeg * 3.14159265358979 / 180;
        // For draws 32767 and 0 the speed is 120 and the heading 0, so x and y are both about
        // 84.85 and z is 0.
        EXPECT_NEAR(light.velocity.x, std::cos(azimuth) * SQRT_HALF * c.speed, 1e-3);
        EXPECT_NEAR(light.velocity.y, SQRT_HALF * c.speed, 1e-3);
        EXPECT_NEAR(light.velocity.z, std::sin(azimuth) * SQRT_HALF * c.speed, 1e-3);
        const double length = std::sqrt(light.velocity.x * light.velocity.x + light.velocity.y * light.velocity.y +
                                        light.velocity.z * light.velocity.z);
        // Holds for every heading, because cos² / 2 + sin² / 2 + 1 / 2 is 1.
        EXPECT_NEAR(length, c.speed, 1e-3);

        // Only the velocity is touched.
        PointLight expected = before;
        // With the new velocity copied into the old light, the byte comparison covers all the
        // other fields at once.
        expected.velocity = light.velocity;
        EXPECT_EQ(std::memcmp(&light, &expected, sizeof(light)), 0);
    }
}

TEST_F(LightAnimation, GeneratorGivesFifteenBitValuesRepeatablyPerSeed) {
    SeedRandomGenerator(1234);
    int first[64];
    // Each starts at the opposite end of the range, so the first value already replaces them as
    // needed.
    int low = RANDOM_VALUE_MAX, high = 0;
    for (int& n : first) {
        n = NextRandomValue();
        low = std::min(low, n);
        high = std::max(high, n);
    }
    EXPECT_GE(low, 0);
    EXPECT_LE(high, 32767);
    EXPECT_GT(high, 16384);  // not stuck in a small range
    SeedRandomGenerator(1234);
    for (int n : first) {
        EXPECT_EQ(NextRandomValue(), n);
    }
    SeedRandomGenerator(1235);
    int differing = 0;
    for (int n : first) {
        differing += NextRandomValue() != n;
    }
    // Asks for more than half of the 64 values to differ, since two sequences may agree in a few
    // places by chance.
    EXPECT_GT(differing, 32);
}

TEST_F(LightAnimation, GeneratorIsUniformOverTheWholeRange) {
    SeedRandomGenerator(7);
    int buckets[8] = {};
    bool sawTop = false, sawBottom = false;
    for (int i = 0; i < 800000; ++i) {
        const int n = NextRandomValue();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, RANDOM_VALUE_MAX);
        // 32768 possible values in 8 buckets make 4096 values each: 4095 falls in bucket 0, 4096
        // in bucket 1 and 32767 in bucket 7. The assertions above have to come first, as they keep
        // the index inside the array.
        ++buckets[n / 4096];
        sawTop |= n == RANDOM_VALUE_MAX;
        sawBottom |= n == 0;
    }
    for (int count : buckets) {
        // 800000 / 8 is 100000 per bucket. Chance alone would spread a count by about 300, so 3000
        // leaves ample room and still catches a lopsided generator.
        EXPECT_NEAR(count, 100000, 3000);
    }
    // Each single value is expected about 24 times in 800000 draws, so missing an end of the range
    // would point to a scaling error.
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawBottom);
}

// One call of UpdateLights: the start state, the elapsed seconds and the state afterwards. In the
// first case x goes from 1 to 1 + 10 * 0.5 = 6 and keeps its velocity.
struct StepCase {
    const char* what;
    float pos[3];
    float velocity[3];
    float elapsed;
    float expectedPos[3];
    float expectedVelocity[3];
};

// Bounds: x and z at +-124, y at +-60. Positions are never clamped; only velocities reverse.
const StepCase STEP_CASES[] = {
    {"moves all three axes", {1, 2, 3}, {10, -20, 30}, 0.5f, {6, -8, 18}, {10, -20, 30}},
    {"ends exactly on +x bound", {120, 0, 0}, {4, 0, 0}, 1, {124, 0, 0}, {4, 0, 0}},
    {"ends exactly on -x bound", {-120, 0, 0}, {-4, 0, 0}, 1, {-124, 0, 0}, {-4, 0, 0}},
    {"ends exactly on +y bound", {0, 50, 0}, {0, 10, 0}, 1, {0, 60, 0}, {0, 10, 0}},
    {"ends exactly on -y bound", {0, -50, 0}, {0, -10, 0}, 1, {0, -60, 0}, {0, -10, 0}},
    {"ends exactly on +z bound", {0, 0, 100}, {0, 0, 24}, 1, {0, 0, 124}, {0, 0, 24}},
    {"ends exactly on -z bound", {0, 0, -100}, {0, 0, -24}, 1, {0, 0, -124}, {0, 0, -24}},
    {"crosses +x, stays outside", {120, 0, 0}, {5, 0, 0}, 1, {125, 0, 0}, {-5, 0, 0}},
    {"crosses -x", {-120, 0, 0}, {-5, 0, 0}, 1, {-125, 0, 0}, {5, 0, 0}},
    {"crosses +y at 60, not at 124", {0, 58, 0}, {0, 3, 0}, 1, {0, 61, 0}, {0, -3, 0}},
    {"crosses -y", {0, -58, 0}, {0, -3, 0}, 1, {0, -61, 0}, {0, 3, 0}},
    {"crosses +z", {0, 0, 123}, {0, 0, 2}, 1, {0, 0, 125}, {0, 0, -2}},
    {"crosses -z", {0, 0, -123}, {0, 0, -2}, 1, {0, 0, -125}, {0, 0, 2}},
    {"crosses three bounds at once", {122, 59, -122}, {4, 2, -4}, 1, {126, 61, -126}, {-4, -2, 4}},
    {"tested after moving, not before", {125, 0, 0}, {-2, 0, 0}, 1, {123, 0, 0}, {-2, 0, 0}},
    {"outside and still moving out is reversed again", {130, 0, 0}, {-1, 0, 0}, 0, {130, 0, 0}, {1, 0, 0}},
    {"zero elapsed reverses beyond a bound", {0, -70, 0}, {0, -5, 0}, 0, {0, -70, 0}, {0, 5, 0}},
    {"zero elapsed inside leaves all", {10, 20, 30}, {1, 2, 3}, 0, {10, 20, 30}, {1, 2, 3}},
};

TEST_F(LightAnimation, StepMovesThenReversesOnlyBeyondStrictBounds) {
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.what);
        // All lights get the same case, so an update that skipped or mixed up one of them fails at
        // its index.
        for (PointLight& light : g_lights) {
            Place(light, c.pos[0], c.pos[1], c.pos[2], c.velocity[0], c.velocity[1], c.velocity[2]);
        }
        UpdateLights(c.elapsed);
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            SCOPED_TRACE(i);
            const PointLight& light = g_lights[i];
            // Exact comparison works because the cases use small whole numbers and an elapsed time
            // of 0, 0.5 or 1, which floats hold without rounding.
            EXPECT_EQ(light.pos.x, c.expectedPos[0]);
            EXPECT_EQ(light.pos.y, c.expectedPos[1]);
            EXPECT_EQ(light.pos.z, c.expectedPos[2]);
            EXPECT_EQ(light.velocity.x, c.expectedVelocity[0]);
            EXPECT_EQ(light.velocity.y, c.expectedVelocity[1]);
            EXPECT_EQ(light.velocity.z, c.expectedVelocity[2]);
        }
    }
}

TEST_F(LightAnimation, EveryLightMovesWhateverTheActiveCountAndOnlyPositionsChange) {
    const int savedCount = g_numLights;
    g_numLights = 2;
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        // Each light has its own speed, so using another light's velocity would show: light 5
        // moves at 6 and must end at 3.
        Place(g_lights[i], 0, 0, 0, static_cast<float>(i + 1), 0, 0);
    }
    const PointLight before = g_lights[5];
    UpdateLights(0.5f);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        EXPECT_EQ(g_lights[i].pos.x, 0.5f * static_cast<float>(i + 1)) << i;
    }
    // Compares one run of bytes from ambient onwards, three arrays of its size and a float. This
    // relies on those members lying next to each other in PointLight.
    EXPECT_EQ(std::memcmp(g_lights[5].ambient, before.ambient, sizeof(before.ambient) * 3 + sizeof(float)), 0);
    // A failed EXPECT does not leave the function, so this line is still reached after one.
    g_numLights = savedCount;
}

TEST_F(LightAnimation, LightWithoutVelocityStaysAtTheCentreForEver) {
    Place(g_lights[6], 0, 0, 0, 0, 0, 0);
    // Repeated many times so that even a tiny drift per frame would add up to something visible.
    for (int frame = 0; frame < 1000; ++frame) {
        UpdateLights(0.25f);
    }
    EXPECT_EQ(g_lights[6].pos.x, 0.0f);
    EXPECT_EQ(g_lights[6].pos.y, 0.0f);
    EXPECT_EQ(g_lights[6].pos.z, 0.0f);
}

TEST_F(LightAnimation, LongFrameOvershootGoesBackAndForthOutsideTheBound) {
    // A 1-second frame takes the light 6 units past +124; the following 0.1-second steps of 1
    // unit cannot bring it back, so it turns at every step.
    Place(g_lights[0], 120, 0, 0, 10, 0, 0);
    // 120 + 10 * 1 = 130 lies beyond 124, so the velocity turns to -10.
    UpdateLights(1.0f);
    EXPECT_EQ(g_lights[0].pos.x, 130.0f);
    EXPECT_EQ(g_lights[0].velocity.x, -10.0f);
    UpdateLights(0.1f);
    // 130 - 1 = 129 is still outside, so the velocity turns outwards again. The comparison allows
    // a few units of rounding, because 0.1 has no exact float value.
    EXPECT_FLOAT_EQ(g_lights[0].pos.x, 129.0f);
    EXPECT_EQ(g_lights[0].velocity.x, 10.0f);
    UpdateLights(0.1f);
    EXPECT_FLOAT_EQ(g_lights[0].pos.x, 130.0f);
    EXPECT_EQ(g_lights[0].velocity.x, -10.0f);
}

TEST_F(LightAnimation, LightsStayNearTheRoomAndKeepTheirSpeed) {
    // A fixed seed gives the same headings on every run, so a failure can be reproduced.
    SeedRandomGenerator(42);
    for (PointLight& light : g_lights) {
        light.pos = {0, 0, 0};
        InitLightVelocity(light);
    }
    float speeds[MAX_LIGHTS];
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const D3DVECTOR& v = g_lights[i].velocity;
        speeds[i] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The margin covers float rounding at the two ends of the range, 80 and 120.
        EXPECT_GE(speeds[i], 80.0f - 1e-3f);
        EXPECT_LE(speeds[i], 120.0f + 1e-3f);
        EXPECT_GT(v.y, 0.0f);  // every light starts upwards
    }
    // 20000 frames of 1/60 s are about 333 seconds, enough for even slow axes to meet their bounds
    // many times.
    for (int frame = 0; frame < 20000; ++frame) {
        UpdateLights(1.0f / 60.0f);
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            const PointLight& light = g_lights[i];
            // At most one frame's travel (120 / 60 = 2 units) beyond a bound.
            ASSERT_LE(std::fabs(light.pos.x), 126.0f);
            // The same allowance for the lower height: 60 + 2. ASSERT ends the test at the first
            // stray light instead of reporting it for thousands of frames.
            ASSERT_LE(std::fabs(light.pos.y), 62.0f);
            ASSERT_LE(std::fabs(light.pos.z), 126.0f);
        }
    }
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const D3DVECTOR& v = g_lights[i].velocity;
        // Exact equality is right here: a bounce only changes a component's sign, and squaring
        // removes the sign, so not even rounding may differ.
        EXPECT_EQ(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), speeds[i]);
    }
}

}  // namespace
