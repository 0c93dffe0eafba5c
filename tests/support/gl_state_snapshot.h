// The GL state a device's state cache stands for, read back from GL, to check that work done
// beside the device's own draws (text, Present) leaves GL as the cache believes.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace vellmora::test {

// Named values as GL reports them. The active texture unit is left out: it only selects where
// the cache's own binding calls go, and wherever it points after a draw, a unit bound behind
// the cache's back shows in the bindings themselves.
using GlState = std::vector<std::pair<std::string, std::vector<GLint>>>;

GlState ReadGlState();

// One line per value that differs, empty when none does.
std::string Differences(const GlState& seen, const GlState& expected);

}  // namespace vellmora::test
