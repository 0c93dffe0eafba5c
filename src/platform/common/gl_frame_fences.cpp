/*
 * Tracks which frames the GPU has finished through a short list of sync objects, oldest first.
 * EndFrame adds a fence only for a frame in which Request was called, and WaitUntilFinished blocks
 * on the earliest fence that covers the wanted frame.
 */
#include "gl_frame_fences.h"

#include <algorithm>
#include <utility>

namespace vellmora {

void WaitForFenceAndDelete(GLsync fence) {
    // Flushes on the first wait so that the fence can pass at all.
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    for (;;) {
        // The timeout is one second in nanoseconds; when it expires the loop simply waits again.
        const GLenum status = glClientWaitSync(fence, flags, GLuint64(1'000'000'000));
        if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED)
            break;
        if (status == GL_WAIT_FAILED) {
            glFinish();
            break;
        }
        flags = 0;
    }
    glDeleteSync(fence);
}

GlFrameFences::~GlFrameFences() { DropOldest(count_); }

void GlFrameFences::EndFrame() {
    if (requested_) {
        if (count_ == kKept)
            DropOldest(1);
        fences_[count_++] = Fence{frame_, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)};
        requested_ = false;
    }
    ++frame_;
}

bool GlFrameFences::WaitUntilFinished(std::uint64_t frame) {
    if (frame <= finished_)
        return true;
    if (frame >= frame_)
        return false;
    // With fences for frames 3 and 7, a wait for frame 5 picks 7. Both fences are then dropped,
    // and a later wait for 6 returns at once.
    auto* first =
        std::find_if(fences_.begin(), fences_.begin() + count_, [frame](const Fence& f) { return f.frame >= frame; });
    if (first == fences_.begin() + count_) {
        // A frame end nobody asked to fence: everything up to now covers it.
        glFinish();
        DropOldest(count_);
        finished_ = frame_ - 1;
        return true;
    }
    const std::size_t passed = static_cast<std::size_t>(first - fences_.begin()) + 1;
    finished_ = first->frame;
    // Leaves null in the list so that DropOldest does not delete the same sync again.
    WaitForFenceAndDelete(std::exchange(first->sync, nullptr));
    DropOldest(passed);
    return true;
}

void GlFrameFences::DropOldest(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (fences_[i].sync != nullptr)
            glDeleteSync(fences_[i].sync);
    }
    std::move(fences_.begin() + count, fences_.begin() + count_, fences_.begin());
    count_ -= count;
}

}  // namespace vellmora
