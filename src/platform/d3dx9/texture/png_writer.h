// PNG files through libpng's simplified interface: 8 bits per channel, RGB or RGBA.
#pragma once

#include <string>
#include <vector>

namespace vellmora::d3dx {

struct PngPicture {
    unsigned width = 0;
    unsigned height = 0;
    bool alpha = false;
    // Rows top to bottom, tightly packed: R, G, B (and A) bytes per pixel.
    std::vector<unsigned char> bytes;
};

// Writes the picture to path, replacing any file there; false with libpng's reason in error,
// and no file left behind, when it cannot.
bool WritePng(const char* path, const PngPicture& picture, std::string& error);

}  // namespace vellmora::d3dx
