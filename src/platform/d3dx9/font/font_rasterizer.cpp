/*
 * Renders a font file into one coverage atlas plus metrics for the Windows-1252 characters. The
 * file is read into memory, its design metrics turn the requested size into pixels, and each
 * character is drawn into a bitmap of its own. Packing comes last, because the atlas size depends
 * on all the bitmaps. Bitmaps and glyph entries share the character byte as index, which is how
 * packing writes positions back.
 */
#include "font_rasterizer.h"

#include <bounded_file.h>
#include <d3d9types.h>
#include <layer_log.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace vellmora::d3dx {
namespace {

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// GDI picks a 12-pixel character height when no height is given.
constexpr double kDefaultPixels = 12.0;
constexpr double kMaxPixels = 1024.0;
constexpr int kMaxAtlasSide = 8192;
// The largest fonts with all of CJK are some tens of MB.
constexpr std::size_t kMaxFontFileBytes = 128u << 20;
constexpr int kFirstCharacter = 0x20;

// Windows-1252 differs from Latin-1 in 0x80..0x9F; 0 marks the unassigned bytes.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Byte 0x93 takes entry 19, 0x201C; bytes outside 0x80..0x9F are their own code point.
char32_t ToUnicode(int byte) { return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t(byte); }

// Rows are width bytes apart without padding, one byte of coverage per pixel.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
};

// Scaled design metrics with GDI's choice of the Windows ascent and descent where the font has them.
struct DesignMetrics {
    // In font units; descent is a positive distance below the baseline.
    double ascent, descent, averageWidth, unitsPerEm;
};

DesignMetrics ReadDesignMetrics(FT_Face face) {
    DesignMetrics m{double(face->ascender), double(-face->descender), 0.0, double(face->units_per_EM)};
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            m.ascent = os2->usWinAscent;
            m.descent = os2->usWinDescent;
        }
        m.averageWidth = os2->xAvgCharWidth;
    }
    // Keeps the later division by averageWidth away from zero.
    if (m.averageWidth <= 0) m.averageWidth = m.unitsPerEm / 2;
    return m;
}

Bitmap CopyBitmap(const FT_Bitmap& source) {
    Bitmap out{static_cast<int>(source.width), static_cast<int>(source.rows), {}};
    out.coverage.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = source.buffer + std::ptrdiff_t(y) * source.pitch;
        for (int x = 0; x < out.width; ++x) {
            const bool mono = source.pixel_mode == FT_PIXEL_MODE_MONO;
            // Mono rows hold eight pixels per byte, leftmost in the high bit: x = 10 is bit 5 of
            // byte 1.
            out.coverage[size_t(y) * out.width + x] = mono ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
        }
    }
    return out;
}

// Shelf packing with a one-texel gap; false when the atlas would exceed kMaxAtlasSide.
bool Pack(const std::vector<Bitmap>& bitmaps, RasterizedFont& font) {
    size_t area = 0;
    for (const Bitmap& b : bitmaps) area += size_t(b.width + 1) * (b.height + 1);
    // Doubles until the square holds twice the glyph area, leaving room for uneven shelves. For
    // 200 glyphs of 9 x 11, 200 * 10 * 12 * 2 = 48000, so 128 is too small and 256 is taken.
    int width = 64;
    while (width < kMaxAtlasSide && size_t(width) * width < area * 2) width *= 2;
    int x = 1, y = 1, shelf = 0;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        if (b.width == 0) continue;
        // Even an empty shelf needs a free texel on both sides of the glyph.
        if (b.width + 2 > width) return false;
        if (x + b.width + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        font.glyphs[i].atlasX = x;
        font.glyphs[i].atlasY = y;
        x += b.width + 1;
        shelf = std::max(shelf, b.height);
    }
    int height = 1;
    while (height < y + shelf + 1) height *= 2;
    if (height > kMaxAtlasSide) return false;
    font.atlasWidth = width;
    font.atlasHeight = height;
    // Zero fill keeps the gaps empty, so a read one texel outside a glyph finds no neighbour's
    // coverage.
    font.coverage.assign(size_t(width) * height, 0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        for (int row = 0; row < b.height; ++row) {
            std::copy_n(b.coverage.begin() + std::ptrdiff_t(row) * b.width, b.width,
                        font.coverage.begin() + std::ptrdiff_t(font.glyphs[i].atlasY + row) * width + font.glyphs[i].atlasX);
        }
    }
    return true;
}

}  // namespace

