// How far two frames of the same size are apart, measured the same way wherever whole frames
// are compared: the reference renderer against the program, one GL driver against another.
#pragma once

#include <cstdint>
#include <vector>

namespace vellmora::test {

struct PictureDifference {
    double meanAbsolute = 0;   // per channel, in 1/255 steps (mip filters round differently)
    double farFraction = 0;    // pixels with a colour channel off by more than 8 steps
    int worst = 0;             // the largest colour channel difference, in steps
    double meanLuminance = 0;  // of the first picture
};

// Colour channels of A8R8G8B8 pixels; alpha is not compared. The pictures have the same size.
PictureDifference ComparePictures(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second);

}  // namespace vellmora::test
