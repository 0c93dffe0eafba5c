// For the D3DX half of the platform layer only: what it needs from the device beyond the
// Direct3D interfaces. See CONTRACTS.md for the rules around GL state.
#pragma once

#include <d3d9.h>

namespace vellmora {
class GlFrameFences;
}

namespace vellmora::d3d9 {

// Fixed GL attribute location of a declaration element; -1 when the usage has none.
// Shaders built by the effect framework declare their inputs at these locations.
int AttributeLocation(BYTE usage, BYTE usageIndex);

// Makes the device's GL context current on the calling thread.
void MakeDeviceCurrent(IDirect3DDevice9* device);

// Call after changing GL state behind the device's back; the device re-applies its own state
// on the next draw.
void InvalidateGLStateCache(IDirect3DDevice9* device);

// The fences at the ends of the device's frames (a frame ends at every Present), for data
// the layer writes between draws; it lives as long as the device. Null for a device of
// another platform.
GlFrameFences* FrameEnds(IDirect3DDevice9* device);

// What a vertex shader adds to clip-space x and y (times w) so that GL covers the pixels of a
// width x height viewport that Direct3D 9 covers (pixel centres on integers, the top-left fill
// rule), on a rasteriser whose grid is 1/2^subpixelBits pixel (GL_SUBPIXEL_BITS).
void PixelCentreOffset(int subpixelBits, UINT width, UINT height, float& x, float& y);
// The same on this device's GL: what the effect framework's vertex shaders add.
void PixelCentreOffset(IDirect3DDevice9* device, UINT width, UINT height, float& x, float& y);

// The GL texture object behind a texture of this platform; 0 for null.
unsigned GLTextureName(IDirect3DBaseTexture9* texture);

}  // namespace vellmora::d3d9
