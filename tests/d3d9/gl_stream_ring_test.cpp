// The ring the layer writes data that changes between draws into: every draw reads the piece
// written for it, while later pieces are written, the ring wraps and fences are waited for.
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

void DrawColumnsFromRing(bool mapped)
{
    HeadlessDevice h(DeviceOptions{.width = kW, .height = kH});
    ASSERT_TRUE(h.device);
    MakeDeviceCurrent(h.device.get());
    std::string log;
    const GlObject program = CompileAndLinkGlProgram(kVertexShader, kFragmentShader, log);
    ASSERT_TRUE(program) << log;
    glUniformBlockBinding(program.name(), glGetUniformBlockIndex(program.name(), "Piece"), 0);
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    GlStreamRing ring(kPieceBytes, static_cast<std::size_t>(alignment), mapped);
    ASSERT_EQ(ring.mapped(), mapped) << "this context has buffer storage";

    std::vector<TestVertex> columns;  // one column of pixels per draw, as a fan
    for (UINT x = 0; x < kW; ++x) {
        const auto fx = static_cast<float>(x);
        for (const auto& [px, py] : std::array<std::pair<float, float>, 4>{{{fx, 0}, {fx + 1, 0}, {fx + 1, kH}, {fx, kH}}}) {
            columns.push_back(ScreenVertex(px, py, 0.5f, kW, kH));
        }
    }
    const Ref<IDirect3DVertexBuffer9> buffer = MakeVertexBuffer(h.device.get(), columns);
    const Ref<IDirect3DVertexDeclaration9> declaration = MakeTestDeclaration(h.device.get());
    const auto colour = [](UINT x, int frame) {
        return std::array<float, 4>{float(x) / (kW - 1), float(frame) / 2.0f, 1.0f - float(x) / (kW - 1), 1.0f};
    };

    std::vector<std::byte> piece(kPieceBytes);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(h.device->BeginScene(), D3D_OK);
        ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        glUseProgram(program.name());
        for (UINT x = 0; x < kW; ++x) {
            const std::array<float, 4> c = colour(x, frame);
            std::memcpy(piece.data(), c.data(), sizeof c);
            const std::size_t offset = ring.Write(piece.data(), piece.size());
            ASSERT_EQ(offset % static_cast<std::size_t>(alignment), 0u);
            ASSERT_LE(offset + piece.size(), ring.size());
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, ring.name(), static_cast<GLintptr>(offset), sizeof c);
            ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, x * 4, 2), D3D_OK);
        }
        ASSERT_EQ(h.device->EndScene(), D3D_OK);
        const Picture p = Read(h.device.get());
        for (UINT x = 0; x < kW; ++x) {
            const std::array<float, 4> c = colour(x, frame);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p.channel(x, kH / 2, i), c[static_cast<std::size_t>(i)] * 255.0f, 1.0f)
                    << "frame " << frame << " column " << x << " channel " << i;
            }
        }
    }
    glUseProgram(0);
    ExpectNoGlError();
}

TEST(GlStreamRing, MappedDrawsReadTheirOwnPiecesAcrossWraps) { DrawColumnsFromRing(true); }

TEST(GlStreamRing, SubDataDrawsReadTheirOwnPiecesAcrossWraps) { DrawColumnsFromRing(false); }

}  // namespace
}  // namespace vellmora::d3d9::test
