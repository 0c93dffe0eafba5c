#include "jpeg_decoder.h"

#include <d3dx9.h>

#include <turbojpeg.h>

#include <memory>
#include <utility>

namespace vellmora::d3dx {
namespace {

struct TurboJpegDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegDeleter>;

constexpr unsigned long long kMaxPixels = 64ull * 1024 * 1024;

}  // namespace

HRESULT DecodeJpeg(std::span<const unsigned char> data, Image& image) {
    if (data.empty()) return D3DXERR_INVALIDDATA;
    const TurboJpegHandle decoder(tjInitDecompress());
    if (!decoder) return E_OUTOFMEMORY;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder.get(), data.data(), static_cast<unsigned long>(data.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        return D3DXERR_INVALIDDATA;
    }
    if (width <= 0 || height <= 0 || static_cast<UINT>(width) > kMaxImageSide ||
        static_cast<UINT>(height) > kMaxImageSide ||
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > kMaxPixels) {
        return D3DXERR_INVALIDDATA;
    }
    Image decoded{static_cast<UINT>(width), static_cast<UINT>(height), {}};
    decoded.texels.resize(size_t(width) * size_t(height));
    // BGRA bytes are the little-endian DWORD 0xAARRGGBB; TurboJPEG sets the fourth byte to 0xFF.
    if (tjDecompress2(decoder.get(), data.data(), static_cast<unsigned long>(data.size()),
                      reinterpret_cast<unsigned char*>(decoded.texels.data()), width, width * 4, height, TJPF_BGRA,
                      TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) != 0) {
        return D3DXERR_INVALIDDATA;
    }
    image = std::move(decoded);
    return D3D_OK;
}

}  // namespace vellmora::d3dx
