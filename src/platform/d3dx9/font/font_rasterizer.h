// Renders the 256 characters of a single-byte font with FreeType into one coverage atlas.
#pragma once

#include "font_match.h"
#include "text_layout.h"

#include <cstdint>
#include <vector>

namespace vellmora::d3dx {

struct FontRequest {
    INT height = 0;  // GDI meaning: < 0 character height, > 0 cell height, 0 default
    UINT width = 0;  // average character width; 0 keeps the face's proportions
    bool antialiased = true;
};

struct RasterizedFont {
    FontMetrics metrics;
    GlyphTable glyphs;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::vector<std::uint8_t> coverage;  // atlasWidth x atlasHeight, rows top to bottom
};

// Byte values are taken as Windows-1252 characters. E_FAIL when the file cannot be used.
HRESULT RasterizeFont(const FontFile& file, const FontRequest& request, RasterizedFont& font);

}  // namespace vellmora::d3dx
