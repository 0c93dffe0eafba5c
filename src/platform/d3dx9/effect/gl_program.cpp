/*
 * Compiles a vertex and a fragment shader, links them into one program, and allocates uniform
 * buffers. Shader objects live only for the duration of Link, while program and buffer names
 * belong to their wrappers, whose destructors delete them. All of it needs a current GL context.
 */
#include "gl_program.h"

#include <algorithm>

namespace vellmora::d3dx::effect {
namespace {

class GlShader {
public:
    explicit GlShader(GLenum type) : name_(glCreateShader(type)) {}
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;
    ~GlShader() { glDeleteShader(name_); }

    bool Compile(const std::string& source, std::string& log) {
        const char* text = source.c_str();
        glShaderSource(name_, 1, &text, nullptr);
        glCompileShader(name_);
        GLint ok = GL_FALSE;
        glGetShaderiv(name_, GL_COMPILE_STATUS, &ok);
        if (ok == GL_TRUE) return true;
        GLint length = 0;
        glGetShaderiv(name_, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating null and is 0 without a log, so at least one
        // byte is kept; going through c_str() drops the null.
        std::string text2(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(name_, length, nullptr, text2.data());
        log = text2.c_str();
        return false;
    }
    GLuint Name() const { return name_; }

private:
    GLuint name_;
};

}  // namespace

GlProgram::~GlProgram() {
    if (name_ != 0) glDeleteProgram(name_);
}

bool GlProgram::Link(const std::string& vertexGlsl, const std::string& fragmentGlsl, std::string& log) {
    GlShader vertex(GL_VERTEX_SHADER);
    GlShader fragment(GL_FRAGMENT_SHADER);
    // Stops at the first stage that fails, so log describes that stage alone and no program is
    // created.
    if (!vertex.Compile(vertexGlsl, log) || !fragment.Compile(fragmentGlsl, log)) return false;
    name_ = glCreateProgram();
    glAttachShader(name_, vertex.Name());
    glAttachShader(name_, fragment.Name());
    glLinkProgram(name_);
    // An attached shader is only flagged by glDeleteShader; detaching lets the GlShader
    // destructors really free both.
    glDetachShader(name_, vertex.Name());
    glDetachShader(name_, fragment.Name());
    GLint ok = GL_FALSE;
    glGetProgramiv(name_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(name_, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(name_, length, nullptr, text.data());
    log = text.c_str();
    return false;
}

GlBuffer::~GlBuffer() {
    if (name_ != 0) glDeleteBuffers(1, &name_);
}

void GlBuffer::Create(GLsizeiptr size) {
    glGenBuffers(1, &name_);
    glBindBuffer(GL_UNIFORM_BUFFER, name_);
    // Storage is allocated without contents, which stay undefined until data is uploaded.
    glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

}  // namespace vellmora::d3dx::effect
