// The texture loader's CPU steps: power-of-two sizes, mip counts, resampling and box filtering.
#include "texture/image.h"

#include <gtest/gtest.h>

namespace {

using vellmora::d3dx::Image;

// An X8R8G8B8 image from 0xXXRRGGBB texels.
Image Texels(UINT width, UINT height, std::initializer_list<DWORD> texels) {
    Image image{width, height, 4, {}};
    for (DWORD t : texels) {
        // Low byte first gives the memory order blue, green, red, unused: 0xFFFF0000 becomes 00 00
        // FF FF. The caller must list width * height texels, row by row.
        for (int shift = 0; shift < 32; shift += 8) image.bytes.push_back(static_cast<unsigned char>(t >> shift));
    }
    return image;
}

// Undoes the packing in Texels. The index counts four-byte texels from the top left, so row y
// starts at y * width.
DWORD TexelAt(const Image& image, size_t index) {
    DWORD t = 0;
    for (int i = 3; i >= 0; --i) t = (t << 8) | image.bytes.at(index * 4 + size_t(i));
    return t;
}

TEST(TextureImage, PowerOfTwoAndMipCount) {
    const struct {
        UINT n, pow2;
    } sizes[] = {{1, 1}, {2, 2}, {3, 4}, {48, 64}, {64, 64}, {65, 128}, {1000, 1024}};
    // A size that is already a power of two must stay as it is: 64 remains 64, while 65 goes to
    // 128.
    for (const auto& s : sizes) EXPECT_EQ(vellmora::d3dx::NextPowerOfTwo(s.n), s.pow2) << s.n;
    EXPECT_EQ(vellmora::d3dx::FullMipCount(1, 1), 1u);
    EXPECT_EQ(vellmora::d3dx::FullMipCount(2, 2), 2u);
    EXPECT_EQ(vellmora::d3dx::FullMipCount(64, 32), 7u);
    // The longer side decides: 256 halves eight times to reach 1, which makes nine levels.
    EXPECT_EQ(vellmora::d3dx::FullMipCount(1, 256), 9u);
}

TEST(TextureImage, HalveBoxAveragesQuads) {
    // 4 x 2: left quad black and white (average 0x80), right quad all 0x20.
    const Image source = Texels(4, 2, {0xFF000000, 0xFFFFFFFF, 0xFF202020, 0xFF202020,  //
                                       0xFFFFFFFF, 0xFF000000, 0xFF202020, 0xFF202020});
    // The left quad sums to 510 per colour channel, and 127.5 must round up to 0x80; truncation
    // would give 0x7F.
    const Image half = vellmora::d3dx::HalveBox(source);
    ASSERT_EQ(half.width, 2u);
    ASSERT_EQ(half.height, 1u);
    EXPECT_EQ(TexelAt(half, 0), 0xFF808080u);
    EXPECT_EQ(TexelAt(half, 1), 0xFF202020u);
    // With a height of 1 there is no second row, so just the pair is averaged: (0x80 + 0x20) / 2 =
    // 0x50.
    const Image last = vellmora::d3dx::HalveBox(half);
    ASSERT_EQ(last.width, 1u);
    ASSERT_EQ(last.height, 1u);
    EXPECT_EQ(TexelAt(last, 0), 0xFF505050u);
}

TEST(TextureImage, OneByteTexelsAreFilteredAsOneChannel) {
    const Image grey{4, 1, 1, {0, 255, 100, 50}};
    const Image half = vellmora::d3dx::HalveBox(grey);
    ASSERT_EQ(half.bytes.size(), 2u);
    EXPECT_EQ(half.bytes[0], 128);
    EXPECT_EQ(half.bytes[1], 75);
    // Texel centres map to source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp to the
    // ends, and the inner two blend to 50 and 150.
    const Image wide = vellmora::d3dx::Resample(Image{2, 1, 1, {0, 200}}, 4, 1);
    ASSERT_EQ(wide.bytes.size(), 4u);
    EXPECT_EQ(wide.bytes[0], 0);
    EXPECT_EQ(wide.bytes[1], 50);
    EXPECT_EQ(wide.bytes[2], 150);
    EXPECT_EQ(wide.bytes[3], 200);
}

TEST(TextureImage, ResampleKeepsFlatRegionsAndCorners) {
    // 3 x 1: red, red, blue stretched to 4 x 2.
    const Image source = Texels(3, 1, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF});
    const Image wide = vellmora::d3dx::Resample(source, 4, 2);
    ASSERT_EQ(wide.bytes.size(), 32u);
    // Columns 0 and 3 map to -0.125 and 2.125, which clamp to pure red and pure blue; the blended
    // column between them isn't checked.
    for (UINT y = 0; y < 2; ++y) {
        EXPECT_EQ(TexelAt(wide, y * 4 + 0), 0xFFFF0000u);
        EXPECT_EQ(TexelAt(wide, y * 4 + 3), 0xFF0000FFu);
    }
    // An unchanged size must return identical bytes, with no rounding drift.
    const Image same = vellmora::d3dx::Resample(source, 3, 1);
    EXPECT_EQ(same.bytes, source.bytes);
}

}  // namespace
