// DrawText layout over a made-up glyph table: every glyph 6 wide, 10 high, advance 8.
#include "font/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vellmora::d3dx::FontMetrics;
using vellmora::d3dx::GlyphQuad;
using vellmora::d3dx::GlyphTable;
using vellmora::d3dx::LayoutText;

constexpr FontMetrics kMetrics{12, 16, 7};  // ascent, line height, average width

GlyphTable MakeGlyphs() {
    GlyphTable glyphs{};
    for (int c = 0x21; c < 0x7F; ++c) glyphs[c] = {8, 1, 10, 6, 10, c * 8, 4};
    glyphs[' '] = {8, 0, 0, 0, 0, 0, 0};
    return glyphs;
}

struct Layout {
    int height;
    std::vector<GlyphQuad> quads;
};

Layout Lay(const std::string& text, RECT rect, DWORD format) {
    static const GlyphTable glyphs = MakeGlyphs();
    Layout out;
    out.height = LayoutText(text, rect, format, kMetrics, glyphs, out.quads);
    return out;
}

TEST(TextLayout, LinesStartAtTheRectangleAndStepByTheLineHeight) {
    const Layout l = Lay("AB\nC\r\nD\rE", RECT{100, 50, 400, 300}, DT_EXPANDTABS);
    EXPECT_EQ(l.height, 3 * 16);
    ASSERT_EQ(l.quads.size(), 5u);
    // Baseline 12 below the line top, glyph top 10 above the baseline, bearing 1 right of the pen.
    EXPECT_EQ(l.quads[0].left, 101);
    EXPECT_EQ(l.quads[0].top, 52);
    EXPECT_EQ(l.quads[0].right, 107);
    EXPECT_EQ(l.quads[0].bottom, 62);
    EXPECT_EQ(l.quads[1].left, 109);
    EXPECT_EQ(l.quads[1].atlasX, 'B' * 8);
    const int lineTops[] = {52, 52, 68, 84, 84};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l.quads[i].top, lineTops[i]) << i;
    EXPECT_EQ(l.quads[4].left, 109) << "the carriage return between D and E has no advance";
}

// Lines end at a line feed or at CR LF; a carriage return of its own ends nothing.
TEST(TextLayout, LineFeedsAndCrLfBreakLinesALoneCarriageReturnDoesNot) {
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"a\ra", 1},     {"a\na", 2},       {"a\r\na", 2},     {"a\n\ra", 2},   {"a\r\ra", 1},
                 {"a\r\r\na", 2}, {"\r", 1},         {"a\r\n\r\na", 3}, {"\ra\r", 1},    {"a\n\n\r", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(Lay(c.text, RECT{0, 0, 100, 100}, 0).height, c.lines * 16) << testing::PrintToString(c.text);
    }
}

TEST(TextLayout, EmptyLinesCountAndSpacesDrawNothing) {
    const Layout l = Lay("A\n\n B", RECT{0, 0, 100, 100}, 0);
    EXPECT_EQ(l.height, 48);
    ASSERT_EQ(l.quads.size(), 2u);
    EXPECT_EQ(l.quads[1].top, 2 + 32);
    EXPECT_EQ(l.quads[1].left, 9);
    EXPECT_EQ(Lay("", RECT{0, 0, 100, 100}, 0).height, 16);
}

TEST(TextLayout, TabsExpandToEveryEightAverageWidths) {
    // Tab stops at 56 pixels from the left edge; without the flag a tab is a blank character.
    const Layout expanded = Lay("A\tB\t\tC", RECT{10, 0, 400, 100}, DT_EXPANDTABS);
    ASSERT_EQ(expanded.quads.size(), 3u);
    EXPECT_EQ(expanded.quads[1].left, 10 + 56 + 1);
    EXPECT_EQ(expanded.quads[2].left, 10 + 168 + 1);
    const Layout plain = Lay("A\tB", RECT{10, 0, 400, 100}, 0);
    ASSERT_EQ(plain.quads.size(), 2u);
    EXPECT_EQ(plain.quads[1].left, 10 + 8 + 1);  // a control character has no advance
}

