// JPEG decoding through libjpeg(-turbo): every colour space it reads (greyscale, YCbCr, RGB,
// CMYK and YCCK), scaled down while decoding when the caller needs less than the full size.
#pragma once

#include "image.h"

#include <span>

namespace vellmora::d3dx {

struct JpegInfo {
    UINT width = 0;
    UINT height = 0;
    bool greyscale = false;
};

// Reads the frame header. D3DXERR_INVALIDDATA for anything that is not a JPEG, or whose claimed
// size above a megapixel its data cannot hold at one bit per 8 x 8 block (the least a Huffman
// scan spends), whatever the coding.
HRESULT ReadJpegInfo(std::span<const unsigned char> data, JpegInfo& info);

// Decodes at the smallest of libjpeg's scales (n/8) that still gives at least
// minWidth x minHeight, or at full size. Greyscale gives 1-byte texels, everything else
// X8R8G8B8. A corrupt or truncated file (any decoder warning) is D3DXERR_INVALIDDATA.
HRESULT DecodeJpeg(std::span<const unsigned char> data, UINT minWidth, UINT minHeight, Image& image);

}  // namespace vellmora::d3dx
