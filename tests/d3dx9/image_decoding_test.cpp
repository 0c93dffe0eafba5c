// Files to texture levels without a device: every colour space libjpeg reads, scaling to the
// device's limits, and files that lie about their size or end early.
#include "texture/texture_levels.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jpeg_file.h"

namespace {

using vellmora::d3dx::BuildTextureLevels;
using vellmora::d3dx::Image;
using vellmora::d3dx::TextureLevels;

struct Rgb {
    int r, g, b;
};

// Four flat quadrants: red top left, green top right, blue bottom left, white bottom right.
constexpr Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// What the encoder is handed, apart from how the file stores it: one byte per pixel for Grey,
// three for Rgb, four for AdobeCmyk. Encode derives its component count and libjpeg input space
// from this.
enum class Input { Grey, Rgb, AdobeCmyk };

// One way of writing the quadrants as a JPEG. libjpeg converts from input to coded, so the two
// have to be a pair it can convert, such as Rgb to YCbCr or CMYK to YCCK. With both flags left
// false the file is sequential and Huffman coded.
struct Encoding {
    const char* name;
    Input input;
    J_COLOR_SPACE coded;
    bool progressive = false;
    bool arithmetic = false;
};

// The quadrants as the encoder's input: luma for grey, inverted ink for Adobe CMYK.
void Pixel(Input input, const Rgb& c, unsigned char* out) {
    switch (input) {
        case Input::Grey:
            // The weights add up to 1000 and the 500 rounds to nearest: red gives 76745 / 1000 =
            // 76, green 150, blue 29 and white 255, so the four quadrants stay distinct in grey.
            out[0] = static_cast<unsigned char>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
            return;
        case Input::Rgb:
            out[0] = static_cast<unsigned char>(c.r);
            out[1] = static_cast<unsigned char>(c.g);
            out[2] = static_cast<unsigned char>(c.b);
            return;
        case Input::AdobeCmyk: {
            // No black ink; cyan, magenta and yellow take away red, green and blue.
            out[0] = static_cast<unsigned char>(c.r);
            out[1] = static_cast<unsigned char>(c.g);
            out[2] = static_cast<unsigned char>(c.b);
            // Inverted like the other three, so 255 means no black ink; 0 would be full black and
            // hide the colours.
            out[3] = 255;
            return;
        }
    }
}

// Writes the quadrants at the given size through two callbacks: the first sets up the compressor,
// the second fills one scanline at a time.
std::vector<unsigned char> Encode(const Encoding& e, int width, int height) {
    const int components = e.input == Input::Grey ? 1 : e.input == Input::Rgb ? 3 : 4;
    const std::string bytes = vellmora::test::EncodeJpeg(
        static_cast<unsigned>(width), static_cast<unsigned>(height), components,
        e.input == Input::Grey ? JCS_GRAYSCALE : e.input == Input::Rgb ? JCS_RGB : JCS_CMYK,
        [&](jpeg_compress_struct& cinfo) {
            // Comes before the other settings, since it fills in the component count and the
            // default sampling factors that the lines below read or replace.
            jpeg_set_colorspace(&cinfo, e.coded);
            jpeg_set_quality(&cinfo, 95, TRUE);
            // For YCbCr the library's default halves the chroma resolution. Factors of 1 keep full
            // resolution, so colours do not bleed across the quadrant edges.
            for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
            // The scan script is built from the component count and the coded colour space, so
            // both must be settled by now.
            if (e.progressive) jpeg_simple_progression(&cinfo);
            cinfo.arith_code = e.arithmetic ? TRUE : FALSE;
        },
        [&](unsigned scanline, unsigned char* row) {
            const int y = static_cast<int>(scanline);
            for (int x = 0; x < width; ++x) {
                // The lower half adds 2 and the right half adds 1: in a 32 x 16 image, x = 20 and
                // y = 9 give index 3, white.
                Pixel(e.input, kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)],
                      &row[size_t(x) * size_t(components)]);
            }
        });
    return {bytes.begin(), bytes.end()};
}

const Encoding kYCbCr{"YCbCr", Input::Rgb, JCS_YCbCr};

// Colour texels lie in memory as blue, green, red, so the order is turned round here. A one-byte
// texel is repeated in all three channels, which lets grey and colour levels share one comparison.
Rgb TexelColour(const Image& image, UINT x, UINT y) {
    const unsigned char* t = &image.bytes.at((size_t(y) * image.width + x) * image.texelBytes);
    if (image.texelBytes == 1) return {t[0], t[0], t[0]};
    return {t[2], t[1], t[0]};
}

