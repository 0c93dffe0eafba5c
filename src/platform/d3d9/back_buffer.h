// The device's back buffer: a framebuffer object with the chosen sample count and its
// depth-stencil buffer, plus a single-sample copy that multisampled contents resolve into.
// Resolves are GL blits. On llvmpipe a program of our own cost more per frame; the blit's
// shader is compiled afresh in every process, which the first frame pays.
#pragma once

#include "gl_state_cache.h"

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
    // Makes the driver ready for the first BlitToWindow of this size: a blit of the same kind
    // from a small buffer into the window's corner, which that blit then covers. A driver
    // that compiles its blit shaders at the first blit does it here, while a frame flushed
    // before is still being drawn, rather than after that frame is done.
    void PrepareBlitToWindow(GlStateCache& gl, UINT windowWidth, UINT windowHeight) const;
    // Pixels as 0xAARRGGBB, top row first.
    void Read(GlStateCache& gl, std::vector<DWORD>& argb);

private:
    BackBuffer() = default;

    // Copies the whole picture of source into target, scaled to targetWidth by targetHeight.
    void BlitWhole(GlStateCache& gl, GLuint source, GLuint target, GLint targetWidth, GLint targetHeight) const;

    UINT width_ = 0;
    UINT height_ = 0;
    bool hasDepth_ = false;
    GlObject color_;
    GlObject depth_;
    GlObject framebuffer_;
    UINT samples_ = 0;
    bool multisampled_ = false;
    // Only when multisampled.
    GlObject resolveColor_;
    GlObject resolveFramebuffer_;
};

}  // namespace vellmora::d3d9
