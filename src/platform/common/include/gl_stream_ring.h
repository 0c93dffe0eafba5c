// A GL buffer for data that changes between draws, written front to back in aligned pieces,
// each piece read by the draws issued until the next one is written. Where the context has
// buffer storage the buffer stays mapped (persistent, coherent), so writing a piece is a plain
// copy: no GL call, nothing for the driver to allocate or to wait for. The ring is split into
// segments, and a segment is written again only after the draws reading it have finished, so
// no pending draw ever sees its piece change. With the device's frame ends, that is a wait for
// the frame in which the head left the segment; without them, or when the ring goes round
// within one frame, it is a wait for a fence set there. Without buffer storage each piece is
// sent with glBufferSubData, which the driver orders after the draws before it.
#pragma once

#include <gl_frame_fences.h>
#include <gl_object.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vellmora {

class GlStreamRing {
public:
    // pieceBytes: the largest piece ever written; alignment: what offsets must be multiples of
    // (such as GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT); frameEnds: the fences of the frames the
    // draws belong to, if any, which must outlive the ring. The context must be current, now,
    // for every Write and when the ring goes. mapped = false asks for the glBufferSubData way.
    GlStreamRing(std::size_t pieceBytes, std::size_t alignment, GlFrameFences* frameEnds = nullptr,
                 bool mapped = true);
    ~GlStreamRing();
    GlStreamRing(const GlStreamRing&) = delete;
    GlStreamRing& operator=(const GlStreamRing&) = delete;

    // Copies bytes (at most pieceBytes) into the next piece and returns that piece's offset.
    // A piece that fits the segment of a mapped ring, as most do, is a copy made inline.
    std::size_t Write(const void* data, std::size_t bytes) {
        bytes = std::min(bytes, segmentBytes_);
        const std::size_t offset = RoundUp(head_, alignment_);
        if (mapped_ == nullptr || offset + bytes > (segment_ + 1) * segmentBytes_)
            return WriteElsewhere(data, bytes);
        std::memcpy(mapped_ + offset, data, bytes);
        head_ = offset + bytes;
        return offset;
    }

    GLuint name() const { return buffer_.name(); }
    bool mapped() const { return mapped_ != nullptr; }
    std::size_t size() const { return segmentBytes_ * kSegments; }

private:
    static std::size_t RoundUp(std::size_t value, std::size_t alignment) {
        return (value + alignment - 1) / alignment * alignment;
    }
    // Write of a piece that starts the next segment or goes through glBufferSubData.
    std::size_t WriteElsewhere(const void* data, std::size_t bytes);
    void Leave(std::size_t segment);
    // Returns once no pending draw reads the segment.
    void WaitUntilFree(std::size_t segment);

    static constexpr std::size_t kSegments = 4;
    GlObject buffer_;
    std::byte* mapped_ = nullptr;
    std::size_t alignment_;
    std::size_t segmentBytes_;
    std::size_t segment_ = 0;  // the one being written
    std::size_t head_ = 0;     // where the next piece may start
    GlFrameFences* frameEnds_;
    std::array<GLsync, kSegments> fences_{};  // set when the head left the segment
    std::array<std::uint64_t, kSegments> leftIn_{};  // else the frame it left in; 0 for none
};

}  // namespace vellmora
