// The quads of the last text a font laid out. A text drawn again with the same characters,
// rectangle and format (an overlay redrawn every frame) is not laid out again, and its serial
// tells the renderer that the vertices it made for it still hold.
#pragma once

#include "text_layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx {

class LaidOutText {
public:
    LaidOutText();

    // Lays the text out unless it is the one laid out last.
    void Update(std::string_view text, const RECT& rect, DWORD format, const FontMetrics& metrics,
                const GlyphTable& glyphs);
    const std::vector<GlyphQuad>& quads() const { return quads_; }
    // What LayoutText returned for it.
    int height() const { return height_; }
    // Changes with every layout; never 0.
    std::uint64_t serial() const { return serial_; }

private:
    bool Matches(std::string_view text, const RECT& rect, DWORD format) const;

    std::string text_;
    RECT rect_{};
    DWORD format_ = 0;
    std::vector<GlyphQuad> quads_;
    int height_ = 0;
    std::uint64_t serial_ = 0;  // 0: nothing laid out yet
    std::uint64_t layouts_ = 0;
};

}  // namespace vellmora::d3dx
