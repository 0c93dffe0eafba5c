/*
 * Reads the GL state in the constructor and writes it back in the destructor, so a snapshot must
 * be made before the first change and outlive the last one. Both ends need the same context
 * current. Of the texture units, only unit 0 is covered.
 */
#include "gl_state_snapshot.h"

namespace vellmora::d3dx {
namespace {

void Enable(GLenum capability, GLboolean on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

GlStateSnapshot::GlStateSnapshot() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    // Texture and sampler bindings are read for the active unit, so unit 0 is selected first,
    // after the caller's unit has been noted.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSourceRgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDestinationRgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha_);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb_);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    blend_ = glIsEnabled(GL_BLEND);
    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    cullFace_ = glIsEnabled(GL_CULL_FACE);
    scissorTest_ = glIsEnabled(GL_SCISSOR_TEST);
    stencilTest_ = glIsEnabled(GL_STENCIL_TEST);
}

GlStateSnapshot::~GlStateSnapshot() {
    Enable(GL_STENCIL_TEST, stencilTest_);
    Enable(GL_SCISSOR_TEST, scissorTest_);
    Enable(GL_CULL_FACE, cullFace_);
    Enable(GL_DEPTH_TEST, depthTest_);
    Enable(GL_BLEND, blend_);
    glDepthMask(depthMask_);
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    // Front and back are restored together, since a core profile accepts no separate modes.
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode_[0]));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb_), static_cast<GLenum>(blendEquationAlpha_));
    glBlendFuncSeparate(static_cast<GLenum>(blendSourceRgb_), static_cast<GLenum>(blendDestinationRgb_),
                        static_cast<GLenum>(blendSourceAlpha_), static_cast<GLenum>(blendDestinationAlpha_));
    glBindSampler(0, static_cast<GLuint>(sampler_));
    // This binds on the active unit, so unit 0 must still be selected here; the caller's unit
    // comes back only afterwards.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    // Attribute settings and the index buffer belong to the vertex array and return with it,
    // provided the drawing code bound one of its own.
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    glUseProgram(static_cast<GLuint>(program_));
}

}  // namespace vellmora::d3dx
