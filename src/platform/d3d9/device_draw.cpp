// Vertex input, clears and draws of the device.
#include "device.h"
#include "layer_cast.h"
#include "log.h"
#include "d3d9_util.h"
#include "index_buffer.h"
#include "vertex_buffer.h"
#include "vertex_declaration.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace vellmora::d3d9 {

namespace {

// One past the last vertex that every stream the declaration reads holds whole.
std::int64_t VertexLimit(const VertexDeclaration& declaration, const std::array<StreamSource, kMaxStreams>& streams)
{
    // Starts unbounded: a declaration that reads no stream leaves the maximum as the limit.
    std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    // m &= m - 1 drops the lowest set bit, so a mask of 0b101 visits streams 0 and 2 only.
    for (std::uint32_t m = declaration.streamMask(); m != 0; m &= m - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(m));
        const StreamSource& s = streams[index];
        if (s.buffer == nullptr) {
            return 0;
        }
        // The last vertex needs its extent, not a whole stride. With length 88, offset 0, extent
        // 24 and stride 32, room is 64 and the limit 64 / 32 + 1 = 3: the third vertex starts at
        // 64 and ends at 88. Signed 64-bit arithmetic lets an offset beyond the buffer give a
        // negative room, hence a limit of 0, instead of wrapping.
        const std::int64_t room = static_cast<std::int64_t>(s.buffer->storage().length()) - s.offset -
                                  declaration.extent(index);
        limit = std::min(limit, room < 0 ? 0 : room / s.stride + 1);
    }
    return limit;
}

}  // namespace

// Needs a declaration, which it dereferences unchecked. The result depends on the declaration and
// on the buffer, offset and stride of its streams, so it goes stale when any of them changes.
void Device::FindVertexLimit()
{
    vertexLimit_ = VertexLimit(*declaration_, streams_);
}

// Null is accepted and leaves the device without a declaration, in which state both draws are
// refused.
HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    auto* ours = LayerCast<VertexDeclaration>(declaration);
    if (declaration != nullptr && ours == nullptr) {
        return Refuse("IDirect3DDevice9::SetVertexDeclaration", "not a declaration of this layer");
    }
    // Setting the same declaration again must not count as a change, or the next draw would bind
    // its vertex arrays for nothing.
    if (declaration_ != ours) {
        declaration_ = ours;
        VertexInputChanged();
    }
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes, UINT stride)
{
    auto* ours = LayerCast<VertexBuffer>(streamData);
    // A null buffer unbinds the stream and may come with stride 0. With a buffer the stride must
    // not be zero, because VertexLimit divides by it.
    if (streamNumber >= kMaxStreams || (streamData != nullptr && (ours == nullptr || stride == 0))) {
        return Refuse("IDirect3DDevice9::SetStreamSource", "no such stream, a foreign buffer or a zero stride");
    }
    StreamSource& s = streams_[streamNumber];
    if (s.buffer != ours || s.offset != offsetInBytes || s.stride != stride) {
        s = StreamSource{ours, offsetInBytes, stride};
        VertexInputChanged();
    }
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    auto* ours = LayerCast<IndexBuffer>(indexData);
    if (indexData != nullptr && ours == nullptr) {
        return Refuse("IDirect3DDevice9::SetIndices", "not an index buffer of this layer");
    }
    // No dirty flag is needed: DrawIndexedPrimitive passes the element buffer to the state cache
    // at every draw.
    indices_ = ours;
    return D3D_OK;
}

