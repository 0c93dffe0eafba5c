/*
 * Compiles a vertex and a fragment shader, links them and hands back the program, with GlObject
 * owning each name so that early returns leak nothing. An empty object signals failure at every
 * step.
 */
#include <gl_program.h>

#include <algorithm>

namespace vellmora {
namespace {

// Whether a shader's compile (program false) or a program's link succeeded; if not, the
// driver's log in log.
bool Succeeded(GLuint object, bool program, std::string& log) {
    GLint ok = GL_FALSE;
    program ? glGetProgramiv(object, GL_LINK_STATUS, &ok) : glGetShaderiv(object, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so the buffer is usable even when the driver reports a log length of
    // zero.
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    const auto size = static_cast<GLsizei>(text.size());
    program ? glGetProgramInfoLog(object, size, nullptr, text.data())
            : glGetShaderInfoLog(object, size, nullptr, text.data());
    // Copying from the C string drops the terminator and any unused tail.
    log = text.c_str();
    return false;
}

GlObject Compile(GLenum stage, const std::string& source, std::string& log) {
    GlObject shader = GlObject::Adopt(GlKind::Shader, glCreateShader(stage));
    const char* text = source.c_str();
    glShaderSource(shader.name(), 1, &text, nullptr);
    glCompileShader(shader.name());
    if (!Succeeded(shader.name(), false, log)) shader.reset();
    return shader;
}

}  // namespace

GlObject CompileAndLinkGlProgram(const std::string& vertexGlsl, const std::string& fragmentGlsl, std::string& log) {
    // Returning before the next stage compiles keeps this stage's log from being overwritten.
    const GlObject vertex = Compile(GL_VERTEX_SHADER, vertexGlsl, log);
    if (!vertex) return {};
    const GlObject fragment = Compile(GL_FRAGMENT_SHADER, fragmentGlsl, log);
    if (!fragment) return {};
    GlObject program(GlKind::Program);
    glAttachShader(program.name(), vertex.name());
    glAttachShader(program.name(), fragment.name());
    glLinkProgram(program.name());
    // A deleted shader lives on while attached, so detaching lets both go when this function
    // returns. The linked program no longer needs them.
    glDetachShader(program.name(), vertex.name());
    glDetachShader(program.name(), fragment.name());
    if (!Succeeded(program.name(), true, log)) program.reset();
    return program;
}

}  // namespace vellmora
