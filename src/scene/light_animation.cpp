/*
 * Gives each light a random start velocity and moves it in straight lines between bounce planes
 * set slightly inside the room. The draws come from a small generator, or from a replacement
 * source if one is set. Generator state and source are plain globals, so the order of calls
 * decides which light gets which values.
 */
#include "scene/light_animation.h"

#include <cmath>

namespace {

// The classic portable rand: 15-bit results from a 32-bit linear congruential state.
unsigned int randomState = 1;
RandomValueSource randomSource = nullptr;

// Both ends are included: 0 gives 0.0 and 32767 gives 1.0.
double NextRandomFraction() { return NextRandomValue() / static_cast<double>(RANDOM_VALUE_MAX); }

constexpr float LIGHT_ELEVATION = 3.141592654f / 4.0f;

void Bounce(float coordinate, float max, float min, float& velocity) {
    if (coordinate > max) {
        velocity = -velocity;
    }
    if (coordinate < min) {
        velocity = -velocity;
    }
}

}  // namespace

void SeedRandomGenerator(unsigned int seed) { randomState = seed; }

int NextRandomValue() {
    if (randomSource != nullptr) {
        return randomSource();
    }
    // Unsigned arithmetic wraps, which the generator relies on. From state 1 the new state is
    // 1103527590, and its upper bits give 16838.
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState / 65536u) % 32768u);
}

RandomValueSource SetRandomValueSource(RandomValueSource source) {
    const RandomValueSource previous = randomSource;
    randomSource = source;
    return previous;
}

void InitLightVelocity(PointLight& light) {
    // The speed lies between 80 and 120 units per second.
    const float speed = static_cast<float>(80.0 + NextRandomFraction() * 80.0 * 0.5);
    const float azimuth = static_cast<float>(NextRandomFraction() * 360.0 * DEGREES_TO_RADIANS);
    light.velocity.x = std::cos(azimuth) * std::cos(LIGHT_ELEVATION) * speed;
    // The elevation is fixed at 45 degrees, so each light starts upwards at about 0.707 of its
    // speed.
    light.velocity.y = std::sin(LIGHT_ELEVATION) * speed;
    light.velocity.z = std::sin(azimuth) * std::cos(LIGHT_ELEVATION) * speed;
}

void UpdateLights(float elapsed) {
    // The planes lie at 124 in x and z and at 60 in y.
    const float maxX = ROOM_HALF_WIDTH - LIGHT_BOUNCE_MARGIN;
    const float minX = -maxX;
    const float maxY = ROOM_HALF_HEIGHT - LIGHT_BOUNCE_MARGIN;
    const float minY = -maxY;
    const float maxZ = ROOM_HALF_DEPTH - LIGHT_BOUNCE_MARGIN;
    const float minZ = -maxZ;

    for (PointLight& light : g_lights) {
        light.pos.x += light.velocity.x * elapsed;
        light.pos.y += light.velocity.y * elapsed;
        light.pos.z += light.velocity.z * elapsed;

        // Positions are never clamped: the reversed velocity brings the light back.
        Bounce(light.pos.x, maxX, minX, light.velocity.x);
        Bounce(light.pos.y, maxY, minY, light.velocity.y);
        Bounce(light.pos.z, maxZ, minZ, light.velocity.z);
    }
}
