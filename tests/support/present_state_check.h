// Whether Present leaves GL as the device's state cache believes: the draw after a Present must
// leave GL exactly as the same draw after the cache forgot everything.
#pragma once

#include "d3d9_test_support.h"

#include <string>

namespace vellmora::d3d9::test {

// Draws a quad with blending, culling, depth, scissor and a colour mask on, presents, draws it
// again and compares GL with the draw after InvalidateGLStateCache. Returns the differences,
// one line each; the test fails too when a call fails.
std::string GlStateLeftByPresent(IDirect3DDevice9* device, UINT width, UINT height);

}  // namespace vellmora::d3d9::test
