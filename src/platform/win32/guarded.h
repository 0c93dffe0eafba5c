// No exception leaves the API: one that escapes (out of memory, or thrown by a window
// procedure) is reported and turned into the call's failure value.
#pragma once

#include <cstdio>
#include <exception>

namespace vellmora::win32 {

template <typename Result, typename Body>
Result Guarded(const char* function, Result failure, Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "win32: %s: %s\n", function, error.what());
    } catch (...) {
        std::fprintf(stderr, "win32: %s: unexpected exception\n", function);
    }
    return failure;
}

}  // namespace vellmora::win32
