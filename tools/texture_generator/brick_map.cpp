// Brick wall: 12 courses of 4 bricks in running bond per tile, so a 64-unit repeat shows bricks
// of 16 x 5.3 units. Odd courses shift by half a brick; with an even course count and a whole
// number of bricks per course the bond wraps in both directions.
#include <cmath>

#include "color_map.h"
#include "periodic_noise.h"

namespace vellmora::tools {
namespace {

constexpr int COURSES = 12;
constexpr int BRICKS_PER_COURSE = 4;
constexpr float SIZE = static_cast<float>(COLOR_MAP_SIZE);
constexpr float COURSE_HEIGHT = SIZE / COURSES;
constexpr float BRICK_LENGTH = SIZE / BRICKS_PER_COURSE;
constexpr float MORTAR_HALF_WIDTH = 3.0f;
constexpr std::uint32_t SEED = 0xB71C0u;
// Moves the bond off the tile's edges so that no joint runs along them.
constexpr float LAYOUT_SHIFT_X = 37.0f;
constexpr float LAYOUT_SHIFT_Y = 13.0f;

const Color BRICK_PALETTE[] = {
    {0.56f, 0.24f, 0.16f}, {0.63f, 0.31f, 0.20f}, {0.50f, 0.21f, 0.15f},
    {0.67f, 0.38f, 0.25f}, {0.45f, 0.22f, 0.17f}, {0.60f, 0.27f, 0.17f},
};
const Color DARK_BRICK{0.33f, 0.17f, 0.13f};
const Color MORTAR{0.66f, 0.63f, 0.58f};

Color Shade(float pixelX, float pixelY) {
    const float x = pixelX + LAYOUT_SHIFT_X;
    const float y = pixelY + LAYOUT_SHIFT_Y;
    const float u = x / SIZE;
    const float v = y / SIZE;
    const int unwrappedCourse = static_cast<int>(y / COURSE_HEIGHT);
    const int course = Wrap(unwrappedCourse, COURSES);
    // Running bond plus a small per-course wander, the same for every joint of the course.
    const float shift = (course % 2) * 0.5f * BRICK_LENGTH + (HashUnit(course, 1, SEED) - 0.5f) * 10.0f;
    const float along = x - shift;
    const int column = static_cast<int>(std::floor(along / BRICK_LENGTH));
    const float lx = along - static_cast<float>(column) * BRICK_LENGTH;
    const float ly = y - static_cast<float>(unwrappedCourse) * COURSE_HEIGHT;
    const auto brickId = static_cast<std::uint32_t>(course * BRICKS_PER_COURSE + Wrap(column, BRICKS_PER_COURSE));

    // Distance to the nearest joint centre line, roughened so the arrises look chipped.
    const float toEdge = std::fmin(std::fmin(lx, BRICK_LENGTH - lx), std::fmin(ly, COURSE_HEIGHT - ly));
    const float rough = 1.3f * TiledFbm(u, v, 48, 48, 3, SEED + 2);
    const float edge = toEdge + rough;
    const float brickAmount = SmoothStep(MORTAR_HALF_WIDTH - 0.7f, MORTAR_HALF_WIDTH + 0.7f, edge);

    // Mortar: sandy grain, darker in the recess next to the bricks.
    const float sand = TiledFbm(u, v, 128, 128, 2, SEED + 3);
    Color mortar = Scale(MORTAR, 0.92f + 0.10f * sand);
    mortar = Scale(mortar, 0.78f + 0.22f * SmoothStep(0.0f, MORTAR_HALF_WIDTH, MORTAR_HALF_WIDTH - edge + 0.5f));

    // Brick body: its own clay colour and firing, mottled surface, pits, burnt ends.
    Color clay = BRICK_PALETTE[Hash(brickId, 2, SEED) % 6];
    if (HashUnit(brickId, 3, SEED) < 0.12f) clay = Mix(clay, DARK_BRICK, 0.7f);
    clay = Scale(clay, 0.86f + 0.26f * HashUnit(brickId, 4, SEED));
    const float mottle = TiledFbm(u, v, 16, 16, 4, SEED + 5);
    const float grain = TiledFbm(u, v, 128, 128, 2, SEED + 6);
    const float burn = SmoothStep(0.3f, 1.0f, std::fabs(lx / BRICK_LENGTH - 0.5f) * 2.0f) *
                       HashUnit(brickId, 5, SEED);
    Color brick = Scale(clay, 1.0f + 0.16f * mottle + 0.08f * grain - 0.25f * burn);
    const float pit = TiledValueNoise(u, v, 256, 256, SEED + 7);
    if (pit > 0.86f) brick = Scale(brick, 0.72f);
    // Light from above: top arris a little brighter, bottom one in shadow.
    const float bevel = SmoothStep(MORTAR_HALF_WIDTH + 3.0f, MORTAR_HALF_WIDTH, edge);
    const float fromTop = ly < COURSE_HEIGHT * 0.5f ? 1.0f : -1.0f;
    brick = Scale(brick, 1.0f + 0.10f * bevel * fromTop);
    return Mix(mortar, brick, brickAmount);
}

}  // namespace

RgbImage GenerateBrickColorMap() { return Render(COLOR_MAP_SIZE, Shade); }

}  // namespace vellmora::tools
