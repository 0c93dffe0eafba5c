#include "d3d9_conventions.h"

#include <d3d9_gl_interop.h>

#include <epoxy/gl.h>

#include <algorithm>

namespace vellmora::d3d9 {

void ApplyDirect3DConventions()
{
    // The Direct3D 9 conventions, all in one place:
    // - Clip depth: D3D keeps 0 <= z <= w and maps z/w to depth 0..1; GL_ZERO_TO_ONE does the
    //   same, so near-plane geometry is not clipped and depth keeps full precision.
    // - Orientation: clip-space +y is the top of the screen in both APIs, and the back buffer is
    //   a framebuffer object whose first row is the bottom one. Nothing is flipped while drawing;
    //   the flip happens only when pixels are read back (BackBuffer::Read).
    // - Winding: with no flip, a triangle clockwise on screen is clockwise in GL window
    //   coordinates, and D3D calls clockwise triangles front faces (D3DCULL_CCW, the default,
    //   culls the others; see RenderStates::Flush).
    // - Texture rows: the first row in memory is uploaded as GL row t = 0, where D3D's v = 0
    //   (the top of the image) samples; no row is reversed (Texture::Upload).
    // - Pixel centres: the vertex shaders of the effect framework move positions by
    //   PixelCentreOffset.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
}

void PixelCentreOffset(int subpixelBits, UINT width, UINT height, float& x, float& y)
{
    // Direct3D 9 puts pixel centres on integers and GL on half-integers, so positions move right
    // and down by about half a pixel. Exactly half would put every integer edge on a GL centre,
    // and GL leaves such a tie to the driver (llvmpipe and softpipe break it opposite ways on
    // x). One step of the rasteriser's grid less than half puts a centre on a left or top edge
    // just inside and one on a right or bottom edge just outside: the top-left rule, with no
    // tie left. Positions snap to that grid, so the step survives; 4 bits is GL's least, and a
    // grid finer than 1/256 still holds the 1/256 step exactly.
    const int bits = std::clamp(subpixelBits, 4, 8);
    const float pixels = 1.0f - 2.0f / static_cast<float>(1 << bits);  // twice the shift
    x = pixels / static_cast<float>(width);
    y = -pixels / static_cast<float>(height);
}

}  // namespace vellmora::d3d9
