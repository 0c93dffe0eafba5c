#include "image.h"

#include <algorithm>
#include <cmath>

namespace vellmora::d3dx {
namespace {

DWORD Channel(DWORD texel, int shift) { return (texel >> shift) & 0xFF; }

}  // namespace

UINT NextPowerOfTwo(UINT n) {
    UINT p = 1;
    while (p < n) p <<= 1;
    return p;
}

UINT FullMipCount(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

Image Resample(const Image& source, UINT width, UINT height) {
    if (source.width == width && source.height == height) return source;
    Image out{width, height, std::vector<DWORD>(size_t(width) * height)};
    const auto sourceCoordinate = [](UINT i, UINT from, UINT to) {
        const float s = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
        return std::clamp(s, 0.0f, static_cast<float>(from - 1));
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
            const DWORD t00 = source.texels[size_t(y0) * source.width + x0];
            const DWORD t01 = source.texels[size_t(y0) * source.width + x1];
            const DWORD t10 = source.texels[size_t(y1) * source.width + x0];
            const DWORD t11 = source.texels[size_t(y1) * source.width + x1];
            DWORD texel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const float top = static_cast<float>(Channel(t00, shift)) * (1 - fx) + static_cast<float>(Channel(t01, shift)) * fx;
                const float bottom = static_cast<float>(Channel(t10, shift)) * (1 - fx) + static_cast<float>(Channel(t11, shift)) * fx;
                texel |= static_cast<DWORD>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
            }
            out.texels[size_t(y) * width + x] = texel;
        }
    }
    return out;
}

Image HalveBox(const Image& source) {
    const UINT width = std::max(source.width / 2, 1u), height = std::max(source.height / 2, 1u);
    const UINT stepX = source.width > 1 ? 2 : 1, stepY = source.height > 1 ? 2 : 1;
    const DWORD count = stepX * stepY;
    Image out{width, height, std::vector<DWORD>(size_t(width) * height)};
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            DWORD texel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                DWORD sum = 0;
                for (UINT dy = 0; dy < stepY; ++dy) {
                    for (UINT dx = 0; dx < stepX; ++dx) {
                        sum += Channel(source.texels[size_t(y * stepY + dy) * source.width + x * stepX + dx], shift);
                    }
                }
                texel |= ((sum + count / 2) / count) << shift;
            }
            out.texels[size_t(y) * width + x] = texel;
        }
    }
    return out;
}

}  // namespace vellmora::d3dx
