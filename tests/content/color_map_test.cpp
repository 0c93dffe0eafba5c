// The committed colour maps: they decode at 512 x 512, their opposite edges meet without a
// seam, and they are what the generator in tools/ makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "color_map.h"

namespace vellmora::content_tests {
namespace {

using tools::RgbImage;

// Reads the whole file into memory, takes the size from the JPEG header and then decodes to
// tightly packed RGB. On failure it returns false with the reason in error, and image may already
// have been resized.
bool DecodeJpeg(const std::string& path, RgbImage& image, std::string& error) {
    // The deleters close the file and destroy the decoder on every return path; unique_ptr does
    // not call them for a null pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), &tjDestroy);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // The null test comes first, so the header is never read with a missing decoder.
    if (!decoder || tjDecompressHeader3(decoder.get(), bytes.data(), bytes.size(), &width, &height, &subsampling,
                                        &colorspace) != 0) {
        error = "not a JPEG: " + path;
        return false;
    }
    // The cast makes the product a size_t calculation, so it cannot overflow int.
    image = {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    // A pitch of 0 means rows of width * 3 bytes without padding, which is the layout Channel
    // expects.
    if (tjDecompress2(decoder.get(), bytes.data(), bytes.size(), image.rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT) != 0) {
        error = tjGetErrorStr2(decoder.get());
        return false;
    }
    return true;
}

// Rows from the top, three bytes per pixel, no bounds check. At width 512, x = 1, y = 2, c = 0 is
// byte (1024 + 1) * 3 = 3075.
int Channel(const RgbImage& image, int x, int y, int c) {
    return image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
}

// Mean absolute channel difference between columns (or rows) a and b.
double LineDifference(const RgbImage& image, bool columns, int a, int b) {
    // Two columns are compared along the height, two rows along the width.
    const int length = columns ? image.height : image.width;
    double sum = 0;
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 3; ++c)
            sum += columns ? std::abs(Channel(image, a, i, c) - Channel(image, b, i, c))
                           : std::abs(Channel(image, i, a, c) - Channel(image, i, b, c));
    return sum / (3.0 * length);
}

// The step across the wrap (last line to first) compared with the typical step between
// neighbouring lines inside the image: a seam makes the first much larger.
void ExpectSeamless(const RgbImage& image, const std::string& what) {
    for (bool columns : {true, false}) {
        const int count = columns ? image.width : image.height;
        double inside = 0;
        for (int i = 0; i + 1 < count; ++i) inside += LineDifference(image, columns, i, i + 1);
        // There are count - 1 neighbouring pairs, so the image needs at least two lines each way.
        inside /= count - 1;
        const double across = LineDifference(image, columns, count - 1, 0);
        // The added 1.0 leaves some room for very flat images, where a limit proportional to the
        // inner step alone would be close to zero.
        EXPECT_LE(across, 1.5 * inside + 1.0) << what << (columns ? ": left and right edges" : ": top and bottom edges")
                                              << " differ by " << across << ", neighbours by " << inside;
    }
}

std::string TexturePath(const char* file) { return std::string(VELLMORA_CONTENT_DIR) + "/Textures/" + file; }

TEST(ColorMaps, DecodeAt512By512AndWrapWithoutASeam) {
    for (const auto& map : tools::ColorMaps()) {
        RgbImage image;
        std::string error;
        // Stops the test at once, since the checks below would have no image to look at.
        ASSERT_TRUE(DecodeJpeg(TexturePath(map.fileName), image, error)) << error;
        EXPECT_EQ(image.width, 512) << map.fileName;
        EXPECT_EQ(image.height, 512) << map.fileName;
        ExpectSeamless(image, map.fileName);
    }
}

TEST(ColorMaps, AreTheGeneratorsCurrentOutput) {
    for (const auto& map : tools::ColorMaps()) {
        const RgbImage generated = map.generate();
        // A second run must give identical bytes; otherwise the comparison with the committed file
        // would change from run to run.
        EXPECT_EQ(generated.rgb, map.generate().rgb) << map.fileName << ": the generator must be deterministic";
        ExpectSeamless(generated, std::string("generated ") + map.fileName);

        RgbImage committed;
        std::string error;
        ASSERT_TRUE(DecodeJpeg(TexturePath(map.fileName), committed, error)) << error;
        // The loop below indexes both images with one counter, so unequal sizes have to end the
        // test here.
        ASSERT_EQ(committed.rgb.size(), generated.rgb.size());
        double sum = 0;
        for (std::size_t i = 0; i < generated.rgb.size(); ++i) sum += std::abs(generated.rgb[i] - committed.rgb[i]);
        // JPEG is lossy, so the files cannot be expected to match exactly; a mean difference below
        // 4 out of 255 per channel is accepted.
        EXPECT_LT(sum / static_cast<double>(generated.rgb.size()), 4.0)
            << map.fileName << " differs from the generator's output; regenerate it";
    }
}

TEST(ColorMaps, SeamCheckCatchesAnImageThatDoesNotWrap) {
    // A horizontal ramp: smooth inside, a jump from the last column back to the first.
    RgbImage ramp{512, 512, std::vector<std::uint8_t>(512 * 512 * 3)};
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            for (int c = 0; c < 3; ++c) ramp.rgb[(static_cast<std::size_t>(y) * 512 + x) * 3 + c] = static_cast<std::uint8_t>(x / 2);
    // Column 511 holds 255 and column 0 holds 0, so the step across is 255. Inside, x / 2 rises by
    // 255 over 511 pairs, about 0.5 each, which puts the limit at 1.75. LineDifference is called
    // directly because a failed expectation in ExpectSeamless would fail this test.
    EXPECT_GT(LineDifference(ramp, true, 511, 0), 1.5 * 0.5 + 1.0);
}

}  // namespace
}  // namespace vellmora::content_tests