// On failure the font may already hold new metrics and glyph entries, so its contents count only
// after success.
HRESULT RasterizeFont(const FontFile& file, const FontRequest& request, RasterizedFont& font) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return E_FAIL;
    // Declared before the face so that it is destroyed after it; FT_Done_Face needs a live
    // library.
    const Library library(rawLibrary);
    // Read into memory rather than opened by FreeType, which maps the file: a font file that
    // shrinks while the glyphs are rendered would raise SIGBUS. Outlives the face.
    std::string bytes;
    if (ReadBoundedFile(file.path.c_str(), kMaxFontFileBytes, bytes) != FileRead::Ok) return E_FAIL;
    FT_Face rawFace = nullptr;
    if (FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), file.index, &rawFace) != 0) {
        return E_FAIL;
    }
    const Face face(rawFace);
    // Bitmap-only faces have no outlines to scale, and units_per_EM is a divisor below.
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) return E_FAIL;

    const DesignMetrics design = ReadDesignMetrics(face.get());
    double pixels = kDefaultPixels;
    // A negative height is the em size, a positive one the whole cell. With 2048 units per em,
    // ascent 1854 and descent 434, height 20 gives 20 * 2048 / 2288 = 17.9 pixels.
    if (request.height < 0) {
        pixels = -double(request.height);
    } else if (request.height > 0) {
        pixels = request.height * design.unitsPerEm / (design.ascent + design.descent);
    }
    // A given width is that of the average character and stretches glyphs horizontally only; 0
    // keeps the font's proportions.
    const double widthPixels = request.width > 0 ? request.width * design.unitsPerEm / design.averageWidth : pixels;
    if (pixels > kMaxPixels || widthPixels > kMaxPixels)
        return Refuse("D3DXCreateFontA", "the glyphs would be larger than the atlas allows");
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel.
    if (FT_Set_Char_Size(face.get(), std::lround(widthPixels * 64), std::lround(pixels * 64), 72, 72) != 0) {
        return E_FAIL;
    }
    FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);

    const double scale = pixels / design.unitsPerEm;
    font.metrics.ascent = static_cast<int>(std::lround(design.ascent * scale));
    font.metrics.lineHeight = font.metrics.ascent + static_cast<int>(std::lround(design.descent * scale));
    font.metrics.averageWidth =
        std::max(1, static_cast<int>(std::lround(design.averageWidth * widthPixels / design.unitsPerEm)));

    // Hinting at load has to suit the render mode, so both follow the same flag.
    const FT_Int32 loadFlags = request.antialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    const FT_Render_Mode renderMode = request.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    std::vector<Bitmap> bitmaps(font.glyphs.size());
    // Characters skipped below keep these default entries and an empty bitmap.
    font.glyphs = {};
    for (int c = kFirstCharacter; c < int(font.glyphs.size()); ++c) {
        const char32_t code = ToUnicode(c);
        if (code == 0 || code == 0x7F) continue;
        // A character the font lacks has index 0, so the font's missing-glyph shape is drawn.
        if (FT_Load_Glyph(face.get(), FT_Get_Char_Index(face.get(), code), loadFlags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        // Both act on the outline, so they must run between loading and rendering. Emboldening
        // also widens the advance, which is read afterwards.
        if (file.emboldenFallback) FT_GlyphSlot_Embolden(slot);
        if (file.slantFallback) FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, renderMode) != 0) continue;
        // The slot is reused by the next load, so the pixels are copied out now.
        bitmaps[c] = CopyBitmap(slot->bitmap);
        GlyphInfo& g = font.glyphs[c];
        // Rounds 26.6 fixed point to whole pixels: 571 (8.92) becomes 603 >> 6 = 9.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.bearingX = slot->bitmap_left;
        // Distance from the baseline up to the bitmap's top row.
        g.bearingY = slot->bitmap_top;
        g.width = bitmaps[c].width;
        g.height = bitmaps[c].height;
    }
    return Pack(bitmaps, font) ? D3D_OK : Refuse("D3DXCreateFontA", "the glyphs do not fit in the largest atlas");
}

}  // namespace vellmora::d3dx
