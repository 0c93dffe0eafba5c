// One GL vertex array object per combination of vertex layout and stream bindings,
// made on first use and kept until the layout or a buffer it reads is released.
#pragma once

#include "gl_state_cache.h"
#include "vertex_layout.h"

#include <gl_object.h>
#include <d3d9types.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace vellmora::d3d9 {

class VertexBuffer;

struct StreamSource {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

class VertexArrayCache {
public:
    // Binds the vertex array for the layout reading these streams. Stream offsets that
    // are whole vertices are folded into firstVertex (which receives that shift), so that
    // buffers walked by offset share one vertex array. False when a stream the layout
    // reads has no buffer.
    bool Bind(const VertexLayout& layout, const std::array<StreamSource, kMaxStreams>& streams, GlStateCache& gl,
              INT& firstVertex);
    // Drops every vertex array that names this layout or buffer serial.
    void Forget(std::uint64_t serial);
    std::size_t size() const { return arrays_.size(); }

private:
    struct StreamKey {
        std::uint64_t serial;
        UINT offset;
        UINT stride;
        bool operator==(const StreamKey&) const = default;
    };
    // Streams the layout does not read stay zero; hashing and comparing visit only the
    // ones it reads (usually one of the sixteen).
    struct Key {
        std::uint64_t layout;
        std::uint32_t mask;
        std::array<StreamKey, kMaxStreams> streams;
        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    // Binds through the map: the key with offsets folded, the vertex array found or made.
    bool BindThroughMap(const VertexLayout& layout, const std::array<StreamSource, kMaxStreams>& streams,
                        GlStateCache& gl, INT& firstVertex);

    std::unordered_map<Key, GlObject, KeyHash> arrays_;
    // The bindings made last, by what the draw gave (offsets not folded), tried before the
    // map: a frame goes round the same few, and these need no key built or hashed. Serials are
    // never reused, and a release clears them all besides, so a name here is always live.
    struct Recent {
        std::uint64_t layout = 0;  // no layout has serial 0
        std::uint32_t mask = 0;
        std::array<StreamKey, kMaxStreams> streams;  // the ones in mask
        INT firstVertex = 0;
        GLuint name = 0;
        bool Reads(const std::array<StreamSource, kMaxStreams>& given) const;
    };
    std::array<Recent, 4> recent_{};
    std::size_t nextRecent_ = 0;
};

}  // namespace vellmora::d3d9
