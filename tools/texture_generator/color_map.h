// The three colour maps of the room, generated from a fixed seed into a square RGB image whose
// content is periodic over its size, so it repeats without a seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellmora::tools {

constexpr int COLOR_MAP_SIZE = 512;

struct Color {
    float r = 0, g = 0, b = 0;
};

Color Mix(const Color& a, const Color& b, float t);
Color Scale(const Color& c, float s);
float Saturate(float x);
float SmoothStep(float edge0, float edge1, float x);

// Row-major 8-bit RGB, rows top to bottom (row 0 is v = 0).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Fills an image by evaluating shade(x, y) at each pixel centre, x and y in pixels.
template <typename Shade>
RgbImage Render(int size, Shade&& shade) {
    RgbImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
    auto toByte = [](float c) { return static_cast<std::uint8_t>(Saturate(c) * 255.0f + 0.5f); };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Color c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * size + x) * 3];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    }
    return image;
}

RgbImage GenerateBrickColorMap();  // running-bond brick courses with mortar
RgbImage GenerateWoodColorMap();   // planks with grain, end joints and gaps
RgbImage GenerateStoneColorMap();  // irregular slabs with grout

struct NamedColorMap {
    const char* fileName;
    RgbImage (*generate)();
};
// The maps in the order the room uses them: walls, ceiling, floor.
const std::vector<NamedColorMap>& ColorMaps();

// Writes a baseline JPEG (4:4:4, the given quality). False with a message on failure.
bool WriteJpeg(const RgbImage& image, int quality, const std::string& path, std::string& error);

}  // namespace vellmora::tools
