// Stone floor: irregular slabs from a Voronoi diagram of 5 x 5 jittered points on the tile,
// taken across the edges so slabs and grout wrap; a periodic warp bends the straight borders.
#include <cmath>

#include "color_map.h"
#include "periodic_noise.h"

namespace vellmora::tools {
namespace {

constexpr int SLABS = 5;
constexpr float SIZE = static_cast<float>(COLOR_MAP_SIZE);
constexpr float GROUT_HALF_WIDTH = 2.6f;  // pixels
constexpr std::uint32_t SEED = 0x5701Eu;

const Color STONE_PALETTE[] = {
    {0.56f, 0.54f, 0.51f}, {0.60f, 0.57f, 0.52f}, {0.50f, 0.50f, 0.51f},
    {0.45f, 0.43f, 0.40f}, {0.57f, 0.55f, 0.49f},
};
const Color GROUT{0.26f, 0.25f, 0.23f};

Color Shade(float x, float y) {
    const float u = x / SIZE;
    const float v = y / SIZE;
    const float warpU = 0.012f * TiledFbm(u, v, 4, 4, 3, SEED + 1);
    const float warpV = 0.012f * TiledFbm(u, v, 4, 4, 3, SEED + 2);
    const VoronoiSample cell = TiledVoronoi(u + warpU, v + warpV, SLABS, 0.85f, SEED);
    const auto slab = static_cast<std::uint32_t>(cell.cellY * SLABS + cell.cellX);
    const float toGrout = cell.edgeDistance * SIZE / SLABS + 1.2f * TiledFbm(u, v, 64, 64, 2, SEED + 3);

    // Each slab its own stone and shade; cloudy mottling, speckle of darker and lighter grains.
    Color stone = STONE_PALETTE[Hash(slab, 1, SEED) % 5];
    stone = Scale(stone, 0.84f + 0.28f * HashUnit(slab, 2, SEED));
    const float cloud = TiledFbm(u, v, 6, 6, 5, SEED + 10u + slab);
    const float grain = TiledFbm(u, v, 96, 96, 2, SEED + 4);
    stone = Scale(stone, 1.0f + 0.20f * cloud + 0.07f * grain);
    const float speck = TiledValueNoise(u, v, 384, 384, SEED + 5);
    if (speck > 0.9f) stone = Scale(stone, 0.75f);
    if (speck < 0.05f) stone = Mix(stone, Color{0.80f, 0.78f, 0.74f}, 0.5f);
    // Worn edges: slightly darker where feet and dirt meet the grout.
    stone = Scale(stone, 0.82f + 0.18f * SmoothStep(GROUT_HALF_WIDTH, GROUT_HALF_WIDTH + 8.0f, toGrout));

    const Color grout = Scale(GROUT, 0.9f + 0.2f * TiledValueNoise(u, v, 128, 128, SEED + 6));
    return Mix(grout, stone, SmoothStep(GROUT_HALF_WIDTH - 0.7f, GROUT_HALF_WIDTH + 0.7f, toGrout));
}

}  // namespace

RgbImage GenerateStoneColorMap() { return Render(COLOR_MAP_SIZE, Shade); }

}  // namespace vellmora::tools
