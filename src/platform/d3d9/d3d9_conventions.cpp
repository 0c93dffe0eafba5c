#include "d3d9_conventions.h"

#include <epoxy/gl.h>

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
    // - Pixel centres: the half-pixel offset is added by the vertex shaders of the effect
    //   framework, not here.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
}

}  // namespace vellmora::d3d9
