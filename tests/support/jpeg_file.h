// Writes test pictures as JPEG in memory, for the decoding tests and the hostile-content runs.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <jpeglib.h>

namespace vellmora::test {

// A width x height picture of `components` samples a pixel in `input`'s colour space.
// configure chooses the coding after libjpeg's defaults are set; fillRow writes scanline y.
std::string EncodeJpeg(unsigned width, unsigned height, int components, J_COLOR_SPACE input,
                       const std::function<void(jpeg_compress_struct&)>& configure,
                       const std::function<void(unsigned y, unsigned char* row)>& fillRow);

}  // namespace vellmora::test
