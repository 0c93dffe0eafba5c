/*
 * Turns integer hashes of lattice coordinates into tiling noise and Voronoi cells. Lattice indices
 * pass through Wrap before they are hashed, so opposite sides of the tile share their random
 * values and the pattern repeats when u or v grows by 1. Value and gradient noise both take their
 * cell from Locate and their blend weights from Fade, and TiledFbm stacks gradient noise. No state
 * survives a call, and periods and cell counts must be positive.
 */
#include "periodic_noise.h"

#include <algorithm>
#include <cmath>

namespace vellmora::tools {
namespace {

// The slope and curvature are zero at 0 and 1, so neighbouring cells join without visible creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

struct LatticeCell {
    int x0, y0, x1, y1;
    float fx, fy;
};

LatticeCell Locate(float u, float v, int periodX, int periodY) {
    const float x = u * static_cast<float>(periodX);
    const float y = v * static_cast<float>(periodY);
    // Floor, unlike a plain cast, keeps the fraction in range for negative input: x = -0.25 with
    // period 4 gives x0 = 3, x1 = 0 and fx = 0.75.
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    const int ix = static_cast<int>(floorX);
    const int iy = static_cast<int>(floorY);
    return {Wrap(ix, periodX), Wrap(iy, periodY), Wrap(ix + 1, periodX), Wrap(iy + 1, periodY), x - floorX,
            y - floorY};
}

// The hash picks an angle, so the gradient has unit length; its dot product with the offset from
// the corner is zero at the corner itself.
float Gradient(int x, int y, std::uint32_t seed, float dx, float dy) {
    const float angle = HashUnit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) * 6.28318531f;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

}  // namespace

std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Three rounds of a well-mixing 32-bit finaliser, one per input.
    std::uint32_t h = 0x9E3779B9u;
    for (std::uint32_t word : {a, b, c}) {
        // Mixes each word into the state left by the previous one, so argument order matters.
        h ^= word + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h ^= h >> 16;
        h *= 0x21F0AAADu;
        h ^= h >> 15;
        h *= 0x735A2D97u;
        h ^= h >> 15;
    }
    return h;
}

float HashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Keeps the top 24 bits, which a float holds exactly; converting all 32 could round up to 1.0.
    return static_cast<float>(Hash(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

int Wrap(int i, int period) {
    // The remainder takes the sign of i: -1 % 5 is -1, which then becomes 4.
    const int r = i % period;
    return r < 0 ? r + period : r;
}

float TiledValueNoise(float u, float v, int periodX, int periodY, std::uint32_t seed) {
    const LatticeCell c = Locate(u, v, periodX, periodY);
    auto at = [seed](int x, int y) { return HashUnit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed); };
    const float sx = Fade(c.fx);
    const float sy = Fade(c.fy);
    return Lerp(Lerp(at(c.x0, c.y0), at(c.x1, c.y0), sx), Lerp(at(c.x0, c.y1), at(c.x1, c.y1), sx), sy);
}

float TiledGradientNoise(float u, float v, int periodX, int periodY, std::uint32_t seed) {
    const LatticeCell c = Locate(u, v, periodX, periodY);
    const float n00 = Gradient(c.x0, c.y0, seed, c.fx, c.fy);
    const float n10 = Gradient(c.x1, c.y0, seed, c.fx - 1.0f, c.fy);
    const float n01 = Gradient(c.x0, c.y1, seed, c.fx, c.fy - 1.0f);
    const float n11 = Gradient(c.x1, c.y1, seed, c.fx - 1.0f, c.fy - 1.0f);
    const float sx = Fade(c.fx);
    const float sy = Fade(c.fy);
    // At the cell centre each corner is sqrt(0.5) away, which limits the blend there to about
    // 0.707; sqrt(2) scales that to 1.
    return 1.41421356f * Lerp(Lerp(n00, n10, sx), Lerp(n01, n11, sx), sy);
}

float TiledFbm(float u, float v, int baseX, int baseY, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        // Shifting keeps the period whole: base 4 gives 4, 8, 16. Each octave's own seed gives it
        // different gradients.
        sum += amplitude * TiledGradientNoise(u, v, baseX << octave, baseY << octave, seed + 101u * static_cast<std::uint32_t>(octave));
        total += amplitude;
        amplitude *= 0.5f;
    }
    // Three octaves divide by 1.75. At least one octave is required, or this becomes 0 / 0.
    return sum / total;
}

VoronoiSample TiledVoronoi(float u, float v, int cells, float jitter, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    // Feature point of the lattice cell (ix + dx, iy + dy), relative to the sample.
    auto feature = [&](int dx, int dy, float& px, float& py) {
        const auto cx = static_cast<std::uint32_t>(Wrap(ix + dx, cells));
        const auto cy = static_cast<std::uint32_t>(Wrap(iy + dy, cells));
        // The position uses unwrapped indices, so a neighbour across the tile's edge stays beside
        // the sample. Jitter 0.85 keeps the point between 0.075 and 0.925 of its cell.
        px = static_cast<float>(ix + dx) + 0.5f + jitter * (HashUnit(cx, cy, seed) - 0.5f) - x;
        py = static_cast<float>(iy + dy) + 0.5f + jitter * (HashUnit(cx, cy, seed ^ 0x5bd1e995u) - 0.5f) - y;
    };

    VoronoiSample result;
    float bestX = 0, bestY = 0;
    float best = 1e30f;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            float px, py;
            feature(dx, dy, px, py);
            const float d = px * px + py * py;
            if (d < best) {
                best = d;
                bestX = px;
                bestY = py;
                result.cellX = Wrap(ix + dx, cells);
                result.cellY = Wrap(iy + dy, cells);
            }
        }
    }
    result.nearest = std::sqrt(best);

    // Exact distance to the border: the nearest bisector between the winner and any neighbour.
    float edge = 1e30f;
    // Needs a second pass because the bisectors depend on the final winner.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            float px, py;
            feature(dx, dy, px, py);
            const float ex = px - bestX;
            const float ey = py - bestY;
            const float lengthSq = ex * ex + ey * ey;
            // Skips the winner itself, whose zero length would be a divisor below.
            if (lengthSq < 1e-8f) continue;
            const float length = std::sqrt(lengthSq);
            const float mx = 0.5f * (px + bestX);
            const float my = 0.5f * (py + bestY);
            // Projects the midpoint onto the direction from winner to neighbour. With the winner
            // at (-0.2, 0) and a neighbour at (0.8, 0), the border is 0.3 away.
            edge = std::min(edge, (mx * ex + my * ey) / length);
        }
    }
    result.edgeDistance = edge;
    return result;
}

}  // namespace vellmora::tools