// Samples the middle of each quadrant, (8, 4), (24, 4), (8, 12) and (24, 12) for 32 x 16, where
// filtering across the edges matters least. The tolerance of 6 leaves room for lossy coding and
// colour conversion.
void ExpectQuadrants(const Image& image, bool grey, const char* name) {
    const UINT w = image.width, h = image.height;
    const UINT points[4][2] = {{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}};
    for (int q = 0; q < 4; ++q) {
        Rgb expected = kQuadrants[q];
        if (grey) {
            // Has to match the formula in Pixel, or the grey files would be compared with other
            // values than were encoded.
            const int luma = (expected.r * 299 + expected.g * 587 + expected.b * 114 + 500) / 1000;
            expected = {luma, luma, luma};
        }
        const Rgb got = TexelColour(image, points[q][0], points[q][1]);
        EXPECT_NEAR(got.r, expected.r, 6) << name << " quadrant " << q;
        EXPECT_NEAR(got.g, expected.g, 6) << name << " quadrant " << q;
        EXPECT_NEAR(got.b, expected.b, 6) << name << " quadrant " << q;
    }
}

class ColourSpace : public testing::TestWithParam<Encoding> {};

TEST_P(ColourSpace, DecodesToTheSameColours) {
    const Encoding& e = GetParam();
    const std::vector<unsigned char> jpeg = Encode(e, 32, 16);
    TextureLevels levels;
    ASSERT_EQ(BuildTextureLevels(jpeg, 4096, 4096, levels), D3D_OK) << e.name;
    const bool grey = e.coded == JCS_GRAYSCALE;
    EXPECT_EQ(levels.format, grey ? D3DFMT_L8 : D3DFMT_X8R8G8B8);
    // 32 x 16 halves through 16 x 8, 8 x 4, 4 x 2 and 2 x 1 to 1 x 1: six levels.
    ASSERT_EQ(levels.levels.size(), 6u);
    EXPECT_EQ(levels.levels[0].texelBytes, grey ? 1u : 4u);
    ExpectQuadrants(levels.levels[0], grey, e.name);
}

// The last function turns each name into part of a test name, so names here must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, ColourSpace,
    testing::Values(Encoding{"Grey", Input::Grey, JCS_GRAYSCALE}, kYCbCr, Encoding{"Rgb", Input::Rgb, JCS_RGB},
                    Encoding{"AdobeCmyk", Input::AdobeCmyk, JCS_CMYK}, Encoding{"AdobeYcck", Input::AdobeCmyk, JCS_YCCK},
                    Encoding{"Progressive", Input::Rgb, JCS_YCbCr, true},
                    Encoding{"Arithmetic", Input::Rgb, JCS_YCbCr, false, true},
                    Encoding{"ProgressiveGrey", Input::Grey, JCS_GRAYSCALE, true}),
    [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

TEST(TextureLevels, LargerThanTheDeviceIsScaledToItsLimits) {
    // 200 x 100 rounds up to 256 x 128; a device taking 64 x 32 at most gets that, decoded at a
    // reduced scale, with the full chain below it.
    TextureLevels levels;
    ASSERT_EQ(BuildTextureLevels(Encode(kYCbCr, 200, 100), 64, 32, levels), D3D_OK);
    // 64, 32, 16, 8, 4, 2, 1: seven widths, the last at index 6.
    ASSERT_EQ(levels.levels.size(), 7u);
    EXPECT_EQ(levels.levels[0].width, 64u);
    EXPECT_EQ(levels.levels[0].height, 32u);
    EXPECT_EQ(levels.levels[6].width, 1u);
    ExpectQuadrants(levels.levels[0], false, "scaled");
}

// The frame header's height and width (big-endian) in the first start-of-frame marker: Huffman
// baseline, extended or progressive, arithmetic sequential or progressive.
std::vector<unsigned char> ClaimSize(std::vector<unsigned char> jpeg, unsigned width, unsigned height) {
    // From the 0xFF byte, the marker is at +1, the segment length at +2, the precision at +4, the
    // height at +5 and the width at +7. The bound keeps +8 inside the file. Without such a marker
    // the bytes come back unchanged.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        const unsigned char m = jpeg[i + 1];
        if (jpeg[i] == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA)) {
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(height);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(width);
            break;
        }
    }
    return jpeg;
}