// Inlined into both draws, which make no call before it: its own frame would cost more than
// the second copy.
[[gnu::always_inline]] inline bool Device::PrepareDraw(INT& firstVertex)
{
    if (!MakeCurrent()) {
        return false;
    }
    // Any draw ends the kept state, while Clear ends it only when it clears the colour target.
    presentedFrameKept_ = false;
    if (vertexInputDirty_) {
        // Bind also reports the first-vertex shift. It is stored in the device because later draws
        // with unchanged input skip Bind and still need it.
        if (!vertexArrays_.Bind(declaration_->layout(), streams_, gl_, firstVertexShift_)) {
            return false;
        }
        // Cleared only after a successful Bind, so a failed one is tried again at the next draw.
        vertexInputDirty_ = false;
    }
    firstVertex = firstVertexShift_;
    BindBackBuffer();
    renderStates_.Flush(gl_, statistics_);
    // The samplers hand back stage bits of their own, so they are flushed before FlushTextures for
    // this same draw to see them.
    dirtyTextures_ |= samplers_->Flush(gl_, statistics_);
    FlushTextures();
    return true;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount)
{
    return Guarded("IDirect3DDevice9::DrawPrimitive", [&]() -> HRESULT {
        GLenum mode = 0;
        UINT vertexCount = 0;
        // The arguments are checked before the cooperation state, so a bad call is refused even
        // while the device is lost. PrimitiveOf fills in mode and vertexCount, which the range
        // check then uses.
        if (!PrimitiveOf(primitiveType, primitiveCount, mode, vertexCount) || declaration_ == nullptr ||
            !VerticesInside(startVertex, vertexCount)) {
            return Refuse("IDirect3DDevice9::DrawPrimitive",
                          "bad primitive, no declaration or vertices beyond the streams");
        }
        if (cooperation_ != Cooperation::Ready) {
            return D3D_OK;  // a lost device drops draws
        }
        INT shift = 0;
        if (!PrepareDraw(shift)) {
            return Refuse("IDirect3DDevice9::DrawPrimitive", "the draw's state cannot be prepared");
        }
        // The shift belongs to the vertex arrays now bound, so it is added here and not in the
        // range check, which works in the caller's vertex numbers.
        glDrawArrays(mode, static_cast<GLint>(startVertex) + shift, static_cast<GLsizei>(vertexCount));
        ++statistics_.drawCalls;
        VELLMORA_GL_CHECK("IDirect3DDevice9::DrawPrimitive");
        return D3D_OK;
    });
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                     UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    return Guarded("IDirect3DDevice9::DrawIndexedPrimitive", [&]() -> HRESULT {
        GLenum mode = 0;
        UINT indexCount = 0;
        // The base may be negative, so the first vertex is summed in 64 bits: base -4 with minimum
        // index 10 starts at 6, and base -4 with minimum 2 gives a true -2 rather than a huge
        // unsigned number.
        if (!PrimitiveOf(primitiveType, primitiveCount, mode, indexCount) || declaration_ == nullptr ||
            indices_ == nullptr || numVertices == 0 ||
            !VerticesInside(static_cast<std::int64_t>(baseVertexIndex) + minVertexIndex, numVertices)) {
            return Refuse("IDirect3DDevice9::DrawIndexedPrimitive",
                          "bad primitive, no declaration or indices, or vertices beyond the streams");
        }
        // The end of the index range in bytes: startIndex 6 with 12 indices of 2 bytes ends at 36,
        // which a buffer of 36 bytes still holds. The 64-bit sum keeps a large startIndex from
        // wrapping to a small one.
        const std::uint64_t indexEnd = (static_cast<std::uint64_t>(startIndex) + indexCount) * indices_->indexSize();
        if (indexEnd > indices_->storage().length()) {
            return Refuse("IDirect3DDevice9::DrawIndexedPrimitive", "indices beyond the index buffer");
        }
        if (cooperation_ != Cooperation::Ready) {
            return D3D_OK;
        }
        INT shift = 0;
        if (!PrepareDraw(shift)) {
            return Refuse("IDirect3DDevice9::DrawIndexedPrimitive", "the draw's state cannot be prepared");
        }
        // In GL the element buffer binding belongs to the vertex array object, so this has to
        // follow PrepareDraw, which may bind another one.
        gl_.BindElementBuffer(indices_->storage().name());
        // With an element buffer bound, GL reads the pointer argument as a byte offset: startIndex
        // 6 with 2-byte indices becomes 12.
        const auto offset = static_cast<std::uintptr_t>(startIndex) * indices_->indexSize();
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(indexCount), indices_->indexType(),
                                 reinterpret_cast<const void*>(offset), baseVertexIndex + shift);
        ++statistics_.drawCalls;
        VELLMORA_GL_CHECK("IDirect3DDevice9::DrawIndexedPrimitive");
        return D3D_OK;
    });
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    const bool needsDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
    const bool stencilOk = (flags & D3DCLEAR_STENCIL) == 0 || params_.AutoDepthStencilFormat == D3DFMT_D24S8;
    // The depth test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too. Depth must be in range even when the flags do not ask for a depth clear.
    if (flags == 0 || (flags & ~known) != 0 || (count > 0 && rects == nullptr) ||
        (needsDepth && !backBuffer_->hasDepth()) || !stencilOk || !(z >= 0.0f && z <= 1.0f)) {
        return Refuse("IDirect3DDevice9::Clear", "unknown flags, no rectangles, no such buffer or depth outside 0..1");
    }
    if (!MakeCurrent()) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    // A clear of depth or stencil alone leaves the picture as it was, so the flag survives it.
    presentedFrameKept_ = presentedFrameKept_ && (flags & D3DCLEAR_TARGET) == 0;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float rgba[4];
        ColorToFloats(color, rgba);
        gl_.ClearColor(rgba);
        // glClear obeys the write masks. A colour mask left by the render states would keep some
        // channels from being cleared, so all four are opened; depth and stencil below do the
        // same.
        gl_.ColorMask(0xFu);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        gl_.ClearDepth(z);
        gl_.DepthMask(true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // A depth clear that leaves the stencil makes the driver read, mask and write back every
    // depth-stencil word; clearing both writes whole words. That is allowed only while no one
    // can read the stencil, which then holds whatever it is cleared to here.
    const bool widened = stencilUnread_ && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == D3DCLEAR_ZBUFFER;
    if ((flags & D3DCLEAR_STENCIL) != 0 || widened) {
        // A widened clear ignores the caller's stencil value and writes 0; a requested one uses
        // its low 8 bits.
        gl_.ClearStencil(widened ? 0 : static_cast<GLint>(stencil & 0xFFu));
        gl_.StencilMask(0xFFu);
        mask |= GL_STENCIL_BUFFER_BIT;
        // A requested stencil clear sets this to false, so later depth-only clears leave the
        // stencil alone. After a widened clear it stays true and the next one may be widened as
        // well.
        stencilUnread_ = widened;
        statistics_.widenedDepthClears += widened ? 1u : 0u;
    }
    const auto w = static_cast<LONG>(backBuffer_->width());
    const auto h = static_cast<LONG>(backBuffer_->height());
    BindBackBuffer();
    // The masks and the scissor test set here go back to the render states' at the next draw,
    // as the cache noted them changed.
    if (count == 0) {
        // glClear also obeys the scissor box, so the test has to be off for the whole buffer to be
        // cleared.
        gl_.Enable(GlCapability::ScissorTest, false);
        glClear(mask);
    } else {
        gl_.Enable(GlCapability::ScissorTest, true);
        for (DWORD i = 0; i < count; ++i) {
            // D3D rectangles count rows from the top, GL scissor boxes from the bottom.
            const LONG x1 = std::clamp(rects[i].x1, 0, w);
            const LONG x2 = std::clamp(rects[i].x2, 0, w);
            const LONG y1 = std::clamp(rects[i].y1, 0, h);
            const LONG y2 = std::clamp(rects[i].y2, 0, h);
            // Rectangles that are empty, inverted or wholly outside the buffer after clamping are
            // skipped.
            if (x1 < x2 && y1 < y2) {
                // In a buffer 600 rows high, y1 = 100 and y2 = 150 give a box that starts at row
                // 450 from the bottom and is 50 high.
                gl_.Scissor(x1, h - y2, x2 - x1, y2 - y1);
                glClear(mask);
            }
        }
        // zink (Mesa 22.3) keeps a scissored clear pending and folds it into a later full depth
        // clear as a clear of the whole buffer: the stencil of one rectangle became everyone's.
        glFlush();
        gl_.Scissor(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    }
    ++statistics_.clears;
    VELLMORA_GL_CHECK("IDirect3DDevice9::Clear");
    return D3D_OK;
}

void Device::Forget(const VertexDeclaration* declaration)
{
    if (declaration_ == declaration) {
        declaration_ = nullptr;
    }
    // Vertex array objects are not shared between contexts, so this device's context has to be
    // current when its arrays are dropped.
    MakeCurrent();
    gl_.ForgetVertexArray();
    vertexArrays_.Forget(declaration->serial());
    // Programs with their own inputs have layouts derived from this declaration, each under its
    // own serial, and the arrays cached for those must go with it.
    for (const std::uint64_t serial : programInputs_.ForgetDeclaration(declaration->serial())) {
        vertexArrays_.Forget(serial);
    }
    VertexInputChanged();
}

void Device::Forget(const VertexBuffer* buffer)
{
    // One buffer may feed several streams, so the search does not stop at the first match.
    for (auto& s : streams_) {
        if (s.buffer == buffer) {
            s = StreamSource{};
        }
    }
    gl_.ForgetVertexArray();
    vertexArrays_.Forget(buffer->serial());
    VertexInputChanged();
}

void Device::Forget(const IndexBuffer* buffer)
{
    if (indices_ == buffer) {
        indices_ = nullptr;
    }
    // GL may give a deleted buffer's name to a new one. A cached name would then pass for the
    // current binding, and the new buffer would not be bound.
    gl_.ForgetElementBuffer();
}

}  // namespace vellmora::d3d9
