// One line on stderr for situations a caller cannot see in an HRESULT alone.
#pragma once

#include <d3d9_gl_checks.h>
#include <d3d9types.h>

#include <new>

namespace vellmora::d3d9 {

// Writes "where: what" to stderr; where names the interface and method.
void LogError(const char* where, const char* what);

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
