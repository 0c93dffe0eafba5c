// The device's back buffer: a framebuffer object with the chosen sample count and its
// depth-stencil buffer, plus a single-sample copy that multisampled contents resolve into.
// Multisampled colour is a texture, so that the layer's own program resolves it.
#pragma once

#include "gl_state_cache.h"
#include "multisample_resolve.h"

#include <gl_object.h>
#include <d3d9types.h>

#include <memory>
#include <vector>

namespace vellmora::d3d9 {

class BackBuffer {
public:
    // Null when GL cannot make a complete framebuffer of this kind. depthFormat is
    // D3DFMT_UNKNOWN for no depth buffer; samples is 0 or 1 for none.
    static std::unique_ptr<BackBuffer> Create(UINT width, UINT height, UINT samples, D3DFORMAT depthFormat);

    GLuint framebuffer() const { return framebuffer_.name(); }
    UINT width() const { return width_; }
    UINT height() const { return height_; }
    bool hasDepth() const { return hasDepth_; }

    // The framebuffer holding the finished single-sample picture, resolving first when
    // multisampled. Leaves GL state changed, all of it through gl.
    GLuint Resolve(GlStateCache& gl);
    // Shows the picture in the window's default framebuffer, scaled to its size.
    void BlitToWindow(GlStateCache& gl, UINT windowWidth, UINT windowHeight);
    // Pixels as 0xAARRGGBB, top row first.
    void Read(GlStateCache& gl, std::vector<DWORD>& argb);

private:
    BackBuffer() = default;

    UINT width_ = 0;
    UINT height_ = 0;
    bool hasDepth_ = false;
    GlObject color_;  // a renderbuffer, or a multisampled texture
    GlObject depth_;
    GlObject framebuffer_;
    // Only when multisampled.
    std::unique_ptr<MultisampleResolve> resolve_;
    GlObject resolveColor_;
    GlObject resolveFramebuffer_;
};

}  // namespace vellmora::d3d9
