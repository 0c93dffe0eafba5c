// CPU images for texture loading, rows top to bottom, tightly packed: either 4 bytes per texel
// in the memory order of D3DFMT_X8R8G8B8 (B, G, R, X) or 1 byte per texel (D3DFMT_L8).
#pragma once

#include <windows_types.h>

#include <vector>

namespace vellmora::d3dx {

struct Image {
    UINT width = 0;
    UINT height = 0;
    UINT texelBytes = 4;
    std::vector<unsigned char> bytes;
};

UINT NextPowerOfTwo(UINT n);
// Number of levels of a full mip chain down to 1 x 1.
UINT FullMipCount(UINT width, UINT height);

// Bilinear resampling with texel centres aligned; a copy when the size is unchanged.
Image Resample(Image source, UINT width, UINT height);
// The next mip level: each texel the box average of the (up to) 2 x 2 texels above it.
Image HalveBox(const Image& source);

}  // namespace vellmora::d3dx
