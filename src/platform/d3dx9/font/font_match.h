// Resolving a GDI-style font request (face name, weight, italic) to a font file through
// fontconfig, so that "Arial" finds its metric-compatible substitute.
#pragma once

#include <windows_types.h>

#include <optional>
#include <string>

namespace vellmora::d3dx {

struct FontFile {
    std::string path;
    int index = 0;
    // The match is lighter or more upright than asked for; FreeType makes up the difference.
    bool emboldenFallback = false;
    bool slantFallback = false;
};

// weight as in GDI (400 normal, 700 bold; 0 means normal). Empty when nothing matches.
std::optional<FontFile> MatchFont(const char* faceName, UINT weight, bool italic);

}  // namespace vellmora::d3dx
