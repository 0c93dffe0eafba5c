/*
 * Keeps the picture in an offscreen framebuffer made of renderbuffers and moves it on by blits. A
 * multisampled picture is first resolved into a second, single-sample framebuffer when it is to be
 * read back or scaled. Resolve and BlitToWindow share BlitWhole, which changes state through the
 * GlStateCache, while Create binds directly and puts the read binding back. No resolve is
 * remembered, so each Resolve of a multisampled buffer blits again.
 */
#include "back_buffer.h"

#include <algorithm>

namespace vellmora::d3d9 {

namespace {

// D16 gets depth without stencil; every other format gets 24 bits of depth and 8 of stencil,
// whatever its own layout.
GLenum DepthInternalFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
}

GlObject MakeRenderbuffer(GLenum internalFormat, UINT samples, UINT width, UINT height)
{
    GlObject renderbuffer(GlKind::Renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.name());
    // A sample count of 0 gives ordinary single-sample storage, so one call serves both kinds.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), internalFormat,
                                     static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

}  // namespace

std::unique_ptr<BackBuffer> BackBuffer::Create(UINT width, UINT height, UINT samples, D3DFORMAT depthFormat)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Sizes GL cannot hold, and empty ones, are refused before any object is made; Read relies on
    // the height being at least 1.
    if (width == 0 || height == 0 || width > static_cast<UINT>(maxSize) || height > static_cast<UINT>(maxSize)) {
        return nullptr;
    }
    // GL may give more samples than asked for, so a request for 1 could still come out
    // multisampled; 0 asks for none.
    const UINT sampleCount = samples > 1 ? samples : 0;
    std::unique_ptr<BackBuffer> buffer(new BackBuffer());
    buffer->width_ = width;
    buffer->height_ = height;
    // The count as the caller gave it, which PrepareBlitToWindow hands to Create again.
    buffer->samples_ = samples;
    buffer->framebuffer_ = GlObject(GlKind::Framebuffer);

    // Built on the read binding so the device's cached draw binding stays true.
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, buffer->framebuffer_.name());
    buffer->color_ = MakeRenderbuffer(GL_RGBA8, sampleCount, width, height);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer->color_.name());
    if (depthFormat != D3DFMT_UNKNOWN) {
        buffer->hasDepth_ = true;
        const GLenum internal = DepthInternalFormat(depthFormat);
        buffer->depth_ = MakeRenderbuffer(internal, sampleCount, width, height);
        // The attachment point has to match the format: a depth-only renderbuffer on the combined
        // depth-stencil point would leave the framebuffer incomplete.
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER,
                                  internal == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, buffer->depth_.name());
    }
    bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && sampleCount > 0) {
        buffer->multisampled_ = true;
        // The resolve target needs colour only, as BlitWhole copies nothing else.
        buffer->resolveColor_ = MakeRenderbuffer(GL_RGBA8, 0, width, height);
        buffer->resolveFramebuffer_ = GlObject(GlKind::Framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, buffer->resolveFramebuffer_.name());
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffer->resolveColor_.name());
        complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Reached on success and failure alike, and before an incomplete buffer is destroyed on
    // return, so the earlier read binding is restored either way.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return complete ? std::move(buffer) : nullptr;
}

void BackBuffer::BlitWhole(GlStateCache& gl, GLuint source, GLuint target, GLint targetWidth, GLint targetHeight) const
{
    gl.Enable(GlCapability::ScissorTest, false);  // blits honour the scissor test
    gl.BindReadFramebuffer(source);
    gl.BindDrawFramebuffer(target);
    // At equal sizes GL_NEAREST copies pixels unchanged, and GL_LINEAR smooths a scaled picture. A
    // multisampled source may only come here with equal sizes.
    const bool sameSize = targetWidth == static_cast<GLint>(width_) && targetHeight == static_cast<GLint>(height_);
    glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0, 0, targetWidth, targetHeight,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
}

GLuint BackBuffer::Resolve(GlStateCache& gl)
{
    // A single-sample picture is already finished: no GL call is made and the bindings stay as
    // they were.
    if (!multisampled_) {
        return framebuffer_.name();
    }
    BlitWhole(gl, framebuffer_.name(), resolveFramebuffer_.name(), static_cast<GLint>(width_),
              static_cast<GLint>(height_));
    return resolveFramebuffer_.name();
}

void BackBuffer::BlitToWindow(GlStateCache& gl, UINT windowWidth, UINT windowHeight)
{
    // GL resolves samples only into a target of the same size: a window of another size
    // gets the resolved picture scaled.
    const bool sameSize = windowWidth == width_ && windowHeight == height_;
    // An 800x600 multisampled buffer goes to an 800x600 window in one blit that resolves on the
    // way; a 1024x768 window takes two, a resolve and then a scaled blit.
    const GLuint source = sameSize ? framebuffer_.name() : Resolve(gl);
    BlitWhole(gl, source, 0, static_cast<GLint>(windowWidth), static_cast<GLint>(windowHeight));
}

void BackBuffer::PrepareBlitToWindow(GlStateCache& gl, UINT windowWidth, UINT windowHeight) const
{
    // llvmpipe's shaders differ for sides that are powers of two; the small buffer's sides
    // are one when this buffer's are. A window of another size is blitted to scaled.
    const auto smallSide = [](UINT side) { return (side & (side - 1u)) == 0 ? 4u : 3u; };
    const UINT width = smallSide(width_);
    const UINT height = smallSide(height_);
    // The same sample count makes the small buffer take the same path through BlitToWindow,
    // resolve included. It needs no depth, since only colour is blitted.
    const std::unique_ptr<BackBuffer> small = Create(width, height, samples_, D3DFMT_UNKNOWN);
    // Only the preparation is lost here; the real blit does not depend on it.
    if (!small) {
        return;
    }
    const bool sameSize = windowWidth == width_ && windowHeight == height_;
    // One pixel more on each side, such as 4x4 into 5x5, is enough for BlitWhole to see different
    // sizes and choose the scaled blit.
    small->BlitToWindow(gl, sameSize ? width : width + 1u, sameSize ? height : height + 1u);
}

void BackBuffer::Read(GlStateCache& gl, std::vector<DWORD>& argb)
{
    const GLuint source = Resolve(gl);
    // Resolve leaves the multisampled framebuffer on the read binding, or binds nothing for a
    // single-sample one. glReadPixels cannot read a multisampled framebuffer, so the finished one
    // is bound here.
    gl.BindReadFramebuffer(source);
    const std::size_t rowTexels = width_;
    argb.resize(rowTexels * height_);
    // Rows must arrive without gaps to fill argb exactly: pixels of 4 bytes need no padding at
    // alignment 4, and row length 0 means the width being read.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // BGRA bytes read as little-endian DWORDs are 0xAARRGGBB.
    glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA, GL_UNSIGNED_BYTE,
                 argb.data());
    // GL's first row is the bottom one; callers want the top one first.
    for (std::size_t top = 0, bottom = height_ - 1u; top < bottom; ++top, --bottom) {
        // With 5 rows this swaps 0 with 4 and 1 with 3, then stops with row 2 in place.
        std::swap_ranges(argb.begin() + static_cast<std::ptrdiff_t>(top * rowTexels),
                         argb.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowTexels),
                         argb.begin() + static_cast<std::ptrdiff_t>(bottom * rowTexels));
    }
}

}  // namespace vellmora::d3d9
