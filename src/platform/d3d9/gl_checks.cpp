/*
 * Drains the GL error flags to stderr and keeps a running count with the latest error and its
 * place, which GLErrors returns as a copy.
 */
#include <d3d9_gl_checks.h>

#include <epoxy/gl.h>

#include <cstdio>

namespace vellmora::d3d9 {

namespace {

// GL is driven from one thread; the record is diagnostics only.
GLErrorRecord record;

const char* ErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "unknown";
    }
}

}  // namespace

void CheckGLErrors(const char* where)
{
    // More than one error flag can be pending and each glGetError clears just one, so the loop
    // runs until none is left. The record ends up holding the last one read.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        std::fprintf(stderr, "%s: GL error 0x%04x (%s)\n", where, error, ErrorName(error));
        ++record.count;
        record.where = where;
        record.error = error;
    }
}

GLErrorRecord GLErrors()
{
    return record;
}

bool GLChecksCompiledIn()
{
    return VELLMORA_GL_CHECKS != 0;
}

}  // namespace vellmora::d3d9
