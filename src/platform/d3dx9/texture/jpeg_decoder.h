// JPEG decoding through libjpeg-turbo's TurboJPEG interface.
#pragma once

#include "image.h"

#include <span>

namespace vellmora::d3dx {

// D3DXERR_INVALIDDATA for anything that is not a complete, sensibly sized JPEG (a decoder
// warning such as a premature end of data counts as failure).
HRESULT DecodeJpeg(std::span<const unsigned char> data, Image& image);

}  // namespace vellmora::d3dx
