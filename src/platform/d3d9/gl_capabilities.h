// What the OpenGL implementation behind an IDirect3D9 can do, read once from a live context.
#pragma once

#include <d3d9types.h>

#include <epoxy/gl.h>

#include <vector>

namespace vellmora::d3d9 {

struct GlCapabilities {
    bool clipControl = false;       // glClipControl (4.5 or ARB_clip_control)
    bool anisotropic = false;       // anisotropic filtering (4.6, ARB/EXT_texture_filter_anisotropic)
    bool textureStorage = false;    // glTexStorage2D (4.2 or ARB_texture_storage)
    bool textureView = false;       // glTextureView (4.3 or ARB_texture_view) of immutable storage
    float maxAnisotropy = 1.0f;
    GLint maxTextureSize = 0;
    int subpixelBits = 4;           // GL_SUBPIXEL_BITS: the rasteriser's grid is 1/2^bits pixel
    std::vector<int> colorSamples;  // multisample counts of GL_RGBA8 renderbuffers
    std::vector<int> depthStencilSamples;  // of GL_DEPTH24_STENCIL8
    std::vector<int> depth16Samples;       // of GL_DEPTH_COMPONENT16

    // The counts supported for a D3D surface format; null for formats no back buffer or
    // depth buffer of this layer uses.
    const std::vector<int>* SamplesFor(D3DFORMAT format) const;
};

// Reads the capabilities of the current context; false when it is below OpenGL 3.3.
bool QueryGlCapabilities(GlCapabilities& caps);

}  // namespace vellmora::d3d9
