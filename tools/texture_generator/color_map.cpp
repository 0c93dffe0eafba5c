/*
 * Holds the colour arithmetic the map generators shade with, the ordered table of those
 * generators, and the JPEG writer for their images. A caller walks the table, calls an entry's
 * function to get an image and passes that to WriteJpeg, which compresses in memory before it
 * opens the output file. Mix and Scale don't clamp, so a colour may exceed 1 until Render
 * saturates it.
 */
#include "color_map.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <turbojpeg.h>

namespace vellmora::tools {

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s}; }

float Saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }

float SmoothStep(float edge0, float edge1, float x) {
    // The edges must differ, since their difference is the divisor. Edges 2 and 4 with x = 2.5
    // give t = 0.25 and a result of 0.15625.
    const float t = Saturate((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

const std::vector<NamedColorMap>& ColorMaps() {
    static const std::vector<NamedColorMap> maps{
        {"brick_color_map.jpg", &GenerateBrickColorMap},
        {"wood_color_map.jpg", &GenerateWoodColorMap},
        {"stone_color_map.jpg", &GenerateStoneColorMap},
    };
    return maps;
}

bool WriteJpeg(const RgbImage& image, int quality, const std::string& path, std::string& error) {
    std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), &tjDestroy);
    if (!compressor) {
        error = "cannot create a JPEG compressor";
        return false;
    }
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // Pitch 0 means tightly packed rows, as Render lays them out. Because jpeg starts null,
    // TurboJPEG allocates the buffer, and tjFree must release it.
    if (tjCompress2(compressor.get(), image.rgb.data(), image.width, 0, image.height, TJPF_RGB, &jpeg, &jpegSize,
                    TJSAMP_444, quality, TJFLAG_ACCURATEDCT) != 0) {
        error = tjGetErrorStr2(compressor.get());
        tjFree(jpeg);
        return false;
    }
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, &tjFree);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || std::fwrite(owned.get(), 1, jpegSize, file.get()) != jpegSize) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace vellmora::tools
