// Random numbers and noise that tile: every function here is periodic over the whole image, so a
// colour map built from them repeats without a seam. The randomness is a counter-based generator
// (a hash of lattice coordinates and a seed) of our own, so the output is the same on every
// standard library and independent of evaluation order.
#pragma once

#include <cstdint>

namespace vellmora::tools {

// Integer hash of a lattice point; the base of all the noise below.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
// Hash mapped to [0, 1).
float HashUnit(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

// Wraps i into 0 .. period - 1 for negative i too.
int Wrap(int i, int period);

// Value noise in [0, 1] on a lattice of periodX x periodY cells; (u, v) in tile units, where the
// tile [0, 1) x [0, 1) holds the whole lattice, so the noise repeats with the tile.
float TiledValueNoise(float u, float v, int periodX, int periodY, std::uint32_t seed);

// Gradient noise, roughly in [-1, 1], same tiling.
float TiledGradientNoise(float u, float v, int periodX, int periodY, std::uint32_t seed);

// Sum of octaves of gradient noise, frequency doubling per octave (so every octave tiles),
// amplitude halving; normalised to roughly [-1, 1].
float TiledFbm(float u, float v, int baseX, int baseY, int octaves, std::uint32_t seed);

struct VoronoiSample {
    int cellX = 0;           // wrapped lattice cell of the nearest feature point
    int cellY = 0;
    float nearest = 0;       // distance to that point, in cells
    float edgeDistance = 0;  // distance to the nearest cell border, in cells
};

// Voronoi diagram of one jittered feature point per cell on a cells x cells lattice over the
// tile, with neighbours taken across the tile's edges, so cells and borders wrap.
VoronoiSample TiledVoronoi(float u, float v, int cells, float jitter, std::uint32_t seed);

}  // namespace vellmora::tools