TEST(TextureLevels, CorruptTruncatedAndOverclaimingFilesFail) {
    const std::vector<unsigned char> valid = Encode(kYCbCr, 64, 64);
    const std::vector<unsigned char> progressive = Encode({"p", Input::Rgb, JCS_YCbCr, true}, 64, 64);
    const std::vector<unsigned char> claiming = ClaimSize(valid, 16384, 4096);
    std::vector<unsigned char> corrupt = valid;
    // Overwrites 64 bytes from the middle on, so the file must be at least 128 bytes long.
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i) corrupt[i] = 0xFF;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"truncated, claiming 16384 x 4096", std::vector<unsigned char>(claiming.begin(), claiming.begin() + 233)},
        {"whole, claiming 16384 x 4096", claiming},
        {"progressive, claiming 16384 x 4096", ClaimSize(progressive, 16384, 4096)},
        {"truncated in the scan", std::vector<unsigned char>(valid.begin(), valid.end() - 100)},
        {"truncated before EOI", std::vector<unsigned char>(valid.begin(), valid.end() - 2)},
        {"truncated progressive", std::vector<unsigned char>(progressive.begin(), progressive.end() - 60)},
        {"corrupt scan", corrupt},
        {"header only", std::vector<unsigned char>(valid.begin(), valid.begin() + 2)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        TextureLevels levels;
        EXPECT_EQ(BuildTextureLevels(c.bytes, 16384, 16384, levels), D3DXERR_INVALIDDATA) << c.name;
    }
}

// Arithmetic coding may spend far less than a bit per block, so a tiny file can claim any size:
// the claim is held against the file's size and against the device for every coding, before
// the decoder allocates for the image.
TEST(TextureLevels, TinyFilesClaimingHugeSizesAreRefusedWhateverTheCoding) {
    const Encoding codings[] = {{"arithmetic", Input::Rgb, JCS_YCbCr, false, true},
                                {"arithmetic progressive", Input::Rgb, JCS_YCbCr, true, true},
                                {"Huffman progressive", Input::Rgb, JCS_YCbCr, true, false},
                                {"arithmetic grey", Input::Grey, JCS_GRAYSCALE, false, true}};
    // Only the second claim exceeds the 16384 limit passed below. The others fit the device, so
    // their refusal has to come from the file's size: 4096 x 4096 in under 2048 bytes is more than
    // 8192 pixels per byte.
    const unsigned claims[][2] = {{16384, 4096}, {65289, 58107}, {4096, 4096}};
    for (const Encoding& coding : codings) {
        const std::vector<unsigned char> small = Encode(coding, 64, 64);
        // Guards the premise: a larger file could make such a claim more plausible.
        ASSERT_LT(small.size(), 2048u) << coding.name;
        for (const auto& claim : claims) {
            SCOPED_TRACE(std::string(coding.name) + " claiming " + std::to_string(claim[0]) + " x " +
                         std::to_string(claim[1]));
            TextureLevels levels;
            EXPECT_EQ(BuildTextureLevels(ClaimSize(small, claim[0], claim[1]), 16384, 16384, levels),
                      D3DXERR_INVALIDDATA);
        }
    }
}

TEST(TextureLevels, TheDeviceBoundsThePixelsDecodedAndSmallArithmeticImagesStillLoad) {
    // A side of 2048 is 4 times 512 and still loads, scaled down, but 8 times 256 and is refused.
    // The 1024 image is within its device's limit, so it shows that the size check leaves real
    // arithmetic files alone.
    const struct {
        const char* name;
        Encoding coding;
        int side;
        UINT deviceSide;
        HRESULT expected;
    } cases[] = {
        {"arithmetic, a megapixel", {"a", Input::Rgb, JCS_YCbCr, false, true}, 1024, 16384, D3D_OK},
        {"4 x 4 times the device's largest texture", kYCbCr, 2048, 512, D3D_OK},
        {"more than that", kYCbCr, 2048, 256, D3DXERR_INVALIDDATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureLevels levels;
        EXPECT_EQ(BuildTextureLevels(Encode(c.coding, c.side, c.side), c.deviceSide, c.deviceSide, levels), c.expected);
        // Levels are looked at only after an expected success; the refused case ends with its
        // result code.
        if (c.expected == D3D_OK) {
            ASSERT_FALSE(levels.levels.empty());
            EXPECT_LE(levels.levels[0].width, c.deviceSide);
            ExpectQuadrants(levels.levels[0], false, c.name);
        }
    }
}

}  // namespace
