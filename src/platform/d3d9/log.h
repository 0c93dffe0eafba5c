// One line on stderr for situations a caller cannot see in an HRESULT alone.
#pragma once

namespace vellmora::d3d9 {

// Writes "where: what" to stderr; where names the interface and method.
void LogError(const char* where, const char* what);

}  // namespace vellmora::d3d9
