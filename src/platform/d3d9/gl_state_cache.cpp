#include "gl_state_cache.h"

namespace vellmora::d3d9 {

namespace {

// Element by element: operator== of an array calls memcmp, on checks made for every draw.
template <class T>
bool Same(const T& a, const T& b)
{
    return a == b;
}

template <class T, std::size_t N>
bool Same(const std::array<T, N>& a, const std::array<T, N>& b)
{
    bool same = true;
    for (std::size_t i = 0; i < N; ++i) {
        same &= a[i] == b[i];
    }
    return same;
}

}  // namespace

template <class T>
bool GlStateCache::Changed(std::optional<T>& known, const T& value)
{
    if (known && Same(*known, value)) {
        ++statistics_.glStateCallsSkipped;
        return false;
    }
    known = value;
    ++statistics_.glStateCallsIssued;
    return true;
}

void GlStateCache::Enable(GlCapability capability, bool on)
{
    if (Changed(known_.enabled[static_cast<std::size_t>(capability)], on)) {
        const GLenum name = kGlCapabilityNames[static_cast<std::size_t>(capability)];
        on ? glEnable(name) : glDisable(name);
    }
}

void GlStateCache::DepthFunc(GLenum func)
{
    if (Changed(known_.depthFunc, func)) {
        glDepthFunc(func);
    }
}

void GlStateCache::DepthMask(bool on)
{
    if (Changed(known_.depthMask, on)) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::BlendFunc(GLenum source, GLenum destination)
{
    if (Changed(known_.blendFunc, std::array<GLenum, 2>{source, destination})) {
        glBlendFunc(source, destination);
    }
}

void GlStateCache::BlendEquation(GLenum equation)
{
    if (Changed(known_.blendEquation, equation)) {
        glBlendEquation(equation);
    }
}

void GlStateCache::CullFace(GLenum face)
{
    if (Changed(known_.cullFace, face)) {
        glCullFace(face);
    }
}

void GlStateCache::PolygonMode(GLenum mode)
{
    if (Changed(known_.polygonMode, mode)) {
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
}

void GlStateCache::ColorMask(unsigned rgbaBits)
{
    if (Changed(known_.colorMask, rgbaBits)) {
        glColorMask((rgbaBits & 1u) ? GL_TRUE : GL_FALSE, (rgbaBits & 2u) ? GL_TRUE : GL_FALSE,
                    (rgbaBits & 4u) ? GL_TRUE : GL_FALSE, (rgbaBits & 8u) ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::StencilMask(GLuint mask)
{
    if (Changed(known_.stencilMask, mask)) {
        glStencilMask(mask);
    }
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Changed(known_.viewport, Rect{x, y, width, height})) {
        glViewport(x, y, width, height);
    }
}

void GlStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Changed(known_.scissor, Rect{x, y, width, height})) {
        glScissor(x, y, width, height);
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

void GlStateCache::ClearStencil(GLint stencil)
{
    if (Changed(known_.clearStencil, stencil)) {
        glClearStencil(stencil);
    }
}

void GlStateCache::BindDrawFramebuffer(GLuint framebuffer)
{
    if (Changed(known_.drawFramebuffer, framebuffer)) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    }
}

void GlStateCache::BindReadFramebuffer(GLuint framebuffer)
{
    if (Changed(known_.readFramebuffer, framebuffer)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    }
}

void GlStateCache::BindVertexArray(GLuint vertexArray)
{
    if (Changed(known_.vertexArray, vertexArray)) {
        glBindVertexArray(vertexArray);
        known_.elementBuffer.reset();
    }
}

void GlStateCache::BindElementBuffer(GLuint buffer)
{
    if (Changed(known_.elementBuffer, buffer)) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    }
}

void GlStateCache::ActiveTexture(unsigned unit)
{
    if (Changed(known_.activeTexture, unit)) {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
}

void GlStateCache::BindTexture(unsigned unit, GLuint texture)
{
    if (Changed(known_.textures[unit], texture)) {
        ActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        ++statistics_.textureBinds;
    }
}

void GlStateCache::BindSampler(unsigned unit, GLuint sampler)
{
    if (Changed(known_.samplers[unit], sampler)) {
        glBindSampler(unit, sampler);
        ++statistics_.samplerBinds;
    }
}

void GlStateCache::BindMultisampleTexture(unsigned unit, GLuint texture)
{
    ActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    ++statistics_.glStateCallsIssued;
    ++statistics_.textureBinds;
}

void GlStateCache::ForgetTexture(GLuint texture)
{
    for (auto& bound : known_.textures) {
        if (bound == texture) {
            bound.reset();
        }
    }
}

}  // namespace vellmora::d3d9
