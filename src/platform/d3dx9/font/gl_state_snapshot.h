// Saves the GL state the font changes and puts it back on destruction, so that drawing text
// leaves the device's GL state as it found it.
#pragma once

#include <epoxy/gl.h>

namespace vellmora::d3dx {

class GlStateSnapshot {
public:
    GlStateSnapshot();
    ~GlStateSnapshot();
    GlStateSnapshot(const GlStateSnapshot&) = delete;
    GlStateSnapshot& operator=(const GlStateSnapshot&) = delete;

private:
    GLint program_ = 0, vertexArray_ = 0, arrayBuffer_ = 0, activeTexture_ = 0, texture_ = 0, sampler_ = 0;
    GLint blendSourceRgb_ = 0, blendDestinationRgb_ = 0, blendSourceAlpha_ = 0, blendDestinationAlpha_ = 0;
    GLint blendEquationRgb_ = 0, blendEquationAlpha_ = 0;
    GLint viewport_[4] = {};
    GLint polygonMode_[2] = {};
    GLboolean colorMask_[4] = {};
    GLboolean depthMask_ = GL_TRUE;
    GLboolean blend_ = GL_FALSE, depthTest_ = GL_FALSE, cullFace_ = GL_FALSE, scissorTest_ = GL_FALSE,
              stencilTest_ = GL_FALSE;
};

}  // namespace vellmora::d3dx
