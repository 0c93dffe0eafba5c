#include "gl_state_cache.h"

namespace vellmora::d3d9 {

namespace {

// Stores value and reports whether GL needs the call.
template <class T>
bool Update(std::optional<T>& known, const T& value)
{
    if (known && *known == value) {
        return false;
    }
    known = value;
    return true;
}

}  // namespace

void GlStateCache::Enable(GlCapability capability, bool on)
{
    if (Update(enabled_[static_cast<std::size_t>(capability)], on)) {
        const GLenum name = kGlCapabilityNames[static_cast<std::size_t>(capability)];
        on ? glEnable(name) : glDisable(name);
    }
}

void GlStateCache::DepthFunc(GLenum func)
{
    if (Update(depthFunc_, func)) {
        glDepthFunc(func);
    }
}

void GlStateCache::DepthMask(bool on)
{
    if (Update(depthMask_, on)) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::BlendFunc(GLenum source, GLenum destination)
{
    if (Update(blendFunc_, std::array<GLenum, 2>{source, destination})) {
        glBlendFunc(source, destination);
    }
}

void GlStateCache::BlendEquation(GLenum equation)
{
    if (Update(blendEquation_, equation)) {
        glBlendEquation(equation);
    }
}

void GlStateCache::CullFace(GLenum face)
{
    if (Update(cullFace_, face)) {
        glCullFace(face);
    }
}

void GlStateCache::PolygonMode(GLenum mode)
{
    if (Update(polygonMode_, mode)) {
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
}

void GlStateCache::ColorMask(unsigned rgbaBits)
{
    if (Update(colorMask_, rgbaBits)) {
        glColorMask((rgbaBits & 1u) ? GL_TRUE : GL_FALSE, (rgbaBits & 2u) ? GL_TRUE : GL_FALSE,
                    (rgbaBits & 4u) ? GL_TRUE : GL_FALSE, (rgbaBits & 8u) ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::StencilMask(GLuint mask)
{
    if (Update(stencilMask_, mask)) {
        glStencilMask(mask);
    }
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Update(viewport_, Rect{x, y, width, height})) {
        glViewport(x, y, width, height);
    }
}

void GlStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Update(scissor_, Rect{x, y, width, height})) {
        glScissor(x, y, width, height);
    }
}

void GlStateCache::ClearColor(const float rgba[4])
{
    if (Update(clearColor_, std::array<float, 4>{rgba[0], rgba[1], rgba[2], rgba[3]})) {
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

void GlStateCache::ClearDepth(float depth)
{
    if (Update(clearDepth_, depth)) {
        glClearDepth(depth);
    }
}

void GlStateCache::ClearStencil(GLint stencil)
{
    if (Update(clearStencil_, stencil)) {
        glClearStencil(stencil);
    }
}

void GlStateCache::BindDrawFramebuffer(GLuint framebuffer)
{
    if (Update(drawFramebuffer_, framebuffer)) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    }
}

void GlStateCache::BindReadFramebuffer(GLuint framebuffer)
{
    if (Update(readFramebuffer_, framebuffer)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    }
}

void GlStateCache::BindVertexArray(GLuint vertexArray)
{
    if (Update(vertexArray_, vertexArray)) {
        glBindVertexArray(vertexArray);
        elementBuffer_.reset();
    }
}

void GlStateCache::BindElementBuffer(GLuint buffer)
{
    if (Update(elementBuffer_, buffer)) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    }
}

void GlStateCache::ActiveTexture(unsigned unit)
{
    if (Update(activeTexture_, unit)) {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
}

void GlStateCache::BindTexture(unsigned unit, GLuint texture)
{
    if (Update(textures_[unit], texture)) {
        ActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

void GlStateCache::BindSampler(unsigned unit, GLuint sampler)
{
    if (Update(samplers_[unit], sampler)) {
        glBindSampler(unit, sampler);
    }
}

void GlStateCache::ForgetTexture(GLuint texture)
{
    for (auto& bound : textures_) {
        if (bound == texture) {
            bound.reset();
        }
    }
}

}  // namespace vellmora::d3d9
