// Frame statistics in test failure messages, one named count each, so that a difference says
// which count changed.
#pragma once

#include <d3d9_frame_statistics.h>

#include <ostream>
#include <utility>

namespace vellmora::d3d9 {

// Google Test finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// FrameStatistics.
inline void PrintTo(const FrameStatistics& s, std::ostream* out)
{
    using Count = std::uint64_t FrameStatistics::*;
    // Pairs each label with a pointer to its member, so one loop can print them all. A new counter
    // shows up in messages only once it has a row here, and its type must be std::uint64_t to fit
    // Count.
    static constexpr std::pair<const char*, Count> kCounts[] = {
        {"glStateCallsIssued", &FrameStatistics::glStateCallsIssued},
        {"glStateCallsSkipped", &FrameStatistics::glStateCallsSkipped},
        {"textureBinds", &FrameStatistics::textureBinds},
        {"samplerBinds", &FrameStatistics::samplerBinds},
        {"stateCacheInvalidations", &FrameStatistics::stateCacheInvalidations},
        {"renderStateGroupsFlushed", &FrameStatistics::renderStateGroupsFlushed},
        {"samplerStagesFlushed", &FrameStatistics::samplerStagesFlushed},
        {"samplerParameterCalls", &FrameStatistics::samplerParameterCalls},
        {"drawCalls", &FrameStatistics::drawCalls},
        {"clears", &FrameStatistics::clears},
        {"widenedDepthClears", &FrameStatistics::widenedDepthClears},
        {"presents", &FrameStatistics::presents},
        {"effectBeginPasses", &FrameStatistics::effectBeginPasses},
        {"effectCommits", &FrameStatistics::effectCommits},
        {"parameterBlockUploads", &FrameStatistics::parameterBlockUploads},
        {"parameterBlockBytes", &FrameStatistics::parameterBlockBytes},
    };
    *out << "{";
    // Each entry brings its own leading space, so the text reads like "{ glStateCallsIssued=12
    // glStateCallsSkipped=3 ... }".
    for (const auto& [name, count] : kCounts) {
        *out << " " << name << "=" << s.*count;
    }
    *out << " }";
}

}  // namespace vellmora::d3d9
