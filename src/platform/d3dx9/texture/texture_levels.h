// The levels of a texture loaded from a file, built on the CPU as D3DX's default-sized load
// does: each side rounded up to a power of two, then halved until the device accepts it, and
// the full mip chain down to 1 x 1.
#pragma once

#include "image.h"

#include <d3d9types.h>

#include <span>
#include <vector>

namespace vellmora::d3dx {

struct TextureLevels {
    D3DFORMAT format = D3DFMT_X8R8G8B8;  // D3DFMT_L8 for greyscale images
    std::vector<Image> levels;
};

// maxWidth and maxHeight are the device's texture limits (used up to 8192). An image claiming
// more than 16 times the pixels of that largest texture is D3DXERR_INVALIDDATA, read no further.
HRESULT BuildTextureLevels(std::span<const unsigned char> file, UINT maxWidth, UINT maxHeight, TextureLevels& out);

}  // namespace vellmora::d3dx
