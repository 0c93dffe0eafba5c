// What a device, and the effects drawing on it, did since its statistics were last reset:
// for tests that check the state tracking and for benchmarks. Each count is a plain increment,
// always compiled in, so release builds report the same figures as the test build.
#pragma once

#include <d3d9.h>

#include <cstdint>

namespace vellmora::d3d9 {

struct FrameStatistics {
    // The GL state cache beneath the device: every state or binding call it was asked for,
    // either issued to GL or skipped because GL already held the value. Texture and sampler
    // binds are counted in these too.
    std::uint64_t glStateCallsIssued = 0;
    std::uint64_t glStateCallsSkipped = 0;
    std::uint64_t textureBinds = 0;  // glBindTexture issued
    std::uint64_t samplerBinds = 0;  // glBindSampler issued
    // Times the cache forgot everything (InvalidateGLStateCache, device reset).
    std::uint64_t stateCacheInvalidations = 0;

    // Dirty state flushed before draws and clears: render-state groups (depth, blend enable,
    // blend function, blend operation, cull, fill, scissor, colour write), sampler stages whose
    // values changed, and the glSamplerParameter calls those stages needed.
    std::uint64_t renderStateGroupsFlushed = 0;
    std::uint64_t samplerStagesFlushed = 0;
    std::uint64_t samplerParameterCalls = 0;

    std::uint64_t drawCalls = 0;  // DrawPrimitive and DrawIndexedPrimitive that reached GL
    std::uint64_t clears = 0;
    // Depth clears that cleared the stencil too, as nothing could read it (whole words written).
    std::uint64_t widenedDepthClears = 0;
    std::uint64_t presents = 0;

    // Effects created on this device.
    std::uint64_t effectBeginPasses = 0;
    std::uint64_t effectCommits = 0;  // CommitChanges
    std::uint64_t parameterBlockUploads = 0;
    std::uint64_t parameterBlockBytes = 0;

    bool operator==(const FrameStatistics&) const = default;
};

// The counts of a device of this platform; all zero for any other device.
FrameStatistics GetFrameStatistics(IDirect3DDevice9* device);
void ResetFrameStatistics(IDirect3DDevice9* device);
// Where the D3DX objects drawing with the device count; null for a device not of this platform.
FrameStatistics* FrameStatisticsOf(IDirect3DDevice9* device);

}  // namespace vellmora::d3d9
