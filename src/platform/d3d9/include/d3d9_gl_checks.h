// The platform layer's GL error check: after its own GL work the layer asks GL for pending
// errors, logs each on stderr with the interface and method, and counts it. Compiled in when
// the build sets VELLMORA_GL_CHECKS (the test build does); otherwise the check costs nothing.
#pragma once

#include <cstdint>

namespace vellmora::d3d9 {

// Logs and counts every pending GL error of the current context under where.
void CheckGLErrors(const char* where);

struct GLErrorRecord {
    std::uint64_t count = 0;      // errors found in this process so far
    const char* where = nullptr;  // the check that found the last one
    unsigned error = 0;           // and its GL error code
};
// What the checks found so far; count stays 0 when they are compiled out.
GLErrorRecord GLErrors();
bool GLChecksCompiledIn();

}  // namespace vellmora::d3d9

#if VELLMORA_GL_CHECKS
#define VELLMORA_GL_CHECK(where) ::vellmora::d3d9::CheckGLErrors(where)
#else
#define VELLMORA_GL_CHECK(where) static_cast<void>(0)
#endif
