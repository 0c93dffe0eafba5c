/*
 * Reads a whole PNG with libpng's simplified API, header first and pixels second, and turns a
 * failure of either step into a test failure.
 */
#include "png_file.h"

#include <gtest/gtest.h>

namespace vellmora::test {

PngFile ReadPngFile(const std::string& path, std::optional<png_uint_32> asFormat) {
    PngFile png;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return png;
    }
    png.width = image.width;
    png.height = image.height;
    png.format = image.format;
    // Set between the two steps, so the buffer size and the decoding both follow it.
    if (asFormat) image.format = *asFormat;
    png.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        png.pixels.clear();
    }
    return png;
}

}  // namespace vellmora::test
