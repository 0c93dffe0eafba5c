/*
 * Formats both strings into one stderr line; neither may be null.
 */
#include "log.h"

#include <cstdio>

namespace vellmora::d3d9 {

void LogError(const char* where, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", where, what);
}

}  // namespace vellmora::d3d9
