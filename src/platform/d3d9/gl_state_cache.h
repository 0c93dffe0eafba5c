// The GL state the device last set, so that unchanged state costs no GL call. Invalidate()
// forgets everything after someone else changed GL state behind the device. Every call is
// counted in the device's statistics as issued or skipped.
#pragma once

#include <d3d9_frame_statistics.h>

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
    explicit GlStateCache(FrameStatistics& statistics) : statistics_(statistics) {}

    void Invalidate()
    {
        known_ = Known{};
        ++statistics_.stateCacheInvalidations;
    }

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
    // The framebuffer with viewport and scissor box over its whole size: the device's draw
    // target before every draw. Inline for what nearly every call finds, all three in place.
    void BindDrawTarget(GLuint framebuffer, GLsizei width, GLsizei height)
    {
        if (known_.drawFramebuffer == framebuffer && Covers(known_.viewport, width, height) &&
            Covers(known_.scissor, width, height)) {
            statistics_.glStateCallsSkipped += 3;
            return;
        }
        BindDrawFramebuffer(framebuffer);
        Viewport(0, 0, width, height);
        Scissor(0, 0, width, height);
    }
    void BindReadFramebuffer(GLuint framebuffer);
    void BindVertexArray(GLuint vertexArray);
    void BindElementBuffer(GLuint buffer);  // state of the bound vertex array
    void BindTexture(unsigned unit, GLuint texture);
    void BindSampler(unsigned unit, GLuint sampler);
    // Always issued: only the back buffer's resolve binds this target, and after a device
    // reset its texture's name may come back for another texture.
    void BindMultisampleTexture(unsigned unit, GLuint texture);

    // Deleting a bound GL object unbinds it, and its name may come back for a new object:
    // forget what the cache knew about these bindings.
    void ForgetTexture(GLuint texture);
    void ForgetVertexArray()
    {
        known_.vertexArray.reset();
        known_.elementBuffer.reset();
    }
    void ForgetElementBuffer() { known_.elementBuffer.reset(); }

private:
    using Rect = std::array<GLint, 4>;
    static bool Covers(const std::optional<Rect>& box, GLsizei width, GLsizei height)
    {
        return box && (*box)[0] == 0 && (*box)[1] == 0 && (*box)[2] == width && (*box)[3] == height;
    }
    // Stores value and reports whether GL needs the call.
    template <class T>
    bool Changed(std::optional<T>& known, const T& value);
    void ActiveTexture(unsigned unit);

    FrameStatistics& statistics_;
    struct Known {
        std::array<std::optional<bool>, kGlCapabilityCount> enabled;
        std::optional<GLenum> depthFunc;
        std::optional<bool> depthMask;
        std::optional<std::array<GLenum, 2>> blendFunc;
        std::optional<GLenum> blendEquation;
        std::optional<GLenum> cullFace;
        std::optional<GLenum> polygonMode;
        std::optional<unsigned> colorMask;
        std::optional<GLuint> stencilMask;
        std::optional<Rect> viewport;
        std::optional<Rect> scissor;
        std::optional<std::array<float, 4>> clearColor;
        std::optional<float> clearDepth;
        std::optional<GLint> clearStencil;
        std::optional<GLuint> drawFramebuffer;
        std::optional<GLuint> readFramebuffer;
        std::optional<GLuint> vertexArray;
        std::optional<GLuint> elementBuffer;
        std::optional<unsigned> activeTexture;
        std::array<std::optional<GLuint>, kMaxTextureStages> textures;
        std::array<std::optional<GLuint>, kMaxTextureStages> samplers;
    };
    Known known_;
};

}  // namespace vellmora::d3d9
