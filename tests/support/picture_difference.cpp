/*
 * Measures how far two pictures differ, in one pass over the pixels they have in common.
 */
#include "picture_difference.h"

#include <algorithm>
#include <cstdlib>

namespace vellmora::test {

PictureDifference ComparePictures(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second) {
    PictureDifference d;
    long far = 0;
    const std::size_t n = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < n; ++i) {
        int pixelWorst = 0;
        // Shifts 0, 8 and 16 cover blue, green and red; alpha is ignored.
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int((first[i] >> shift) & 0xFF), b = int((second[i] >> shift) & 0xFF);
            d.meanAbsolute += std::abs(a - b);
            pixelWorst = std::max(pixelWorst, std::abs(a - b));
        }
        // Channel differences of 2, 9 and 0 make the pixel's worst 9, so it counts as far; 8 would
        // not.
        far += pixelWorst > 8 ? 1 : 0;
        d.worst = std::max(d.worst, pixelWorst);
        // Taken from the first picture alone.
        d.meanLuminance +=
            0.299 * ((first[i] >> 16) & 0xFF) + 0.587 * ((first[i] >> 8) & 0xFF) + 0.114 * (first[i] & 0xFF);
    }
    if (n > 0) {
        d.meanAbsolute /= 3.0 * double(n);
        d.farFraction = double(far) / double(n);
        d.meanLuminance /= double(n);
    }
    return d;
}

}  // namespace vellmora::test
