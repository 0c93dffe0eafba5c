/*
 * Writes the layer's messages to stderr. Refuse pairs a formatted reason with the
 * D3DERR_INVALIDCALL its caller returns, and prints the reason only when LogsRefusedCalls agrees.
 */
#include <layer_log.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vellmora {

void LogError(const char* where, const char* what) { std::fprintf(stderr, "%s: %s\n", where, what); }

bool LogsRefusedCalls() {
#ifdef NDEBUG
    // Read each time: refused calls are rare, and a test may switch it on.
    const char* value = std::getenv("VELLMORA_LOG_REFUSED");
    // Unset, empty and exactly "0" mean off; "1" or even "00" turns logging on.
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
#else
    return true;
#endif
}

HRESULT Refuse(const char* where, const char* reasonFormat, ...) {
    if (LogsRefusedCalls()) {
        char reason[256];
        va_list arguments;
        va_start(arguments, reasonFormat);
        // A longer reason is cut to 255 characters plus the terminator.
        std::vsnprintf(reason, sizeof reason, reasonFormat, arguments);
        va_end(arguments);
        std::fprintf(stderr, "%s: refused: %s\n", where, reason);
    }
    return D3DERR_INVALIDCALL;
}

}  // namespace vellmora
