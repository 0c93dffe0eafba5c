// One line on stderr for situations a caller cannot see in an HRESULT alone.
#pragma once

#include <d3d9types.h>

#include <new>

namespace vellmora::d3d9 {

// Writes "where: what" to stderr; where names the interface and method.
void LogError(const char* where, const char* what);

// Whether refused calls say why: always in debug builds, in release builds when the
// environment variable VELLMORA_LOG_REFUSED is set to anything but 0.
bool LogsRefusedCalls();

// For a call the API refuses: logs "where: refused: reason" (printf-style) when
// LogsRefusedCalls(), and returns D3DERR_INVALIDCALL.
HRESULT Refuse(const char* where, const char* reasonFormat, ...) __attribute__((format(printf, 2, 3)));

// Logs every pending GL error under where; used through VELLMORA_GL_CHECK.
void LogGlErrors(const char* where);

// Debug builds check for GL errors after the layer's GL work; release builds do not.
#ifdef NDEBUG
#define VELLMORA_GL_CHECK(where) static_cast<void>(0)
#else
#define VELLMORA_GL_CHECK(where) ::vellmora::d3d9::LogGlErrors(where)
#endif

// Runs an API body so that no exception crosses the API boundary: a failed allocation
// becomes E_OUTOFMEMORY, anything else E_FAIL, each logged with where it happened.
template <class Body>
HRESULT Guarded(const char* where, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        LogError(where, "out of memory");
        return E_OUTOFMEMORY;
    } catch (...) {
        LogError(where, "unexpected exception");
        return E_FAIL;
    }
}

}  // namespace vellmora::d3d9
