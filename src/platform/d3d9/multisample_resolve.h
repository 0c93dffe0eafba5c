// Averages the samples of a multisampled colour texture into a framebuffer of the same size,
// as a blit resolve does, with a small program of the layer's own: Mesa's shader cache keeps
// the compiled program between runs, where llvmpipe builds its internal blit shaders afresh
// in every process (tens of milliseconds on the first frame in a window).
#pragma once

#include "gl_state_cache.h"

#include <gl_object.h>

#include <memory>

namespace vellmora::d3d9 {

class MultisampleResolve {
public:
    // Null when GL cannot build the program.
    static std::unique_ptr<MultisampleResolve> Create(GLint samples);

    // Draws the averaged samples of texture into the whole of framebuffer, width by height.
    // Every GL state it sets goes through gl; the current program and vertex array are put back.
    void Draw(GlStateCache& gl, GLuint texture, GLuint framebuffer, GLsizei width, GLsizei height) const;

private:
    MultisampleResolve() = default;

    GlObject program_;
    GlObject vertexArray_;  // core profile needs one bound, even for a draw without attributes
};

}  // namespace vellmora::d3d9
