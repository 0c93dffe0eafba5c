// Fonts on a headless device: text drawn in a colour lands only inside its rectangle, one row
// band per line, clipped at the right and bottom, blended over what is there.
#include "font/font_match.h"
#include "headless_device.h"

#include <d3dx9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <string>
#include <thread>

namespace {

using vellmora::d3dx::test::HeadlessDeviceTest;
using vellmora::d3dx::test::Picture;
using vellmora::d3dx::test::Ref;

constexpr D3DCOLOR kYellow = 0xFFFFFF00;
constexpr D3DCOLOR kBlack = 0xFF000000;

class FontOnDevice : public HeadlessDeviceTest {
protected:
    void SetUp() override {
        HeadlessDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        font_ = MakeFont(-16, FW_BOLD);
        ASSERT_TRUE(font_);
    }

    Ref<ID3DXFont> MakeFont(INT height, UINT weight, DWORD quality = CLEARTYPE_QUALITY) {
        ID3DXFont* font = nullptr;
        EXPECT_EQ(D3DXCreateFontA(device_.get(), height, 0, weight, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  quality, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
                  D3D_OK);
        return Ref<ID3DXFont>(font);
    }

    // Clears to background, draws the text and reads the picture; *height gets DrawTextA's result.
    Picture Draw(ID3DXFont* font, const char* text, RECT rect, DWORD format = DT_EXPANDTABS, D3DCOLOR color = kYellow,
                 D3DCOLOR background = kBlack, INT* height = nullptr) {
        Clear(background);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
        const INT drawn = font->DrawTextA(nullptr, text, -1, &rect, format, color);
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        if (height) *height = drawn;
        return Read();
    }

    Ref<ID3DXFont> font_;
};

// The bounding box of pixels that differ from the background, and the bands of lit rows.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int bands = 0;
    int pixels = 0;
};

Ink FindInk(const Picture& p, D3DCOLOR background) {
    Ink ink;
    bool previousRowLit = false;
    for (UINT y = 0; y < p.height; ++y) {
        bool rowLit = false;
        for (UINT x = 0; x < p.width; ++x) {
            if ((p.at(x, y) & 0xFFFFFF) == (background & 0xFFFFFF)) continue;
            rowLit = true;
            ++ink.pixels;
            ink.left = std::min(ink.left, int(x));
            ink.right = std::max(ink.right, int(x) + 1);
            ink.top = std::min(ink.top, int(y));
            ink.bottom = std::max(ink.bottom, int(y) + 1);
        }
        if (rowLit && !previousRowLit) ++ink.bands;
        previousRowLit = rowLit;
    }
    return ink;
}

TEST_F(FontOnDevice, TextInItsColourInsideTheRectangleOneBandPerLine) {
    const RECT rect{20, 10, 240, 120};
    INT height = 0;
    const Picture p = Draw(font_.get(), "Hello\nWorld\nThird line", rect, DT_EXPANDTABS, kYellow, kBlack, &height);
    const Ink ink = FindInk(p, kBlack);
    ASSERT_GT(ink.pixels, 50);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LT(ink.left, rect.left + 4);  // left aligned
    EXPECT_LT(ink.top, rect.top + 6);    // top aligned
    EXPECT_EQ(ink.bands, 3);
    // Three lines of the font's line height, which for a 16-pixel character height exceeds 16.
    EXPECT_EQ(height % 3, 0);
    EXPECT_GT(height / 3, 16);
    EXPECT_LE(ink.bottom, rect.top + height);

    // Every lit pixel is the text colour scaled by coverage over black: red == green, no blue,
    // and the stems of a bold face are fully covered.
    int full = 0;
    for (DWORD pixel : p.argb) {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        EXPECT_LE(std::abs(r - g), 1);
        EXPECT_EQ(b, 0);
        if (r == 255 && g == 255) ++full;
    }
    EXPECT_GT(full, 20);
}

TEST_F(FontOnDevice, ClippedAtTheRightAndBottom) {
    const RECT rect{30, 20, 90, 44};
    const Picture p = Draw(font_.get(), "WWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWW", rect);
    const Ink ink = FindInk(p, kBlack);
    ASSERT_GT(ink.pixels, 0);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_GE(ink.top, rect.top);
    // Ink reaches the clip edges but never passes them.
    EXPECT_EQ(ink.right, rect.right);
    EXPECT_EQ(ink.bottom, rect.bottom);
    EXPECT_EQ(ink.bands, 2);  // the second line is cut, the third is below the rectangle

    const Picture unclipped = Draw(font_.get(), "WWWWWWWWWWWWWWWW", RECT{30, 20, 90, 44}, DT_NOCLIP);
    EXPECT_GT(FindInk(unclipped, kBlack).right, rect.right);
}

TEST_F(FontOnDevice, BlendsTheColourOverTheScene) {
    const RECT rect{10, 10, 250, 120};
    const Picture p = Draw(font_.get(), "IIIIIIII", rect, DT_EXPANDTABS, 0x80FF0000, 0xFF0000FF);
    int blended = 0;
    for (DWORD pixel : p.argb) {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        EXPECT_EQ(g, 0);
        EXPECT_NEAR(r + b, 255, 2);  // coverage * alpha of red over blue
        if (std::abs(r - 128) <= 2) ++blended;
    }
    EXPECT_GT(blended, 10);  // fully covered pixels: half red, half blue
    EXPECT_EQ(p.at(0, 0) & 0xFFFFFF, 0x0000FFu);
}

// The horizontal start of the ink, for comparing tab stops.
int InkLeft(const Picture& p) { return FindInk(p, kBlack).left; }

TEST_F(FontOnDevice, TabsExpandToRegularStops) {
    const RECT rect{10, 10, 250, 120};
    const int plain = InkLeft(Draw(font_.get(), "X", rect));
    const int oneTab = InkLeft(Draw(font_.get(), "\tX", rect));
    const int twoTabs = InkLeft(Draw(font_.get(), "\t\tX", rect));
    EXPECT_GT(oneTab - plain, 16);
    EXPECT_EQ(twoTabs - plain, 2 * (oneTab - plain));
}

TEST_F(FontOnDevice, HeightFollowsGdi) {
    // Positive: the cell (line) height; negative: the character height, a smaller number.
    INT cell = 0, character = 0;
    const auto byCell = MakeFont(24, FW_NORMAL);
    const auto byCharacter = MakeFont(-24, FW_NORMAL);
    ASSERT_TRUE(byCell && byCharacter);
    Draw(byCell.get(), "A", RECT{0, 0, 200, 100}, 0, kYellow, kBlack, &cell);
    const Picture big = Draw(byCharacter.get(), "A", RECT{0, 0, 200, 100}, 0, kYellow, kBlack, &character);
    EXPECT_NEAR(cell, 24, 1);
    EXPECT_GT(character, 24);
    // A capital A of a 24-pixel character height stands about 0.7 of it.
    const Ink a = FindInk(big, kBlack);
    EXPECT_NEAR(a.bottom - a.top, 17, 2);
    // Height 0 (no screen device context) still gives a usable default size.
    const auto byDefault = MakeFont(0, FW_BOLD);
    ASSERT_TRUE(byDefault);
    INT defaultHeight = 0;
    EXPECT_GT(FindInk(Draw(byDefault.get(), "A", RECT{0, 0, 200, 100}, 0, kYellow, kBlack, &defaultHeight), kBlack)
                  .pixels,
              0);
    EXPECT_GT(defaultHeight, 10);
}

TEST_F(FontOnDevice, NonAntialiasedQualityHasOnlyFullCoverage) {
    const auto mono = MakeFont(-16, FW_NORMAL, NONANTIALIASED_QUALITY);
    ASSERT_TRUE(mono);
    const Picture p = Draw(mono.get(), "Sample text", RECT{0, 0, 250, 100});
    for (DWORD pixel : p.argb) {
        const DWORD rgb = pixel & 0xFFFFFF;
        EXPECT_TRUE(rgb == 0 || rgb == 0xFFFF00) << std::hex << rgb;
    }
    EXPECT_GT(FindInk(p, kBlack).pixels, 30);
}

TEST_F(FontOnDevice, LostDeviceDrawsNothingUntilReset) {
    ASSERT_EQ(font_->OnLostDevice(), D3D_OK);
    INT height = -1;
    EXPECT_EQ(FindInk(Draw(font_.get(), "Lost", RECT{0, 0, 200, 100}, 0, kYellow, kBlack, &height), kBlack).pixels, 0);
    EXPECT_EQ(height, 0);
    D3DPRESENT_PARAMETERS params = params_;
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    ASSERT_EQ(font_->OnResetDevice(), D3D_OK);
    EXPECT_GT(FindInk(Draw(font_.get(), "Back", RECT{0, 0, 200, 100}), kBlack).pixels, 0);
}

TEST_F(FontOnDevice, DrawsIntoTheBackBufferRightAfterPresent) {
    Clear(kBlack);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    RECT rect{0, 0, 200, 100};
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_GT(font_->DrawTextA(nullptr, "After present", -1, &rect, 0, kYellow), 0);
    device_->EndScene();
    const Picture p = Read();
    EXPECT_GT(std::count(p.argb.begin(), p.argb.end(), kYellow), 10);
}

TEST_F(FontOnDevice, MultisampledBackBufferShowsTheSamePixels) {
    if (!vellmora::d3d9::test::OffersMultisampling(d3d_.get(), D3DMULTISAMPLE_4_SAMPLES)) {
        GTEST_SKIP() << "GL has no 4x multisampling here";
    }
    // Glyph quads cover whole pixels, so every sample of a pixel agrees and the resolve is exact.
    const RECT rect{5, 5, 250, 120};
    const Picture single = Draw(font_.get(), "Multisample anti-aliasing: 4x\nFPS: 60", rect);
    ASSERT_EQ(font_->OnLostDevice(), D3D_OK);
    D3DPRESENT_PARAMETERS params = params_;
    params.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    ASSERT_EQ(font_->OnResetDevice(), D3D_OK);
    const Picture multi = Draw(font_.get(), "Multisample anti-aliasing: 4x\nFPS: 60", rect);
    ASSERT_EQ(multi.argb.size(), single.argb.size());
    EXPECT_TRUE(multi.argb == single.argb);
    EXPECT_GT(FindInk(multi, kBlack).pixels, 100);
}

TEST_F(FontOnDevice, CountLimitsTheText) {
    const RECT rect{0, 0, 250, 120};
    Clear(kBlack);
    RECT r = rect;
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    const INT oneLine = font_->DrawTextA(nullptr, "Top\nBottom", 3, &r, 0, kYellow);
    device_->EndScene();
    EXPECT_EQ(FindInk(Read(), kBlack).bands, 1);
    EXPECT_GT(oneLine, 0);
}

// Four lines in a rectangle two and a half lines high: the height of the three lines that
// start inside it, while all four lines are drawn without clipping.
TEST_F(FontOnDevice, ReturnedHeightCountsTheLinesStartingInsideTheRectangle) {
    INT line = 0;
    Draw(font_.get(), "Line", RECT{0, 0, 250, 120}, DT_EXPANDTABS, kYellow, kBlack, &line);
    ASSERT_GT(line, 0);
    const RECT rect{0, 0, 250, line * 5 / 2};
    INT clipped = 0;
    Draw(font_.get(), "One\nTwo\nThree\nFour", rect, 0, kYellow, kBlack, &clipped);
    EXPECT_EQ(clipped, 3 * line);
    INT unclipped = 0;
    Draw(font_.get(), "One\nTwo\nThree\nFour", rect, DT_NOCLIP, kYellow, kBlack, &unclipped);
    EXPECT_EQ(unclipped, 4 * line);
}

// What DrawTextA returns with the real font: a lone carriage return keeps one line; text at the
// bottom or in the middle gives the offset from the rectangle's top to its bottom.
TEST_F(FontOnDevice, ReturnedValueFollowsTheLinesAndTheVerticalAlignment) {
    INT line = 0;
    Draw(font_.get(), "Line", RECT{0, 0, 250, 120}, DT_EXPANDTABS, kYellow, kBlack, &line);
    ASSERT_GT(line, 0);
    const RECT rect{0, 10, 250, 10 + 3 * line + 5};
    const struct {
        const char* text;
        DWORD format;
        INT result;
    } cases[] = {
        {"a\ra", 0, line},
        {"a\r\na", 0, 2 * line},
        {"One\nTwo", DT_BOTTOM, 3 * line + 5},
        {"One\nTwo", DT_VCENTER, (line + 5) / 2 + 2 * line},
        {"One", DT_BOTTOM | DT_SINGLELINE, 3 * line + 5},
    };
    for (const auto& c : cases) {
        INT result = 0;
        const Picture p = Draw(font_.get(), c.text, rect, c.format, kYellow, kBlack, &result);
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.text) << " format " << c.format;
        const Ink ink = FindInk(p, kBlack);
        EXPECT_LE(ink.bottom, rect.top + c.result) << testing::PrintToString(c.text) << ": ink below the reported end";
    }
}

