// CPU images for texture loading: 32-bit texels in the memory order of D3DFMT_X8R8G8B8
// (one DWORD 0xXXRRGGBB each), rows top to bottom, tightly packed.
#pragma once

#include <windows_types.h>

#include <vector>

namespace vellmora::d3dx {

struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> texels;
};

// Largest image side accepted from a file; larger ones are treated as bad data.
constexpr UINT kMaxImageSide = 16384;

UINT NextPowerOfTwo(UINT n);
// Number of levels of a full mip chain down to 1 x 1.
UINT FullMipCount(UINT width, UINT height);

// Bilinear resampling with texel centres aligned; a copy when the size is unchanged.
Image Resample(const Image& source, UINT width, UINT height);
// The next mip level: each texel the box average of the (up to) 2 x 2 texels above it.
Image HalveBox(const Image& source);

}  // namespace vellmora::d3dx
