// The GL state the device last set, so that unchanged state costs no GL call. Invalidate()
// forgets everything after someone else changed GL state behind the device. Every call is
// counted in the device's statistics as issued or skipped.
#pragma once

#include <d3d9_frame_statistics.h>

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace vellmora::d3d9 {

constexpr unsigned kMaxTextureStages = 16;
constexpr unsigned kMaxStreams = 16;

// The GL capabilities the device switches on and off, and their GL names in the same order.
enum class GlCapability { DepthTest, Blend, CullFace, ScissorTest };
constexpr GLenum kGlCapabilityNames[] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
constexpr std::size_t kGlCapabilityCount = std::size(kGlCapabilityNames);

// The GL states that carry the device's render states, one bit each. The cache notes which of
// them its calls change, so that after a clear, a present or a readback, which set some of them
// for their own work, the render states put back only those.
enum class GlRenderState : unsigned {
    DepthTest,  // the first four in GlCapability order
    Blend,
    CullFace,
    ScissorTest,
    DepthFunc,
    DepthMask,
    BlendFunc,
    BlendEquation,
    CullFaceMode,
    PolygonMode,
    ColorMask,
    Count,  // the number of states, not a state
};
constexpr std::size_t kGlRenderStateCount = static_cast<std::size_t>(GlRenderState::Count);
static_assert(static_cast<unsigned>(GlCapability::DepthTest) == static_cast<unsigned>(GlRenderState::DepthTest) &&
              static_cast<unsigned>(GlCapability::Blend) == static_cast<unsigned>(GlRenderState::Blend) &&
              static_cast<unsigned>(GlCapability::CullFace) == static_cast<unsigned>(GlRenderState::CullFace) &&
              static_cast<unsigned>(GlCapability::ScissorTest) == static_cast<unsigned>(GlRenderState::ScissorTest));

class GlStateCache {
public:
    explicit GlStateCache(FrameStatistics& statistics) : statistics_(statistics) {}

    void Invalidate()
    {
        known_ = Known{};
        ++statistics_.stateCacheInvalidations;
    }

    // Bit s (a GlRenderState) for each of those states changed since the last call.
    std::uint32_t TakeChangedRenderStates()
    {
        const std::uint32_t changed = changedRenderStates_;
        changedRenderStates_ = 0;
        return changed;
    }
    bool RenderStatesChanged() const { return changedRenderStates_ != 0; }

    void Enable(GlCapability capability, bool on)
    {
        if (Changed(known_.enabled[static_cast<std::size_t>(capability)], on)) {
            const GLenum name = kGlCapabilityNames[static_cast<std::size_t>(capability)];
            on ? glEnable(name) : glDisable(name);
            Note(static_cast<GlRenderState>(capability));
        }
    }
    void DepthFunc(GLenum func)
    {
        if (Changed(known_.depthFunc, func)) {
            glDepthFunc(func);
            Note(GlRenderState::DepthFunc);
        }
    }
    void DepthMask(bool on)
    {
        if (Changed(known_.depthMask, on)) {
            glDepthMask(on ? GL_TRUE : GL_FALSE);
            Note(GlRenderState::DepthMask);
        }
    }
    void BlendFunc(GLenum source, GLenum destination)
    {
        if (Changed(known_.blendFunc, std::array<GLenum, 2>{source, destination})) {
            glBlendFunc(source, destination);
            Note(GlRenderState::BlendFunc);
        }
    }
    void BlendEquation(GLenum equation)
    {
        if (Changed(known_.blendEquation, equation)) {
            glBlendEquation(equation);
            Note(GlRenderState::BlendEquation);
        }
    }
    void CullFace(GLenum face)
    {
        if (Changed(known_.cullFace, face)) {
            glCullFace(face);
            Note(GlRenderState::CullFaceMode);
        }
    }
    void PolygonMode(GLenum mode)
    {
        if (Changed(known_.polygonMode, mode)) {
            glPolygonMode(GL_FRONT_AND_BACK, mode);
            Note(GlRenderState::PolygonMode);
        }
    }
    void ColorMask(unsigned rgbaBits)  // bit 0 red .. bit 3 alpha
    {
        if (Changed(known_.colorMask, rgbaBits)) {
            Note(GlRenderState::ColorMask);
            glColorMask((rgbaBits & 1u) ? GL_TRUE : GL_FALSE, (rgbaBits & 2u) ? GL_TRUE : GL_FALSE,
                        (rgbaBits & 4u) ? GL_TRUE : GL_FALSE, (rgbaBits & 8u) ? GL_TRUE : GL_FALSE);
        }
    }
    // Inline, as ClearStencil: every depth clear of a frame sets them.
    void StencilMask(GLuint mask)
    {
        if (Changed(known_.stencilMask, mask)) {
            glStencilMask(mask);
        }
    }
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void ClearColor(const float rgba[4]);
    void ClearDepth(float depth);
    void ClearStencil(GLint stencil)
    {
        if (Changed(known_.clearStencil, stencil)) {
            glClearStencil(stencil);
        }
    }

    void BindDrawFramebuffer(GLuint framebuffer);
    // The framebuffer with viewport and scissor box over its whole size: the device's draw
    // target before every draw. Inline for what nearly every call finds: the target it set
    // last, with none of the three changed since.
    void BindDrawTarget(GLuint framebuffer, GLsizei width, GLsizei height)
    {
        if (known_.drawTarget == DrawTarget{framebuffer, width, height}) {
            statistics_.glStateCallsSkipped += 3;
            return;
        }
        BindDrawFramebuffer(framebuffer);
        Viewport(0, 0, width, height);
        Scissor(0, 0, width, height);
        known_.drawTarget = DrawTarget{framebuffer, width, height};
    }
    void BindReadFramebuffer(GLuint framebuffer);
    void BindVertexArray(GLuint vertexArray)
    {
        if (Changed(known_.vertexArray, vertexArray)) {
            glBindVertexArray(vertexArray);
            known_.elementBuffer.reset();
        }
    }
    void BindElementBuffer(GLuint buffer)  // state of the bound vertex array
    {
        if (Changed(known_.elementBuffer, buffer)) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        }
    }
    void BindTexture(unsigned unit, GLuint texture)
    {
        if (Changed(known_.textures[unit], texture)) {
            ActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, texture);
            ++statistics_.textureBinds;
        }
    }
    // Binds a texture on unit 0 and makes that unit active: glTex* calls act on the active
    // unit, which the binding alone leaves as it was when the texture is bound there already.
    void BindTextureToEdit(GLuint texture)
    {
        ActiveTexture(0);
        BindTexture(0, texture);
    }
    void BindSampler(unsigned unit, GLuint sampler)
    {
        if (Changed(known_.samplers[unit], sampler)) {
            glBindSampler(unit, sampler);
            ++statistics_.samplerBinds;
        }
    }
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
    // Width 0 stands for none: BindDrawTarget is never asked for an empty target.
    struct DrawTarget {
        GLuint framebuffer = 0;
        GLsizei width = 0;
        GLsizei height = 0;
        bool operator==(const DrawTarget&) const = default;
    };
    // Element by element: operator== of an array calls memcmp, on checks made for every draw.
    template <class T>
    static bool Same(const T& a, const T& b)
    {
        return a == b;
    }
    template <class T, std::size_t N>
    static bool Same(const std::array<T, N>& a, const std::array<T, N>& b)
    {
        bool same = true;
        for (std::size_t i = 0; i < N; ++i) {
            same &= a[i] == b[i];
        }
        return same;
    }
    // Stores value and reports whether GL needs the call. Inline, as are the setters that flush
    // render states and bindings before draws: a state GL holds already costs no call.
    template <class T>
    bool Changed(std::optional<T>& known, const T& value)
    {
        if (known && Same(*known, value)) {
            ++statistics_.glStateCallsSkipped;
            return false;
        }
        known = value;
        ++statistics_.glStateCallsIssued;
        return true;
    }
    void Note(GlRenderState state) { changedRenderStates_ |= 1u << static_cast<unsigned>(state); }
    void ActiveTexture(unsigned unit)
    {
        if (Changed(known_.activeTexture, unit)) {
            glActiveTexture(GL_TEXTURE0 + unit);
        }
    }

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
        // What BindDrawTarget set last; reset when the framebuffer, viewport or scissor changes.
        DrawTarget drawTarget;
        std::optional<unsigned> activeTexture;
        std::array<std::optional<GLuint>, kMaxTextureStages> textures;
        std::array<std::optional<GLuint>, kMaxTextureStages> samplers;
    };
    Known known_;
    std::uint32_t changedRenderStates_ = 0;
};

}  // namespace vellmora::d3d9
