// One GL vertex array object per combination of vertex declaration and stream bindings,
// made on first use and kept until the declaration or a buffer it reads is released.
#pragma once

#include "gl_state_cache.h"

#include <gl_object.h>
#include <d3d9types.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace vellmora::d3d9 {

class VertexDeclaration;
class VertexBuffer;

struct StreamSource {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

class VertexArrayCache {
public:
    // Binds the vertex array for the declaration reading these streams. Stream offsets that
    // are whole vertices are folded into firstVertex (which receives that shift), so that
    // buffers walked by offset share one vertex array. False when a stream the declaration
    // reads has no buffer.
    bool Bind(const VertexDeclaration& declaration, const std::array<StreamSource, kMaxStreams>& streams,
              GlStateCache& gl, INT& firstVertex);
    // Drops every vertex array that names this declaration or buffer serial.
    void Forget(std::uint64_t serial);
    std::size_t size() const { return arrays_.size(); }

private:
    struct StreamKey {
        std::uint64_t serial;
        UINT offset;
        UINT stride;
        bool operator==(const StreamKey&) const = default;
    };
    // Streams the declaration does not read stay zero; hashing and comparing visit only the
    // ones it reads (usually one of the sixteen).
    struct Key {
        std::uint64_t declaration;
        std::uint32_t mask;
        std::array<StreamKey, kMaxStreams> streams;
        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    // The key of the binding asked for, built in place: the streams outside its mask stay zero.
    void BuildLookupKey(const VertexDeclaration& declaration, const std::array<StreamSource, kMaxStreams>& streams,
                        bool foldable);
    // Binds the vertex array for lookup_, found in the map or made, and keeps it as recent.
    void FindOrMake(const VertexDeclaration& declaration, const std::array<StreamSource, kMaxStreams>& streams,
                      GlStateCache& gl);

    std::unordered_map<Key, GlObject, KeyHash> arrays_;
    Key lookup_{};
    // The vertex arrays bound last, tried before the map: a frame goes round the same few.
    // They point into arrays_, whose entries stay in place until erased.
    struct Recent {
        const Key* key = nullptr;
        GLuint name = 0;
    };
    std::array<Recent, 4> recent_{};
    std::size_t nextRecent_ = 0;
};

}  // namespace vellmora::d3d9
