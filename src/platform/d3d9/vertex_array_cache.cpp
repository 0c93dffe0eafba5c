/*
 * Finds or builds the GL vertex array for a draw's layout and stream bindings. Bind first compares
 * the raw bindings with a small ring of recent ones, and on a miss BindThroughMap normalises the
 * offsets, searches the map and records the result in the ring. Both stores identify layouts and
 * buffers by serial, and Forget must be told of a released serial so that neither keeps an array
 * built on it.
 */
#include "vertex_array_cache.h"

#include "vertex_buffer.h"

#include <bit>

namespace vellmora::d3d9 {

bool VertexArrayCache::Key::operator==(const Key& other) const
{
    if (layout != other.layout || mask != other.mask) {
        return false;
    }
    // Clearing the lowest set bit each time visits just the streams in the mask: 0b101 gives index
    // 0, then 2.
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(m));
        if (!(streams[index] == other.streams[index])) {
            return false;
        }
    }
    return true;
}

std::size_t VertexArrayCache::KeyHash::operator()(const Key& key) const
{
    std::uint64_t h = key.layout * 0x9E3779B97F4A7C15ull;
    // Covers the same streams as operator==, so equal keys hash alike.
    for (std::uint32_t m = key.mask; m != 0; m &= m - 1) {
        const StreamKey& s = key.streams[static_cast<std::size_t>(std::countr_zero(m))];
        h ^= (s.serial + (static_cast<std::uint64_t>(s.offset) << 20) + s.stride) + 0x9E3779B97F4A7C15ull + (h << 6) +
             (h >> 2);
    }
    return static_cast<std::size_t>(h);
}

bool VertexArrayCache::Recent::Reads(const std::array<StreamSource, kMaxStreams>& given) const
{
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(m));
        const StreamSource& s = given[index];
        const StreamKey& k = streams[index];
        // A missing buffer counts as no match, which leaves it to BindThroughMap to report the
        // failure.
        if (s.buffer == nullptr || s.buffer->serial() != k.serial || s.offset != k.offset || s.stride != k.stride) {
            return false;
        }
    }
    return true;
}

bool VertexArrayCache::Bind(const VertexLayout& layout, const std::array<StreamSource, kMaxStreams>& streams,
                            GlStateCache& gl, INT& firstVertex)
{
    for (const Recent& r : recent_) {
        if (r.layout == layout.serial && r.mask == layout.streamMask && r.Reads(streams)) {
            firstVertex = r.firstVertex;
            gl.BindVertexArray(r.name);
            return true;
        }
    }
    return BindThroughMap(layout, streams, gl, firstVertex);
}

bool VertexArrayCache::BindThroughMap(const VertexLayout& layout, const std::array<StreamSource, kMaxStreams>& streams,
                                      GlStateCache& gl, INT& firstVertex)
{
    const std::uint32_t mask = layout.streamMask;
    // Whole-vertex offsets move into the first vertex when every stream agrees on the shift.
    bool foldable = mask != 0;
    INT shift = -1;
    // Stride 32 at offset 96 and stride 16 at offset 48 both give 3 whole vertices, so the shift
    // is 3. Were the second offset 32, it would give 2, and both offsets would stay as they are.
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const StreamSource& s = streams[static_cast<std::size_t>(std::countr_zero(m))];
        if (s.buffer == nullptr) {
            return false;
        }
        const auto vertices = static_cast<INT>(s.offset / s.stride);
        foldable = foldable && (shift < 0 || shift == vertices);
        shift = vertices;
    }
    // Two records are built: the key has reduced offsets so that shifted draws share an array,
    // while the recent entry keeps the raw offsets that Reads compares.
    Key key{layout.serial, mask, {}};
    Recent recent{layout.serial, mask, {}, foldable ? shift : 0, 0};
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(m));
        const StreamSource& s = streams[index];
        const UINT offset = foldable ? s.offset % s.stride : s.offset;
        key.streams[index] = StreamKey{s.buffer->serial(), offset, s.stride};
        recent.streams[index] = StreamKey{s.buffer->serial(), s.offset, s.stride};
    }
    firstVertex = recent.firstVertex;

    auto found = arrays_.find(key);
    if (found != arrays_.end()) {
        gl.BindVertexArray(found->second.name());
    } else {
        GlObject array(GlKind::VertexArray);
        gl.BindVertexArray(array.name());
        for (const VertexAttribute& a : layout.attributes) {
            const StreamKey& s = key.streams[a.stream];
            // glVertexAttribPointer stores the buffer bound at that moment in the vertex array, so
            // each attribute binds its own first and the unbinding after the loop takes nothing
            // away.
            glBindBuffer(GL_ARRAY_BUFFER, streams[a.stream].buffer->storage().name());
            glVertexAttribPointer(a.location, a.format.size, a.format.type, a.format.normalized,
                                  static_cast<GLsizei>(s.stride),
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(s.offset + a.offset)));
            glEnableVertexAttribArray(a.location);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        found = arrays_.emplace(key, std::move(array)).first;
    }
    recent.name = found->second.name();
    // Replaces the entries in turn, so the oldest of the four goes.
    recent_[nextRecent_] = recent;
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    return true;
}

void VertexArrayCache::Forget(std::uint64_t serial)
{
    // Recent entries hold bare GL names that do not keep an array alive, so all are dropped before
    // the map deletes any.
    recent_.fill(Recent{});
    std::erase_if(arrays_, [serial](const auto& entry) {
        if (entry.first.layout == serial) {
            return true;
        }
        for (const auto& s : entry.first.streams) {
            if (s.serial == serial) {
                return true;
            }
        }
        return false;
    });
}

}  // namespace vellmora::d3d9
