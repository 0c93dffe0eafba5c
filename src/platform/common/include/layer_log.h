// The platform layer's one log: a line on stderr, "where: what", where naming the function or
// the interface and method.
#pragma once

#include <d3d9types.h>

namespace vellmora {

// For situations a caller cannot see in the returned value alone.
void LogError(const char* where, const char* what);

// Whether refused calls say why: always in debug builds; in release builds when the
// environment variable VELLMORA_LOG_REFUSED is set to anything but 0.
bool LogsRefusedCalls();

// For a call the API refuses: logs "where: refused: reason" (printf-style) when
// LogsRefusedCalls(), and returns D3DERR_INVALIDCALL.
HRESULT Refuse(const char* where, const char* reasonFormat, ...) __attribute__((format(printf, 2, 3)));

}  // namespace vellmora
