// No exception crosses the platform layer's API: every exported function and interface method
// that can throw inside runs its body through Guarded, which logs the exception under the
// function's name and returns the call's failure value instead.
#pragma once

#include <layer_log.h>

#include <exception>
#include <new>

namespace vellmora {

template <class Result, class Body>
Result Guarded(const char* where, Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        LogError(where, error.what());
    } catch (...) {
        LogError(where, "unexpected exception");
    }
    return failure;
}

// For calls that return an HRESULT: a failed allocation is E_OUTOFMEMORY, anything else E_FAIL.
template <class Body>
HRESULT Guarded(const char* where, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        LogError(where, "out of memory");
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        LogError(where, error.what());
    } catch (...) {
        LogError(where, "unexpected exception");
    }
    return E_FAIL;
}

}  // namespace vellmora
