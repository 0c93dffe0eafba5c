// DrawText layout over a fixed glyph set: line breaks, tab expansion, alignment and clipping
// to the rectangle, producing one quad per visible glyph in whole pixels.
#pragma once

#include <windows.h>

#include <array>
#include <string_view>
#include <vector>

namespace vellmora::d3dx {

// A glyph's bitmap in the atlas and where it sits relative to the pen on the baseline.
struct GlyphInfo {
    int advance = 0;   // pixels to the next pen position
    int bearingX = 0;  // bitmap's left edge right of the pen
    int bearingY = 0;  // bitmap's top edge above the baseline
    int width = 0;
    int height = 0;
    int atlasX = 0;
    int atlasY = 0;
};

struct FontMetrics {
    int ascent = 0;        // baseline below the top of a line
    int lineHeight = 0;    // ascent + descent, the GDI cell height
    int averageWidth = 0;  // tab stops every eight of these
};

// Pixels [left, right) x [top, bottom) of the target show the atlas texels starting at
// (atlasX, atlasY), one texel per pixel.
struct GlyphQuad {
    int left, top, right, bottom;
    int atlasX, atlasY;
};

using GlyphTable = std::array<GlyphInfo, 256>;

// Appends the quads of the visible glyphs to quads (which keeps its capacity) and returns the
// height of the laid-out text, or with DT_BOTTOM or DT_VCENTER the offset from the rectangle's
// top to the text's bottom: with clipping, of the lines that start inside the rectangle.
// Without clipping nothing is cut at the rectangle.
int LayoutText(std::string_view text, const RECT& rect, DWORD format, const FontMetrics& metrics,
               const GlyphTable& glyphs, std::vector<GlyphQuad>& quads);

}  // namespace vellmora::d3dx
