#include "multisample_resolve.h"

#include <gl_program.h>

#include <string>

namespace vellmora::d3d9 {

namespace {

// One triangle that covers the whole viewport, from the vertex index alone.
constexpr const char* kVertexShader = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Summed in sample order and divided once, as Mesa's own resolve does, so that the rounding
// to 8 bits lands on the same values. The sampler uniform keeps its default, unit 0.
constexpr const char* kFragmentShader = R"(
uniform sampler2DMS picture;
out vec4 colour;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(picture, texel, 0);
    for (int s = 1; s < SAMPLES; ++s) {
        sum += texelFetch(picture, texel, s);
    }
    colour = sum / float(SAMPLES);
}
)";

constexpr unsigned kTextureUnit = 0;

}  // namespace

std::unique_ptr<MultisampleResolve> MultisampleResolve::Create(GLint samples)
{
    const std::string fragment =
        "#version 330 core\n#define SAMPLES " + std::to_string(samples) + "\n" + kFragmentShader;
    std::string log;
    GlObject program = CompileAndLinkGlProgram(kVertexShader, fragment, log);
    if (!program) {
        return nullptr;
    }
    std::unique_ptr<MultisampleResolve> resolve(new MultisampleResolve());
    resolve->program_ = std::move(program);
    resolve->vertexArray_ = GlObject(GlKind::VertexArray);
    return resolve;
}

void MultisampleResolve::Draw(GlStateCache& gl, GLuint texture, GLuint framebuffer, GLsizei width,
                              GLsizei height) const
{
    gl.BindDrawFramebuffer(framebuffer);
    gl.Viewport(0, 0, width, height);
    gl.Enable(GlCapability::ScissorTest, false);
    gl.Enable(GlCapability::DepthTest, false);
    gl.Enable(GlCapability::Blend, false);
    gl.Enable(GlCapability::CullFace, false);
    gl.PolygonMode(GL_FILL);
    gl.ColorMask(0xF);
    gl.BindMultisampleTexture(kTextureUnit, texture);
    // The device binds its vertex array only when its vertex input changed, and effects
    // their program only at a pass: both are put back.
    GLint previousProgram = 0;
    GLint previousVertexArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    gl.BindVertexArray(vertexArray_.name());
    glUseProgram(program_.name());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(static_cast<GLuint>(previousProgram));
    gl.BindVertexArray(static_cast<GLuint>(previousVertexArray));
}

}  // namespace vellmora::d3d9
