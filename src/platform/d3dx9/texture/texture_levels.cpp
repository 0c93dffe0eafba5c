#include "texture_levels.h"

#include "jpeg_decoder.h"

#include <d3dx9.h>

#include <algorithm>

namespace vellmora::d3dx {
namespace {

// The largest texture a D3D9-class device holds is 8192 x 8192; what a device reports beyond
// that is not used for a file's texture (at 16384 x 16384 it and its chain take 1.4 GB).
constexpr UINT kMaxSide = 8192;
// Decoding scales down by up to 1/8 per side, but costs time in proportion to the pixels the
// file claims: at most 4 x 4 times the largest texture the device takes is decoded.
constexpr unsigned long long kMaxOversize = 16;

// A 300 texel side becomes 512, then 256 if the limit is 256.
UINT DefaultSide(UINT imageSide, UINT deviceLimit) {
    UINT side = NextPowerOfTwo(imageSide);
    while (side > 1 && side > deviceLimit) side >>= 1;
    return side;
}

}  // namespace

HRESULT BuildTextureLevels(std::span<const unsigned char> file, UINT maxWidth, UINT maxHeight, TextureLevels& out) {
    JpegInfo info;
    HRESULT hr = ReadJpegInfo(file, info);
    if (FAILED(hr)) return hr;
    maxWidth = std::clamp(maxWidth, 1u, kMaxSide);
    maxHeight = std::clamp(maxHeight, 1u, kMaxSide);
    // Refused before anything the size of the image is allocated, for every coding.
    const unsigned long long claimed = static_cast<unsigned long long>(info.width) * info.height;
    if (claimed > kMaxOversize * maxWidth * maxHeight) return D3DXERR_INVALIDDATA;
    const UINT width = DefaultSide(info.width, maxWidth);
    const UINT height = DefaultSide(info.height, maxHeight);
    Image image;
    hr = DecodeJpeg(file, width, height, image);
    if (FAILED(hr)) return hr;
    out.format = image.texelBytes == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    out.levels.clear();
    out.levels.reserve(FullMipCount(width, height));
    out.levels.push_back(Resample(std::move(image), width, height));
    for (UINT level = 1; level < FullMipCount(width, height); ++level) {
        out.levels.push_back(HalveBox(out.levels.back()));
    }
    return D3D_OK;
}

}  // namespace vellmora::d3dx
