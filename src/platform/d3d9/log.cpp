#include "log.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace vellmora::d3d9 {

void LogGlErrors(const char* where)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        std::fprintf(stderr, "%s: GL error 0x%04x\n", where, error);
    }
}

}  // namespace vellmora::d3d9