TEST(TextLayout, ClipsAtTheRightAndBottomAndCropsTheAtlas) {
    // Rect 12 wide, 20 high: A whole, B cut to 3 columns, C gone; the second line cut to 2 rows.
    const Layout l = Lay("ABC\nDEF", RECT{0, 0, 12, 20}, 0);
    ASSERT_EQ(l.quads.size(), 4u);
    EXPECT_EQ(l.quads[0].right, 7);
    EXPECT_EQ(l.quads[1].left, 9);
    EXPECT_EQ(l.quads[1].right, 12);
    EXPECT_EQ(l.quads[1].atlasX, 'B' * 8);
    EXPECT_EQ(l.quads[2].top, 18);
    EXPECT_EQ(l.quads[2].bottom, 20);
    EXPECT_EQ(l.quads[3].right, 12);
    // A line wholly below the rectangle draws nothing.
    EXPECT_EQ(Lay("A\nB", RECT{0, 0, 50, 16}, 0).quads.size(), 1u);
    // Cut at the top (bottom-aligned in a short rectangle) and at the left (right-aligned in a
    // narrow one): the atlas origin moves with the cut.
    const Layout top = Lay("A", RECT{0, 10, 50, 20}, DT_BOTTOM);
    ASSERT_EQ(top.quads.size(), 1u);
    EXPECT_EQ(top.quads[0].top, 10);
    EXPECT_EQ(top.quads[0].bottom, 16);
    EXPECT_EQ(top.quads[0].atlasY, 4 + 4);
    const Layout left = Lay("A", RECT{0, 0, 5, 50}, DT_RIGHT);
    ASSERT_EQ(left.quads.size(), 1u);
    EXPECT_EQ(left.quads[0].left, 0);
    EXPECT_EQ(left.quads[0].right, 4);
    EXPECT_EQ(left.quads[0].atlasX, 'A' * 8 + 2);
}

// The returned height counts the lines that start inside the rectangle; a line cut at the
// bottom counts, one below does not, and without clipping every line counts.
TEST(TextLayout, HeightCountsTheLinesStartingInsideTheRectangle) {
    const struct {
        const char* what;
        RECT rect;
        DWORD format;
        int height;
    } cases[] = {
        {"four lines, room for two and a half", RECT{0, 10, 100, 50}, 0, 3 * 16},
        {"the last line starts on the bottom edge", RECT{0, 0, 100, 48}, 0, 3 * 16},
        {"every line fits", RECT{0, 0, 100, 64}, 0, 4 * 16},
        {"no clipping", RECT{0, 10, 100, 50}, DT_NOCLIP, 4 * 16},
        {"an empty rectangle", RECT{0, 10, 100, 10}, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Lay("A\nB\nC\nD", c.rect, c.format).height, c.height) << c.what;
}

// With DT_BOTTOM or DT_VCENTER the result is the offset from the rectangle's top to the text's
// bottom; otherwise the text's height. Two lines, 32 pixels, in a rectangle 40 high at y = 10.
TEST(TextLayout, BottomAndCentredTextReportsTheOffsetToItsBottom) {
    const struct {
        const char* what;
        RECT rect;
        DWORD format;
        int result;
    } cases[] = {
        {"top", RECT{0, 10, 100, 50}, 0, 32},
        {"bottom", RECT{0, 10, 100, 50}, DT_BOTTOM, 40},
        {"centred", RECT{0, 10, 100, 50}, DT_VCENTER, 4 + 32},
        {"bottom, not clipped", RECT{0, 10, 100, 50}, DT_BOTTOM | DT_NOCLIP, 40},
        {"centred, not clipped", RECT{0, 10, 100, 50}, DT_VCENTER | DT_NOCLIP, 36},
        {"bottom of a short rectangle: the first line starts above it", RECT{0, 10, 100, 30}, DT_BOTTOM, 20},
        {"bottom of a short rectangle, not clipped", RECT{0, 10, 100, 30}, DT_BOTTOM | DT_NOCLIP, 20},
        {"centred in a short rectangle: the second line ends below it", RECT{0, 10, 100, 30}, DT_VCENTER, 26},
        {"bottom of an empty rectangle", RECT{0, 10, 100, 10}, DT_BOTTOM, 0},
        {"bottom, one line", RECT{0, 0, 100, 40}, DT_BOTTOM | DT_SINGLELINE, 40},
    };
    for (const auto& c : cases) EXPECT_EQ(Lay("A\nB", c.rect, c.format).height, c.result) << c.what;
}

TEST(TextLayout, NoClipKeepsEverything) {
    const Layout l = Lay("ABC\nDEF", RECT{0, 0, 20, 20}, DT_NOCLIP);
    EXPECT_EQ(l.quads.size(), 6u);
}

TEST(TextLayout, AlignmentFlags) {
    const RECT rect{0, 0, 100, 100};
    // Line width 16 (two advances).
    EXPECT_EQ(Lay("AB", rect, DT_RIGHT).quads[0].left, 100 - 16 + 1);
    EXPECT_EQ(Lay("AB", rect, DT_CENTER).quads[0].left, 42 + 1);
    EXPECT_EQ(Lay("AB", rect, DT_BOTTOM).quads[0].top, 100 - 16 + 2);
    EXPECT_EQ(Lay("AB", rect, DT_VCENTER).quads[0].top, 42 + 2);
    const Layout single = Lay("A\nB", rect, DT_SINGLELINE);
    EXPECT_EQ(single.height, 16);
}

}  // namespace
