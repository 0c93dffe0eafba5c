// Fences at the ends of a device's frames, for data written between draws that must not be
// written again before the draws reading it have finished. A fence set between draws makes
// the driver start on the commands so far (llvmpipe closes its scene there, splitting the
// frame's work and the memory it takes); set where a frame ends, after the frame's commands
// have gone to the driver anyway, it costs nothing extra. A writer asks for the end of the
// current frame to be fenced, and later waits for that frame.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellmora {

// Waits until the fence has passed, then deletes it. A failed wait finishes everything instead.
void WaitForFenceAndDelete(GLsync fence);

class GlFrameFences {
public:
    GlFrameFences() = default;
    // The context the fences were set in must be current.
    ~GlFrameFences();
    GlFrameFences(const GlFrameFences&) = delete;
    GlFrameFences& operator=(const GlFrameFences&) = delete;

    // The frame being recorded, counted from 1; it ends at the next EndFrame.
    std::uint64_t frame() const { return frame_; }
    // Asks for a fence at the end of the current frame.
    void Request() { requested_ = true; }
    // After the last command of a frame, when the frame's commands have gone to the driver.
    void EndFrame();
    // Waits until the commands of `frame` and of every frame before it have finished. False,
    // without waiting, when that frame has not ended yet.
    bool WaitUntilFinished(std::uint64_t frame);

private:
    struct Fence {
        std::uint64_t frame = 0;
        GLsync sync = nullptr;
    };
    // Fences of requested frame ends, oldest first. A later fence also covers every frame
    // before its own, so when the list is full the oldest can go unwaited.
    static constexpr std::size_t kKept = 4;
    void DropOldest(std::size_t count);

    std::array<Fence, kKept> fences_{};
    std::size_t count_ = 0;
    std::uint64_t frame_ = 1;
    std::uint64_t finished_ = 0;  // every frame up to this one is known to have finished
    bool requested_ = false;
};

}  // namespace vellmora
