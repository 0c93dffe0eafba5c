#include "laid_out_text.h"

namespace vellmora::d3dx {
namespace {

// Room kept from the start, so that the texts of a frame loop lay out without allocating.
constexpr std::size_t kInitialCharacters = 1024;
constexpr std::size_t kInitialQuads = 1024;

}  // namespace

LaidOutText::LaidOutText() {
    text_.reserve(kInitialCharacters);
    quads_.reserve(kInitialQuads);
}

bool LaidOutText::Matches(std::string_view text, const RECT& rect, DWORD format) const {
    return serial_ != 0 && format == format_ && rect.left == rect_.left && rect.top == rect_.top &&
           rect.right == rect_.right && rect.bottom == rect_.bottom && text == text_;
}

void LaidOutText::Update(std::string_view text, const RECT& rect, DWORD format, const FontMetrics& metrics,
                         const GlyphTable& glyphs) {
    if (Matches(text, rect, format)) return;
    // Forgotten first: should the copy throw, no stale quads pass for this text.
    serial_ = 0;
    text_.assign(text);
    quads_.clear();
    height_ = LayoutText(text, rect, format, metrics, glyphs, quads_);
    rect_ = rect;
    format_ = format;
    serial_ = ++layouts_;
}

}  // namespace vellmora::d3dx
