// The layer's log and API guard, and GL error checks in debug builds.
#pragma once

#include <api_guard.h>
#include <layer_log.h>

namespace vellmora::d3d9 {

// Logs every pending GL error under where; used through VELLMORA_GL_CHECK.
void LogGlErrors(const char* where);

// Debug builds check for GL errors after the layer's GL work; release builds do not.
#ifdef NDEBUG
#define VELLMORA_GL_CHECK(where) static_cast<void>(0)
#else
#define VELLMORA_GL_CHECK(where) ::vellmora::d3d9::LogGlErrors(where)
#endif

}  // namespace vellmora::d3d9
