/*
 * Setters that call GL only when Changed finds the value unknown or different from the last one.
 * Those for viewport, scissor and draw framebuffer also clear the record by which BindDrawTarget
 * skips all three.
 */
#include "gl_state_cache.h"

namespace vellmora::d3d9 {

void GlStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Changed(known_.viewport, Rect{x, y, width, height})) {
        glViewport(x, y, width, height);
        // If the record stayed after a 64 x 64 viewport on an 800 x 600 target, the next
        // BindDrawTarget would return early and draw into the small viewport.
        known_.drawTarget = DrawTarget{};
    }
}

void GlStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Changed(known_.scissor, Rect{x, y, width, height})) {
        glScissor(x, y, width, height);
        known_.drawTarget = DrawTarget{};
    }
}

void GlStateCache::ClearColor(const float rgba[4])
{
    if (Changed(known_.clearColor, std::array<float, 4>{rgba[0], rgba[1], rgba[2], rgba[3]})) {
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

void GlStateCache::ClearDepth(float depth)
{
    if (Changed(known_.clearDepth, depth)) {
        glClearDepth(depth);
    }
}

void GlStateCache::BindDrawFramebuffer(GLuint framebuffer)
{
    if (Changed(known_.drawFramebuffer, framebuffer)) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        known_.drawTarget = DrawTarget{};
    }
}

void GlStateCache::BindReadFramebuffer(GLuint framebuffer)
{
    if (Changed(known_.readFramebuffer, framebuffer)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    }
}

void GlStateCache::ForgetTexture(GLuint texture)
{
    // One texture can be bound on several units, so the search goes on after a match.
    for (auto& bound : known_.textures) {
        if (bound == texture) {
            bound.reset();
        }
    }
}

}  // namespace vellmora::d3d9
