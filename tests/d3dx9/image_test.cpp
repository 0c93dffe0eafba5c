// The texture loader's CPU steps: power-of-two sizes, mip counts, resampling and box filtering.
#include "texture/image.h"

#include <gtest/gtest.h>

namespace {

using vellmora::d3dx::Image;

TEST(TextureImage, PowerOfTwoAndMipCount) {
    const struct {
        UINT n, pow2;
    } sizes[] = {{1, 1}, {2, 2}, {3, 4}, {48, 64}, {64, 64}, {65, 128}, {1000, 1024}};
    for (const auto& s : sizes) EXPECT_EQ(vellmora::d3dx::NextPowerOfTwo(s.n), s.pow2) << s.n;
    EXPECT_EQ(vellmora::d3dx::FullMipCount(1, 1), 1u);
    EXPECT_EQ(vellmora::d3dx::FullMipCount(2, 2), 2u);
    EXPECT_EQ(vellmora::d3dx::FullMipCount(64, 32), 7u);
    EXPECT_EQ(vellmora::d3dx::FullMipCount(1, 256), 9u);
}

TEST(TextureImage, HalveBoxAveragesQuads) {
    // 4 x 2: left quad black and white (average 0x80), right quad all 0x20.
    const Image source{4, 2, {0xFF000000, 0xFFFFFFFF, 0xFF202020, 0xFF202020,  //
                              0xFFFFFFFF, 0xFF000000, 0xFF202020, 0xFF202020}};
    const Image half = vellmora::d3dx::HalveBox(source);
    ASSERT_EQ(half.width, 2u);
    ASSERT_EQ(half.height, 1u);
    EXPECT_EQ(half.texels[0], 0xFF808080u);
    EXPECT_EQ(half.texels[1], 0xFF202020u);
    const Image last = vellmora::d3dx::HalveBox(half);
    ASSERT_EQ(last.width, 1u);
    ASSERT_EQ(last.height, 1u);
    EXPECT_EQ(last.texels[0], 0xFF505050u);
}

TEST(TextureImage, ResampleKeepsFlatRegionsAndCorners) {
    // 3 x 1: red, red, blue stretched to 4 x 2.
    const Image source{3, 1, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF}};
    const Image wide = vellmora::d3dx::Resample(source, 4, 2);
    ASSERT_EQ(wide.texels.size(), 8u);
    for (UINT y = 0; y < 2; ++y) {
        EXPECT_EQ(wide.texels[y * 4 + 0], 0xFFFF0000u);
        EXPECT_EQ(wide.texels[y * 4 + 3], 0xFF0000FFu);
    }
    const Image same = vellmora::d3dx::Resample(source, 3, 1);
    EXPECT_EQ(same.texels, source.texels);
}

}  // namespace
