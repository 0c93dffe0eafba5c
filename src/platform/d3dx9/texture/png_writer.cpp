/*
 * Checks that a picture's byte count matches its dimensions, then has libpng write it out as a PNG
 * file.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>

namespace vellmora::d3dx {

bool WritePng(const char* path, const PngPicture& picture, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = picture.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const png_int_32 stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // libpng gets only a pointer and a stride, so the length must be proven here: 10 x 4 RGB needs
    // 30 * 4 = 120 bytes.
    if (picture.bytes.size() != static_cast<std::size_t>(stride) * picture.height) {
        error = "the pixels do not fill the picture";
        return false;
    }
    if (png_image_write_to_file(&image, path, 0, picture.bytes.data(), stride, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        std::remove(path);
        return false;
    }
    return true;
}

}  // namespace vellmora::d3dx
