// What a vertex array is made from: attributes at GL locations and the streams they read.
#pragma once

#include "d3d9_util.h"
#include "gl_state_cache.h"

#include <d3d9types.h>

#include <cstdint>
#include <vector>

namespace vellmora::d3d9 {

struct VertexAttribute {
    WORD stream;
    WORD offset;
    GLuint location;
    VertexAttributeFormat format;
};

struct VertexLayout {
    std::uint64_t serial = 0;      // names the vertex arrays made from it; never reused
    std::uint32_t streamMask = 0;  // bit n set when stream n holds an element
    std::vector<VertexAttribute> attributes;
};

}  // namespace vellmora::d3d9
