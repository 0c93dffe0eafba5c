// A PNG file as the tests see it: its size, its own pixel format and its pixels, read by libpng.
#pragma once

#include <png.h>

#include <optional>
#include <string>
#include <vector>

namespace vellmora::test {

struct PngFile {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_uint_32 format = 0;              // the file's own PNG_FORMAT_*
    std::vector<unsigned char> pixels;   // in the format asked for, else the file's; empty on failure
};

// A failure to read is a test failure naming the file.
PngFile ReadPngFile(const std::string& path, std::optional<png_uint_32> asFormat = std::nullopt);

}  // namespace vellmora::test
