#include "glyph_renderer.h"

#include "gl_state_snapshot.h"

#include <cstdio>
#include <cstddef>

namespace vellmora::d3dx {
namespace {

constexpr size_t kInitialQuads = 1024;
constexpr GLint kPositionLocation = 0, kTexelLocation = 1;

// Positions arrive in Direct3D 9 pixel coordinates, where pixel centres are integers; adding
// half a pixel gives GL window coordinates. Clip-space +y is the top of the target.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texel;
uniform vec2 targetSize;
uniform vec2 atlasSize;
out vec2 uv;
void main() {
    vec2 ndc = (position + 0.5) / targetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    uv = texel / atlasSize;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D atlas;
uniform vec4 color;
in vec2 uv;
out vec4 fragColor;
void main() {
    fragColor = vec4(color.rgb, color.a * texture(atlas, uv).r);
}
)";

GlShader Compile(GLenum stage, const char* source) {
    GlShader shader(glCreateShader(stage));
    glShaderSource(shader.get(), 1, &source, nullptr);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader.get(), sizeof log, nullptr, log);
        std::fprintf(stderr, "ID3DXFont: glyph shader does not compile: %s\n", log);
        shader.reset();
    }
    return shader;
}

GlProgram Link() {
    const GlShader vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GlShader fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) return {};
    GlProgram program(glCreateProgram());
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    glLinkProgram(program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "ID3DXFont: glyph program does not link\n");
        program.reset();
    }
    return program;
}

}  // namespace

std::unique_ptr<GlyphRenderer> GlyphRenderer::Create(const RasterizedFont& font) {
    std::unique_ptr<GlyphRenderer> r(new GlyphRenderer);
    r->program_ = Link();
    if (!r->program_) return nullptr;
    r->targetSizeLocation_ = glGetUniformLocation(r->program_.get(), "targetSize");
    r->colorLocation_ = glGetUniformLocation(r->program_.get(), "color");

    const GlStateSnapshot saved;
    glUseProgram(r->program_.get());
    glUniform1i(glGetUniformLocation(r->program_.get(), "atlas"), 0);
    glUniform2f(glGetUniformLocation(r->program_.get(), "atlasSize"), float(font.atlasWidth), float(font.atlasHeight));

    GLuint name = 0;
    glGenTextures(1, &name);
    r->atlas_ = GlTexture(name);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    // Quads sit on whole pixels with one texel per pixel, so nearest sampling is exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &name);
    r->vertexArray_ = GlVertexArray(name);
    glGenBuffers(1, &name);
    r->vertexBuffer_ = GlBuffer(name);
    glBindVertexArray(r->vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, r->vertexBuffer_.get());
    glEnableVertexAttribArray(kPositionLocation);
    glVertexAttribPointer(kPositionLocation, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(kTexelLocation);
    glVertexAttribPointer(kTexelLocation, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    r->Reserve(kInitialQuads);
    return r;
}

// Grows the CPU and GL vertex storage; called only when a text needs more than before.
void GlyphRenderer::Reserve(size_t quadCount) {
    vertices_.reserve(quadCount * 6);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadCount * 6 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    bufferQuads_ = quadCount;
}

void GlyphRenderer::Draw(const std::vector<GlyphQuad>& quads, D3DCOLOR color, int targetWidth, int targetHeight) {
    if (quads.empty() || targetWidth <= 0 || targetHeight <= 0) return;
    const GlStateSnapshot saved;
    if (quads.size() > bufferQuads_) Reserve(quads.size() * 2);

    vertices_.clear();
    for (const GlyphQuad& q : quads) {
        // Pixel [left, right) spans Direct3D coordinates left - 0.5 to right - 0.5.
        const float x0 = float(q.left) - 0.5f, x1 = float(q.right) - 0.5f;
        const float y0 = float(q.top) - 0.5f, y1 = float(q.bottom) - 0.5f;
        const float u0 = float(q.atlasX), u1 = float(q.atlasX + q.right - q.left);
        const float v0 = float(q.atlasY), v1 = float(q.atlasY + q.bottom - q.top);
        vertices_.insert(vertices_.end(), {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1},
                                           {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}});
    }

    glUseProgram(program_.get());
    glUniform2f(targetSizeLocation_, float(targetWidth), float(targetHeight));
    glUniform4f(colorLocation_, float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_.get());
    glBindSampler(0, 0);
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data());

    glViewport(0, 0, targetWidth, targetHeight);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
}

}  // namespace vellmora::d3dx
