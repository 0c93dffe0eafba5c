// The GL state the device last set, so that unchanged state costs no GL call. Invalidate()
// forgets everything after someone else changed GL state behind the device.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace vellmora::d3d9 {

constexpr unsigned kMaxTextureStages = 16;
constexpr unsigned kMaxStreams = 16;

// The GL capabilities the device switches on and off, and their GL names in the same order.
enum class GlCapability { DepthTest, Blend, CullFace, ScissorTest };
constexpr GLenum kGlCapabilityNames[] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
constexpr std::size_t kGlCapabilityCount = std::size(kGlCapabilityNames);

class GlStateCache {
public:
    void Invalidate() { *this = GlStateCache(); }

    void Enable(GlCapability capability, bool on);
    void DepthFunc(GLenum func);
    void DepthMask(bool on);
    void BlendFunc(GLenum source, GLenum destination);
    void BlendEquation(GLenum equation);
    void CullFace(GLenum face);
    void PolygonMode(GLenum mode);
    void ColorMask(unsigned rgbaBits);  // bit 0 red .. bit 3 alpha
    void StencilMask(GLuint mask);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void ClearColor(const float rgba[4]);
    void ClearDepth(float depth);
    void ClearStencil(GLint stencil);

    void BindDrawFramebuffer(GLuint framebuffer);
    void BindReadFramebuffer(GLuint framebuffer);
    void BindVertexArray(GLuint vertexArray);
    void BindElementBuffer(GLuint buffer);  // state of the bound vertex array
    void BindTexture(unsigned unit, GLuint texture);
    void BindSampler(unsigned unit, GLuint sampler);

    // Deleting a bound GL object unbinds it, and its name may come back for a new object:
    // forget what the cache knew about these bindings.
    void ForgetTexture(GLuint texture);
    void ForgetVertexArray() { vertexArray_.reset(); elementBuffer_.reset(); }
    void ForgetElementBuffer() { elementBuffer_.reset(); }

private:
    using Rect = std::array<GLint, 4>;
    void ActiveTexture(unsigned unit);

    std::array<std::optional<bool>, kGlCapabilityCount> enabled_;
    std::optional<GLenum> depthFunc_;
    std::optional<bool> depthMask_;
    std::optional<std::array<GLenum, 2>> blendFunc_;
    std::optional<GLenum> blendEquation_;
    std::optional<GLenum> cullFace_;
    std::optional<GLenum> polygonMode_;
    std::optional<unsigned> colorMask_;
    std::optional<GLuint> stencilMask_;
    std::optional<Rect> viewport_;
    std::optional<Rect> scissor_;
    std::optional<std::array<float, 4>> clearColor_;
    std::optional<float> clearDepth_;
    std::optional<GLint> clearStencil_;
    std::optional<GLuint> drawFramebuffer_;
    std::optional<GLuint> readFramebuffer_;
    std::optional<GLuint> vertexArray_;
    std::optional<GLuint> elementBuffer_;
    std::optional<unsigned> activeTexture_;
    std::array<std::optional<GLuint>, kMaxTextureStages> textures_;
    std::array<std::optional<GLuint>, kMaxTextureStages> samplers_;
};

}  // namespace vellmora::d3d9