TEST_F(FontOnDevice, DrawingLeavesTheDeviceStatesAlone) {
    DWORD before[3] = {};
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &before[0]);
    device_->GetRenderState(D3DRS_ZENABLE, &before[1]);
    device_->GetRenderState(D3DRS_CULLMODE, &before[2]);
    Draw(font_.get(), "State", RECT{0, 0, 200, 100});
    DWORD after[3] = {};
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &after[0]);
    device_->GetRenderState(D3DRS_ZENABLE, &after[1]);
    device_->GetRenderState(D3DRS_CULLMODE, &after[2]);
    EXPECT_EQ(std::vector<DWORD>(before, before + 3), std::vector<DWORD>(after, after + 3));
    // A clear after the text still covers the whole target.
    Clear(0xFF102030);
    const Picture p = Read();
    EXPECT_EQ(FindInk(p, 0xFF102030).pixels, 0);
}

TEST(FontMatch, ArialResolvesToItsMetricCompatibleFace) {
    const auto bold = vellmora::d3dx::MatchFont("Arial", FW_BOLD, false);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->path.find("LiberationSans-Bold."), std::string::npos) << bold->path;
    EXPECT_FALSE(bold->emboldenFallback);
    const auto italic = vellmora::d3dx::MatchFont("Arial", FW_NORMAL, true);
    ASSERT_TRUE(italic);
    EXPECT_NE(italic->path.find("LiberationSans-Italic."), std::string::npos) << italic->path;
    const auto regular = vellmora::d3dx::MatchFont("Arial", 0, false);
    ASSERT_TRUE(regular);
    EXPECT_NE(regular->path.find("LiberationSans-Regular."), std::string::npos) << regular->path;
}

