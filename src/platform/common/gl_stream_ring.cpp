#include "gl_stream_ring.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vellmora {
namespace {

// Big enough that the demo's frames leave a segment only every few frames, and never wrap the
// ring within one.
constexpr std::size_t kMinimumSegmentBytes = 64 * 1024;

bool HasBufferStorage() { return epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage"); }

}  // namespace

GlStreamRing::GlStreamRing(std::size_t pieceBytes, std::size_t alignment, GlFrameFences* frameEnds, bool mapped)
    : buffer_(GlKind::Buffer),
      alignment_(std::max<std::size_t>(alignment, 1)),
      segmentBytes_(RoundUp(std::max(kMinimumSegmentBytes, pieceBytes), alignment_)),
      frameEnds_(frameEnds) {
    const auto bytes = static_cast<GLsizeiptr>(size());
    // The copy-write target is part of no vertex array's or program's state.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_.name());
    if (mapped && HasBufferStorage()) {
        constexpr GLbitfield kAccess = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glBufferStorage(GL_COPY_WRITE_BUFFER, bytes, nullptr, kAccess);
        mapped_ = static_cast<std::byte*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, bytes, kAccess));
    }
    if (mapped_ == nullptr) {
        if (mapped && HasBufferStorage()) {
            // Storage made for mapping that would not map: start again with a mutable buffer.
            buffer_ = GlObject(GlKind::Buffer);
            glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_.name());
        }
        glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GlStreamRing::~GlStreamRing() {
    for (GLsync fence : fences_) {
        if (fence != nullptr) glDeleteSync(fence);
    }
    if (mapped_ != nullptr) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_.name());
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
}

std::size_t GlStreamRing::WriteElsewhere(const void* data, std::size_t bytes) {
    std::size_t offset = RoundUp(head_, alignment_);
    if (offset + bytes > (segment_ + 1) * segmentBytes_) {
        // A piece never straddles two segments: it starts the next one.
        const std::size_t next = (segment_ + 1) % kSegments;
        if (mapped_ != nullptr) {
            Leave(segment_);
            WaitUntilFree(next);
        }
        segment_ = next;
        offset = next * segmentBytes_;
    }
    if (mapped_ != nullptr) {
        std::memcpy(mapped_ + offset, data, bytes);
    } else {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_.name());
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    head_ = offset + bytes;
    return offset;
}

void GlStreamRing::Leave(std::size_t segment) {
    // Every draw reading a piece of the segment is issued by now.
    if (frameEnds_ != nullptr) {
        leftIn_[segment] = frameEnds_->frame();
        frameEnds_->Request();
    } else {
        fences_[segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
}

void GlStreamRing::WaitUntilFree(std::size_t segment) {
    if (fences_[segment] != nullptr) {
        WaitForFenceAndDelete(std::exchange(fences_[segment], nullptr));
    } else if (leftIn_[segment] != 0 && !frameEnds_->WaitUntilFinished(leftIn_[segment])) {
        // The ring went round within one frame: nothing fences that frame yet.
        WaitForFenceAndDelete(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    }
    leftIn_[segment] = 0;
}

}  // namespace vellmora
