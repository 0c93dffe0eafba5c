// Light motion: a random start velocity per light, straight flight, and a bounce that only
// reverses the velocity component of the axis whose plane was crossed.
#pragma once

#include "scene/scene_state.h"

// The pseudo-random generator of the light velocities: values uniform over 0 to
// RANDOM_VALUE_MAX inclusive, like the classic rand with a RAND_MAX of 32767.
constexpr int RANDOM_VALUE_MAX = 32767;
void SeedRandomGenerator(unsigned int seed);
int NextRandomValue();

// Lets tests choose the draws; a null source restores the generator. Returns the previous source.
using RandomValueSource = int (*)();
RandomValueSource SetRandomValueSource(RandomValueSource source);

// Sets light.velocity from two draws: the first decides the speed, the second the heading.
void InitLightVelocity(PointLight& light);
// Moves all MAX_LIGHTS lights by elapsed seconds and reverses velocity components at the bounds.
void UpdateLights(float elapsed);