// A text drawn again is not laid out again; whatever changes between two draws from the same
// buffer (characters, rectangle, format, colour) shows in the second picture, and going back
// gives the first picture again.
TEST_F(FontOnDevice, RedrawShowsWhatChangedSinceTheLastText) {
    const RECT rect{20, 10, 240, 120};
    char text[] = "Frame 1234\nLast line";
    const Picture first = Draw(font_.get(), text, rect);
    ASSERT_GT(FindInk(first, kBlack).pixels, 50);
    EXPECT_EQ(Draw(font_.get(), text, rect).argb, first.argb);

    struct Case {
        const char* name;
        const char* replacement;  // same length, written into the same buffer
        RECT rect;
        DWORD format;
        D3DCOLOR color;
    };
    const Case cases[] = {
        {"characters", "Frame 5678\nLast line", rect, DT_EXPANDTABS, kYellow},
        {"rectangle", nullptr, RECT{60, 40, 240, 120}, DT_EXPANDTABS, kYellow},
        {"format", nullptr, rect, DT_EXPANDTABS | DT_RIGHT, kYellow},
        {"colour", nullptr, rect, DT_EXPANDTABS, 0xFF00FFFF},
    };
    const Ink original = FindInk(first, kBlack);
    const std::string kept = text;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.replacement) std::copy(c.replacement, c.replacement + sizeof(text), text);
        const Picture p = Draw(font_.get(), text, c.rect, c.format, c.color);
        std::copy(kept.c_str(), kept.c_str() + sizeof(text), text);
        EXPECT_NE(p.argb, first.argb);
        const Ink ink = FindInk(p, kBlack);
        EXPECT_EQ(ink.top - original.top, c.rect.top - rect.top);
        if (c.format & DT_RIGHT) {
            EXPECT_GT(ink.left, original.left);
            EXPECT_GE(ink.right, rect.right - 4);
            EXPECT_LE(ink.right, rect.right);
        } else {
            EXPECT_EQ(ink.left - original.left, c.rect.left - rect.left);
        }
        const auto red =
            std::count_if(p.argb.begin(), p.argb.end(), [](DWORD pixel) { return (pixel & 0xFF0000u) != 0; });
        if (c.color == kYellow) {
            EXPECT_GT(red, 50);
        } else {
            EXPECT_EQ(red, 0);
        }
        EXPECT_EQ(Draw(font_.get(), text, rect).argb, first.argb);
    }
}

// Fontconfig's configuration loads on a thread of its own; matches asked for at the same time,
// while it may still be loading, all wait for it and agree.
TEST(FontMatch, MatchesAskedForAtOnceAgree) {
    constexpr int kThreads = 8;
    std::vector<std::optional<vellmora::d3dx::FontFile>> found(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&found, i] { found[i] = vellmora::d3dx::MatchFont("Arial", FW_BOLD, i % 2 == 1); });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(found[i]) << i;
        EXPECT_NE(found[i]->path.find(i % 2 == 1 ? "LiberationSans-BoldItalic." : "LiberationSans-Bold."),
                  std::string::npos)
            << found[i]->path;
    }
}

TEST_F(HeadlessDeviceTest, CreateFontRejectsBadArguments) {
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(std::uintptr_t{0x1});
    EXPECT_EQ(D3DXCreateFontA(nullptr, -13, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLEARTYPE_QUALITY, 0, "Arial", &font),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(D3DXCreateFontA(device_.get(), -13, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLEARTYPE_QUALITY, 0, "Arial", nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_TRUE(FAILED(D3DXCreateFontA(device_.get(), -100000, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, "Arial", &font)));
    EXPECT_EQ(font, nullptr);
}

}  // namespace
