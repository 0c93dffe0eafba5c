/*
 * Turns a JPEG file into a full mip chain: the header fixes the final size, the decoder delivers
 * an image near it, one resample makes it exact, and each further level is halved from the one
 * before.
 */
#include "texture_levels.h"

#include "jpeg_decoder.h"

#include <d3dx9.h>

#include <algorithm>

namespace vellmora::d3dx {
namespace {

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
    const UINT width = DefaultSide(info.width, std::max(maxWidth, 1u));
    const UINT height = DefaultSide(info.height, std::max(maxHeight, 1u));
    Image image;
    // For 300 texels and a target of 256 this decodes at 7/8, giving 263, which leaves Resample
    // little to shrink.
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
