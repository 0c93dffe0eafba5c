#include <gl_object.h>

namespace vellmora {

GlObject::GlObject(GlKind kind) : kind_(kind) {
    switch (kind_) {
        case GlKind::Buffer: glGenBuffers(1, &name_); break;
        case GlKind::Texture: glGenTextures(1, &name_); break;
        case GlKind::Renderbuffer: glGenRenderbuffers(1, &name_); break;
        case GlKind::Framebuffer: glGenFramebuffers(1, &name_); break;
        case GlKind::VertexArray: glGenVertexArrays(1, &name_); break;
        case GlKind::Sampler: glGenSamplers(1, &name_); break;
        case GlKind::Program: name_ = glCreateProgram(); break;
        case GlKind::Shader: break;  // needs its stage: Adopt(GlKind::Shader, glCreateShader(stage))
    }
}

GlObject GlObject::Adopt(GlKind kind, GLuint name) {
    GlObject object;
    object.kind_ = kind;
    object.name_ = name;
    return object;
}

void GlObject::reset() {
    if (name_ == 0) return;
    switch (kind_) {
        case GlKind::Buffer: glDeleteBuffers(1, &name_); break;
        case GlKind::Texture: glDeleteTextures(1, &name_); break;
        case GlKind::Renderbuffer: glDeleteRenderbuffers(1, &name_); break;
        case GlKind::Framebuffer: glDeleteFramebuffers(1, &name_); break;
        case GlKind::VertexArray: glDeleteVertexArrays(1, &name_); break;
        case GlKind::Sampler: glDeleteSamplers(1, &name_); break;
        case GlKind::Shader: glDeleteShader(name_); break;
        case GlKind::Program: {
            // A deleted program stays alive while it is in use, and whoever later puts back "the
            // program that was bound" would bind a dead name: leave nothing bound.
            GLint current = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &current);
            if (static_cast<GLuint>(current) == name_) glUseProgram(0);
            glDeleteProgram(name_);
            break;
        }
    }
    name_ = 0;
}

}  // namespace vellmora
