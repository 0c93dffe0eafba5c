// The ring the layer writes data that changes between draws into: every draw reads the piece
// written for it, while later pieces are written, the ring wraps and fences are waited for;
// and where fences are set, with and without the device's frame ends.
#include "d3d9_test_support.h"

#include <gl_program.h>
#include <gl_stream_ring.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3d9::test {
namespace {

constexpr UINT kW = 16;
constexpr UINT kH = 4;

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
void main() { gl_Position = position; }
)";
constexpr const char* kFragmentShader = R"(#version 330 core
layout(std140) uniform Piece { vec4 colour; };
out vec4 fragColor;
void main() { fragColor = colour; }
)";

// Pieces as large as a whole segment, so that every write after the first enters the next
// segment: a few draws go round the ring several times.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Counts the fences set while it lives. glFenceSync is called once first, so that epoxy has
// resolved the entry point and does not replace the counting one with it.
class FenceCounter {
public:
    FenceCounter()
    {
        glDeleteSync(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        real_ = epoxy_glFenceSync;
        count_ = 0;
        epoxy_glFenceSync = Count;
    }
    ~FenceCounter() { epoxy_glFenceSync = real_; }
    FenceCounter(const FenceCounter&) = delete;
    FenceCounter& operator=(const FenceCounter&) = delete;
    int count() const { return count_; }

private:
    static GLsync APIENTRY Count(GLenum condition, GLbitfield flags)
    {
        ++count_;
        return real_(condition, flags);
    }
    static inline PFNGLFENCESYNCPROC real_ = nullptr;
    static inline int count_ = 0;
};

struct RingRun {
    bool mapped = true;
    bool frameEnds = false;      // the ring waits on the device's frame ends
    UINT columnsPerPresent = 0;  // 0: every column in one frame
};

struct RingCounts {
    int fencesInWrites = 0;
    int fencesInPresents = 0;
};

// Draws kW columns, each reading its colour from a piece of its own, three times over, and
// checks every column's colour after each run of columns between Presents.
RingCounts DrawColumnsFromRing(const RingRun& run)
{
    RingCounts counts;
    HeadlessDevice h(DeviceOptions{.width = kW, .height = kH});
    EXPECT_TRUE(h.device);
    if (!h.device) return counts;
    MakeDeviceCurrent(h.device.get());
    std::string log;
    const GlObject program = CompileAndLinkGlProgram(kVertexShader, kFragmentShader, log);
    EXPECT_TRUE(program) << log;
    glUniformBlockBinding(program.name(), glGetUniformBlockIndex(program.name(), "Piece"), 0);
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    GlStreamRing ring(kPieceBytes, static_cast<std::size_t>(alignment),
                      run.frameEnds ? FrameEnds(h.device.get()) : nullptr, run.mapped);
    EXPECT_EQ(ring.mapped(), run.mapped) << "this context has buffer storage";

    std::vector<TestVertex> columns;  // one column of pixels per draw, as a fan
    for (UINT x = 0; x < kW; ++x) {
        const auto fx = static_cast<float>(x);
        for (const auto& [px, py] : std::array<std::pair<float, float>, 4>{{{fx, 0}, {fx + 1, 0}, {fx + 1, kH}, {fx, kH}}}) {
            columns.push_back(ScreenVertex(px, py, 0.5f, kW, kH));
        }
    }
    const Ref<IDirect3DVertexBuffer9> buffer = MakeVertexBuffer(h.device.get(), columns);
    const Ref<IDirect3DVertexDeclaration9> declaration = MakeTestDeclaration(h.device.get());
    const auto colour = [](UINT x, int round) {
        return std::array<float, 4>{float(x) / (kW - 1), float(round) / 2.0f, 1.0f - float(x) / (kW - 1), 1.0f};
    };
    const UINT perPresent = run.columnsPerPresent == 0 ? kW : run.columnsPerPresent;

    FenceCounter fences;
    std::vector<std::byte> piece(kPieceBytes);
    for (int round = 0; round < 3; ++round) {
        for (UINT first = 0; first < kW; first += perPresent) {
            EXPECT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
            EXPECT_EQ(h.device->BeginScene(), D3D_OK);
            EXPECT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
            EXPECT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
            glUseProgram(program.name());
            for (UINT x = first; x < first + perPresent; ++x) {
                const std::array<float, 4> c = colour(x, round);
                std::memcpy(piece.data(), c.data(), sizeof c);
                const int before = fences.count();
                const std::size_t offset = ring.Write(piece.data(), piece.size());
                counts.fencesInWrites += fences.count() - before;
                EXPECT_EQ(offset % static_cast<std::size_t>(alignment), 0u);
                EXPECT_LE(offset + piece.size(), ring.size());
                glBindBufferRange(GL_UNIFORM_BUFFER, 0, ring.name(), static_cast<GLintptr>(offset), sizeof c);
                EXPECT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, x * 4, 2), D3D_OK);
            }
            glUseProgram(0);
            EXPECT_EQ(h.device->EndScene(), D3D_OK);
            const Picture p = Read(h.device.get());
            for (UINT x = first; x < first + perPresent; ++x) {
                const std::array<float, 4> c = colour(x, round);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(p.channel(x, kH / 2, i), c[static_cast<std::size_t>(i)] * 255.0f, 1.0f)
                        << "round " << round << " column " << x << " channel " << i;
                }
            }
            const int before = fences.count();
            EXPECT_EQ(h.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            counts.fencesInPresents += fences.count() - before;
        }
    }
    ExpectNoGlError();
    return counts;
}

// Sixteen draws in a frame go round the four segments four times.
TEST(GlStreamRing, MappedDrawsReadTheirOwnPiecesAcrossWraps)
{
    const RingCounts counts = DrawColumnsFromRing({.mapped = true});
    EXPECT_GT(counts.fencesInWrites, 0) << "without frame ends, leaving a segment fences it";
}

TEST(GlStreamRing, SubDataDrawsReadTheirOwnPiecesAcrossWraps)
{
    const RingCounts counts = DrawColumnsFromRing({.mapped = false});
    EXPECT_EQ(counts.fencesInWrites + counts.fencesInPresents, 0);
}

// With the device's frame ends, a ring that does not go round within a frame sets no fence
// between draws: the ends of the frames that left segments are fenced, at their Presents.
TEST(GlStreamRing, FencesOnlyAtFrameEndsWhileNoFrameWrapsTheRing)
{
    const RingCounts counts = DrawColumnsFromRing({.frameEnds = true, .columnsPerPresent = 2});
    EXPECT_EQ(counts.fencesInWrites, 0);
    EXPECT_GT(counts.fencesInPresents, 0);
    EXPECT_LE(counts.fencesInPresents, 3 * static_cast<int>(kW) / 2);
}

// A frame that goes round the ring has no frame end to wait for yet: it fences there.
TEST(GlStreamRing, AFrameThatWrapsTheRingFencesWhereItWraps)
{
    const RingCounts counts = DrawColumnsFromRing({.frameEnds = true});
    EXPECT_GT(counts.fencesInWrites, 0);
}

}  // namespace
}  // namespace vellmora::d3d9::test
