/*
 * Lays text out in two runs over the same line splitting. The first only counts lines, because
 * bottom and middle placement need the block's height before the first line can be placed; the
 * second positions each line, walks its characters and appends quads. Measuring a line and placing
 * it share one pen rule, so right and centre alignment agree with where the glyphs land, tabs
 * included.
 */
#include "text_layout.h"

#include <algorithm>

namespace vellmora::d3dx {
namespace {

constexpr int kTabStopCharacters = 8;

// Splits at line feeds and at the pair CR LF, as DrawText does; a carriage return of its own
// is a character of the line.
class LineReader {
public:
    LineReader(std::string_view text, bool singleLine) : rest_(text), singleLine_(singleLine) {}

    // A line feed at the very end still leaves an empty last line, and empty text yields one empty
    // line, so the count is at least 1.
    bool Next(std::string_view& line) {
        if (done_) return false;
        if (singleLine_) {
            line = rest_;
            done_ = true;
            return true;
        }
        const size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            done_ = true;
            return true;
        }
        // For "a\r\nb" the line feed is at 2 and the line becomes "a"; the next call returns "b".
        line = rest_.substr(0, end > 0 && rest_[end - 1] == '\r' ? end - 1 : end);
        rest_.remove_prefix(end + 1);
        return true;
    }

private:
    std::string_view rest_;
    bool singleLine_;
    bool done_ = false;
};

// Tab stops are counted from origin, not from the target's left edge. With averageWidth 6 a stop
// is 48 pixels: origin 10 and pen 30 give 58, and a pen already on 58 goes on to 106.
int NextPen(int pen, unsigned char c, int origin, bool expandTabs, const FontMetrics& metrics,
            const GlyphTable& glyphs) {
    if (c == '\t' && expandTabs) {
        // At least 1, since tab is a divisor below.
        const int tab = std::max(metrics.averageWidth * kTabStopCharacters, 1);
        return origin + ((pen - origin) / tab + 1) * tab;
    }
    return pen + glyphs[c].advance;
}

int LineWidth(std::string_view line, bool expandTabs, const FontMetrics& metrics, const GlyphTable& glyphs) {
    int pen = 0;
    for (const char c : line) pen = NextPen(pen, static_cast<unsigned char>(c), 0, expandTabs, metrics, glyphs);
    return pen;
}

}  // namespace

int LayoutText(std::string_view text, const RECT& rect, DWORD format, const FontMetrics& metrics,
               const GlyphTable& glyphs, std::vector<GlyphQuad>& quads) {
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    const bool clip = (format & DT_NOCLIP) == 0;

    int lines = 0;
    std::string_view line;
    for (LineReader counter(text, singleLine); counter.Next(line);) ++lines;
    const int height = lines * metrics.lineHeight;

    int top = rect.top;
    if (format & DT_BOTTOM) {
        top = rect.bottom - height;
    } else if (format & DT_VCENTER) {
        // A block taller than the rectangle gets a negative offset and sticks out at both ends.
        top = rect.top + (rect.bottom - rect.top - height) / 2;
    }

    // Clipped text counts only the lines that start inside the rectangle, as D3DX.
    int reported = clip ? 0 : height;
    int reportedBottom = clip ? static_cast<int>(rect.top) : top + height;
    LineReader reader(text, singleLine);
    for (int lineTop = top; reader.Next(line); lineTop += metrics.lineHeight) {
        if (clip && lineTop >= rect.top && lineTop < rect.bottom) {
            reported += metrics.lineHeight;
            reportedBottom = lineTop + metrics.lineHeight;
        }
        // A line cut by the top edge is drawn though not counted above: with rect.top 10, one from
        // 0 to 16 still shows its last 6 rows.
        if (clip && (lineTop >= rect.bottom || lineTop + metrics.lineHeight <= rect.top)) continue;
        int origin = rect.left;
        if (format & DT_RIGHT) {
            origin = rect.right - LineWidth(line, expandTabs, metrics, glyphs);
        } else if (format & DT_CENTER) {
            origin = rect.left + (rect.right - rect.left - LineWidth(line, expandTabs, metrics, glyphs)) / 2;
        }
        const int baseline = lineTop + metrics.ascent;
        int pen = origin;
        for (const char ch : line) {
            // A plain char may be negative from 0x80 up and would index before the table.
            const auto c = static_cast<unsigned char>(ch);
            const GlyphInfo& g = glyphs[c];
            const bool drawn = !(c == '\t' && expandTabs) && g.width > 0 && g.height > 0;
            if (drawn) {
                GlyphQuad q{pen + g.bearingX, baseline - g.bearingY, pen + g.bearingX + g.width,
                            baseline - g.bearingY + g.height, g.atlasX, g.atlasY};
                if (clip) {
                    // The atlas origin moves with the cut edge to keep one texel per pixel: left 5
                    // against rect.left 8 gives left 8 and atlasX + 3.
                    const int cutLeft = std::max(0, static_cast<int>(rect.left) - q.left);
                    const int cutTop = std::max(0, static_cast<int>(rect.top) - q.top);
                    q.left += cutLeft;
                    q.atlasX += cutLeft;
                    q.top += cutTop;
                    q.atlasY += cutTop;
                    q.right = std::min(q.right, static_cast<int>(rect.right));
                    q.bottom = std::min(q.bottom, static_cast<int>(rect.bottom));
                }
                // A glyph wholly outside ends up with crossed or equal edges and is dropped here;
                // the pen still advances.
                if (q.left < q.right && q.top < q.bottom) quads.push_back(q);
            }
            pen = NextPen(pen, c, origin, expandTabs, metrics, glyphs);
        }
    }
    // Text placed from the bottom or the middle reports where it ends, as DrawText does.
    return (format & (DT_BOTTOM | DT_VCENTER)) != 0 ? reportedBottom - static_cast<int>(rect.top) : reported;
}

}  // namespace vellmora::d3dx
