// Draws laid-out glyph quads from the font's atlas with its own small GL program, alpha
// blended in one colour. All GL objects are made up front; drawing allocates nothing while
// the text fits the capacity reached so far.
#pragma once

#include "font_rasterizer.h"
#include "gl_handles.h"

#include <d3d9types.h>

#include <memory>
#include <vector>

namespace vellmora::d3dx {

class GlyphRenderer {
public:
    // Null when the program cannot be built. The GL context must be current.
    static std::unique_ptr<GlyphRenderer> Create(const RasterizedFont& font);

    // targetWidth x targetHeight: the render target in pixels; quads in its pixel rows, top first.
    void Draw(const std::vector<GlyphQuad>& quads, D3DCOLOR color, int targetWidth, int targetHeight);

private:
    struct Vertex {
        float x, y, u, v;
    };

    GlyphRenderer() = default;
    void Reserve(size_t quadCount);

    GlProgram program_;
    GlVertexArray vertexArray_;
    GlBuffer vertexBuffer_;
    GlTexture atlas_;
    GLint targetSizeLocation_ = -1, colorLocation_ = -1;
    std::vector<Vertex> vertices_;
    size_t bufferQuads_ = 0;
};

}  // namespace vellmora::d3dx
