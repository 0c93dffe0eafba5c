/*
 * Computes mip sizes and filters 8-bit images, handling each byte of a texel as a separate channel
 * so that greyscale and colour share one path. Both filters write a newly allocated, tightly
 * packed image with the source's texelBytes. They index the source unchecked, so its bytes must
 * hold width * height * texelBytes and neither side may be 0.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

namespace vellmora::d3dx {

// 5 gives 8; 0 and 1 give 1. Above 2^31 the result stays 0x80000000, since one more shift would
// make p 0 and the loop endless.
UINT NextPowerOfTwo(UINT n) {
    UINT p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

UINT FullMipCount(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

Image Resample(Image source, UINT width, UINT height) {
    if (source.width == width && source.height == height) return source;
    const UINT channels = source.texelBytes;
    Image out{width, height, channels, std::vector<unsigned char>(size_t(width) * height * channels)};
    const auto sourceCoordinate = [](UINT i, UINT from, UINT to) {
        // Shrinking 4 texels to 2 samples at 0.5 and 2.5, midway between pairs. Enlarging 2 to 4
        // starts at -0.25, which the clamp raises to 0 so that the cast to UINT stays valid.
        const float s = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
        return std::clamp(s, 0.0f, static_cast<float>(from - 1));
    };
    const auto at = [&](UINT x, UINT y, UINT c) {
        return static_cast<float>(source.bytes[(size_t(y) * source.width + x) * channels + c]);
    };
    for (UINT y = 0; y < height; ++y) {
        const float sy = sourceCoordinate(y, source.height, height);
        const auto y0 = static_cast<UINT>(sy);
        const UINT y1 = std::min(y0 + 1, source.height - 1);
        const float fy = sy - static_cast<float>(y0);
        for (UINT x = 0; x < width; ++x) {
            const float sx = sourceCoordinate(x, source.width, width);
            const auto x0 = static_cast<UINT>(sx);
            const UINT x1 = std::min(x0 + 1, source.width - 1);
            const float fx = sx - static_cast<float>(x0);
            for (UINT c = 0; c < channels; ++c) {
                const float top = at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx;
                const float bottom = at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx;
                out.bytes[(size_t(y) * width + x) * channels + c] =
                    static_cast<unsigned char>(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return out;
}

Image HalveBox(const Image& source) {
    const UINT width = std::max(source.width / 2, 1u), height = std::max(source.height / 2, 1u);
    // A side of 1 is read once instead of past its edge. An odd side loses its last texel: 5 gives
    // 2, and column 4 is not read.
    const UINT stepX = source.width > 1 ? 2 : 1, stepY = source.height > 1 ? 2 : 1;
    const UINT count = stepX * stepY;
    const UINT channels = source.texelBytes;
    Image out{width, height, channels, std::vector<unsigned char>(size_t(width) * height * channels)};
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            for (UINT c = 0; c < channels; ++c) {
                UINT sum = 0;
                for (UINT dy = 0; dy < stepY; ++dy) {
                    for (UINT dx = 0; dx < stepX; ++dx) {
                        sum += source.bytes[(size_t(y * stepY + dy) * source.width + x * stepX + dx) * channels + c];
                    }
                }
                // Half the count is added to round to nearest: a sum of 10 over 4 texels gives 3.
                out.bytes[(size_t(y) * width + x) * channels + c] = static_cast<unsigned char>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

}  // namespace vellmora::d3dx
