// Wooden boards: 4 planks per tile running along u, each plank split into one or two boards by
// end joints at its own positions. Joints are placed modulo the tile width, the grain is laid out
// in each board's own coordinates and the noise tiles, so the boards wrap in both directions.
#include <cmath>

#include "color_map.h"
#include "periodic_noise.h"

namespace vellmora::tools {
namespace {

constexpr int PLANKS = 4;
constexpr float SIZE = static_cast<float>(COLOR_MAP_SIZE);
constexpr float PLANK_WIDTH = SIZE / PLANKS;
constexpr float GAP_HALF_WIDTH = 1.4f;
constexpr std::uint32_t SEED = 0x700Du;

const Color EARLY_WOOD{0.66f, 0.45f, 0.27f};
const Color LATE_WOOD{0.42f, 0.25f, 0.13f};
const Color GAP{0.10f, 0.06f, 0.04f};

struct Board {
    std::uint32_t id;
    float distanceToJoint;  // pixels along u to the nearest end joint of this plank
    float along;            // 0 .. 1 from the board's first end to its second
};

// Joints of plank p: one or two, starting at a random position; boards between them.
Board FindBoard(int plank, float x) {
    const float start = HashUnit(plank, 1, SEED) * SIZE;
    const bool twoBoards = HashUnit(plank, 2, SEED) < 0.75f;
    const float second = start + SIZE * (0.35f + 0.3f * HashUnit(plank, 3, SEED));
    const float along = std::fmod(x - start + 2.0f * SIZE, SIZE);  // 0 at the first joint
    float toJoint = std::fmin(along, SIZE - along);
    if (!twoBoards) return {static_cast<std::uint32_t>(plank * 2), toJoint, along / SIZE};
    const float secondAlong = second - start;
    toJoint = std::fmin(toJoint, std::fabs(along - secondAlong));
    if (along < secondAlong) return {static_cast<std::uint32_t>(plank * 2), toJoint, along / secondAlong};
    return {static_cast<std::uint32_t>(plank * 2 + 1), toJoint, (along - secondAlong) / (SIZE - secondAlong)};
}

Color Shade(float x, float y) {
    const float u = x / SIZE;
    const float v = y / SIZE;
    const int plank = static_cast<int>(y / PLANK_WIDTH);
    const float across = y - static_cast<float>(plank) * PLANK_WIDTH;  // 0 .. PLANK_WIDTH
    const Board board = FindBoard(plank, x);
    const std::uint32_t id = board.id;

    // Growth rings of a flat-sawn board: distance from a pith that lies deeper below the face
    // towards one end of the board (the log's taper), which draws the cathedral arches.
    const float pithAcross = PLANK_WIDTH * (0.2f + 0.6f * HashUnit(id, 4, SEED));
    const float taper = Hash(id, 5, SEED) % 2 ? board.along : 1.0f - board.along;
    const float depth = 3.0f + (30.0f + 30.0f * HashUnit(id, 6, SEED)) * taper;
    const float wobble = 8.0f * TiledFbm(u, v, 2, 8, 3, SEED + id);
    const float offset = across - pithAcross + wobble;
    const float ringSpacing = 5.0f + 2.5f * HashUnit(id, 7, SEED);
    const float radius = std::sqrt(offset * offset + depth * depth) / ringSpacing +
                         0.35f * TiledFbm(u, v, 6, 12, 2, SEED + 30u + id);
    const float ring = radius - std::floor(radius);
    const float strength = 0.55f + 0.45f * TiledValueNoise(u, radius / 64.0f, 4, 8, SEED + 40u + id);
    const float late = strength * SmoothStep(0.45f, 0.9f, ring) * (1.0f - SmoothStep(0.92f, 1.0f, ring));

    // Fine fibres: noise stretched far along the board.
    const float fibre = TiledFbm(u, v, 4, 160, 3, SEED + 50u + id);
    const float figure = TiledFbm(u, v, 8, 16, 3, SEED + 70u + id);

    Color wood = Mix(EARLY_WOOD, LATE_WOOD, 0.7f * late);
    const float tone = 0.82f + 0.3f * HashUnit(id, 8, SEED);
    const float warmth = HashUnit(id, 9, SEED) - 0.5f;
    wood = {wood.r * (1.0f + 0.08f * warmth), wood.g, wood.b * (1.0f - 0.15f * warmth)};
    wood = Scale(wood, tone * (1.0f + 0.16f * fibre + 0.08f * figure));

    // Worn, slightly rounded board edges, then the dark gaps between boards.
    const float toLongEdge = std::fmin(across, PLANK_WIDTH - across);
    const float toEdge = std::fmin(toLongEdge, board.distanceToJoint);
    wood = Scale(wood, 0.85f + 0.15f * SmoothStep(GAP_HALF_WIDTH, GAP_HALF_WIDTH + 5.0f, toEdge));
    return Mix(GAP, wood, SmoothStep(GAP_HALF_WIDTH - 0.6f, GAP_HALF_WIDTH + 0.6f, toEdge));
}

}  // namespace

RgbImage GenerateWoodColorMap() { return Render(COLOR_MAP_SIZE, Shade); }

}  // namespace vellmora::tools
