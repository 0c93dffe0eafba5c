// For the D3DX half of the platform layer only: what it needs from the device beyond the
// Direct3D interfaces. See CONTRACTS.md for the rules around GL state.
#pragma once

#include <d3d9.h>

#include <cstddef>

namespace vellmora {
class GlFrameFences;
}

namespace vellmora::d3d9 {

// Fixed GL attribute location of a declaration element; -1 when the usage has none.
// Shaders built by the effect framework declare their inputs at these locations.
int AttributeLocation(BYTE usage, BYTE usageIndex);

// GL's vertex attributes: the fixed locations use all of them; a program that reads semantics
// without one takes locations of its own, at most this many.
inline constexpr unsigned kVertexAttributes = 16;

// A vertex shader input at a location its program chose.
struct VertexInputLocation {
    BYTE usage;
    BYTE usageIndex;
    BYTE location;
    bool operator==(const VertexInputLocation&) const = default;
};

// Call with the program bound, for a program whose inputs are not at AttributeLocation's
// locations: until another program is bound, each declaration element whose usage and index
// are listed feeds that location, and the others feed nothing.
void UseVertexInputs(IDirect3DDevice9* device, unsigned program, const VertexInputLocation* inputs, std::size_t count);
// Before the program is deleted: the device forgets it, should it still be the one fed.
void ForgetVertexInputs(IDirect3DDevice9* device, unsigned program);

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

// Direct3D 9's fixed-function stages, for a program that has a shader for only one stage: the
// layer's stand-in for the other reads these uniforms, which the device sets at every draw.
inline constexpr char kFixedFunctionTransformUniform[] = "vellmora_ffTransform";  // mat4
inline constexpr char kFixedFunctionInputsUniform[] = "vellmora_ffInputs";        // int, FixedFunctionInput bits
inline constexpr char kFixedFunctionTextureUniform[] = "vellmora_ffTexture";      // int, 1: stage 0 has a texture

// What the vertex declaration holds of what the fixed-function vertex stage reads, and lighting.
enum FixedFunctionInput : unsigned {
    kFixedFunctionDiffuse = 1u << 0,          // COLOR0; else opaque white
    kFixedFunctionSpecular = 1u << 1,         // COLOR1; else black
    kFixedFunctionTexCoord0 = 1u << 2,        // TEXCOORDn is this << n, n < 8; else (0, 0, 0, 1)
    kFixedFunctionPreTransformed = 1u << 10,  // POSITIONT: x, y in pixels, z depth, w 1/w
    kFixedFunctionLit = 1u << 11,             // not a declaration's: D3DRS_LIGHTING is TRUE
};

// Locations of those uniforms in one program; -1 for one it lacks.
struct FixedFunctionUniforms {
    unsigned program = 0;  // the GL program
    int transform = -1;
    int inputs = -1;
    int texture = -1;
};

// Call with the program bound: until another program is bound, the device sets its uniforms
// before every draw: the transform world * view * projection (or, for pre-transformed
// positions, pixels to clip space), rows as GL columns so that the shader computes
// transform * position; the inputs the vertex declaration has, and lighting; whether stage 0
// has a texture.
void UseFixedFunctionStage(IDirect3DDevice9* device, const FixedFunctionUniforms& uniforms);
// Before the program is deleted: the device forgets it, should it still be the one fed.
void ForgetFixedFunctionProgram(IDirect3DDevice9* device, unsigned program);

// The GL texture object behind a texture of this platform; 0 for null.
unsigned GLTextureName(IDirect3DBaseTexture9* texture);

}  // namespace vellmora::d3d9
