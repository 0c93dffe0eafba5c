// Vertex and index buffers, declarations and the draws that read them.
#include "d3d9_test_support.h"

#include <device.h>

#include <cstring>
#include <numeric>

namespace vellmora::d3d9::test {
namespace {

// Checks buffers and vertex declarations through return codes and lock round trips, then through
// drawn pixels. The D3d9Draw fixture opens a scene with the program and declaration set and fills
// a buffer with four coloured quads, one per quadrant of a 64 x 48 picture. It sets no stream
// source: each test binds its own, draws and ends the scene. The tests that read the picture
// sample quadrant centres, and a quadrant nobody drew must still show the black of the clear.
constexpr UINT kW = 64;
constexpr UINT kH = 48;

TEST(D3d9Buffer, LocksRoundTripBytes)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(h.device->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    // The Ref takes over the reference from the create call and releases it at the end of the
    // test; vb remains a plain pointer to the same buffer.
    Ref<IDirect3DVertexBuffer9> vertexBuffer(vb);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(h.device->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
              D3D_OK);
    Ref<IDirect3DIndexBuffer9> indexBuffer(ib);

    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    // Byte i holds the value i, so a byte read later tells its own offset.
    std::iota(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + 256, BYTE{0});
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(vb->Lock(100, 16, &data, 0), D3D_OK);  // a range: the pointer is at the offset
    EXPECT_EQ(static_cast<BYTE*>(data)[0], 100);
    std::memset(data, 0xAB, 16);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    for (int i = 0; i < 256; ++i) {
        // Only bytes 100 to 115 were overwritten; the neighbours 99 and 116 show that the range
        // lock did not spill over.
        const BYTE expected = i >= 100 && i < 116 ? BYTE{0xAB} : static_cast<BYTE>(i);
        ASSERT_EQ(static_cast<BYTE*>(data)[i], expected) << i;
    }
    ASSERT_EQ(vb->Unlock(), D3D_OK);

    ASSERT_EQ(ib->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::iota(static_cast<WORD*>(data), static_cast<WORD*>(data) + 32, WORD{7});
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    // The buffer was made write-only, yet a read-only lock is expected to return what was written.
    ASSERT_EQ(ib->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // 64 bytes hold 32 indices counting up from 7, so the last is 7 + 31 = 38.
    EXPECT_EQ(static_cast<WORD*>(data)[31], 38);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
}

TEST(D3d9Buffer, InvalidCallsAreRejected)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(h.device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, nullptr, nullptr), D3DERR_INVALIDCALL);
    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(h.device->CreateIndexBuffer(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ib, nullptr);
    // Oversized requests fail cleanly.
    EXPECT_EQ(h.device->CreateVertexBuffer(0xFFFFFFF0u, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    // A failed create must leave the caller's pointer null, which also covers the zero-length call
    // above.
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(h.device->CreateIndexBuffer(0xFFFFFFF0u, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ib, nullptr);

    ASSERT_EQ(h.device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    Ref<IDirect3DVertexBuffer9> owned(vb);
    void* data = nullptr;
    // 8 + 16 = 24 bytes, more than the 16 in the buffer.
    EXPECT_EQ(vb->Lock(8, 16, &data, 0), D3DERR_INVALIDCALL);  // past the end
    // Size 0 does not excuse an offset that is itself beyond the end.
    EXPECT_EQ(vb->Lock(17, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
    // No lock is open at this point.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    // A second lock is refused while the first is open, and the refusal must not close the first:
    // the Unlock after it still succeeds.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3D_OK);

    // Streams run from 0 to 15, so 16 is the first number out of range.
    EXPECT_EQ(h.device->SetStreamSource(16, vb, 0, 16), D3DERR_INVALIDCALL);
    // A stride of zero is refused when a buffer is given; the draw tests unbind with a null buffer
    // and stride zero.
    EXPECT_EQ(h.device->SetStreamSource(0, vb, 0, 0), D3DERR_INVALIDCALL);
    // Drawing with no declaration, or more vertices than the buffer holds.
    ASSERT_EQ(h.device->SetStreamSource(0, vb, 0, sizeof(TestVertex)), D3D_OK);
    // The stream is set but no declaration is, so the draw has no vertex layout.
    EXPECT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    auto declaration = MakeTestDeclaration(h.device.get());
    ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
    // The declaration is there now, but a triangle needs three vertices and the 16-byte buffer
    // cannot hold even one TestVertex.
    EXPECT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    // Zero primitives is an error here, not a draw that does nothing.
    EXPECT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(99), 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 1, 0, 1), D3DERR_INVALIDCALL);  // no indices
}

TEST(D3d9Buffer, DeclarationsCopyAndValidateTheirElements)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto declaration = MakeTestDeclaration(h.device.get());
    UINT count = 0;
    // A null array asks for the count alone. The 4 includes the end marker, whose stream number is
    // the 0xFF checked below.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    ASSERT_EQ(count, 4u);
    D3DVERTEXELEMENT9 elements[4]{};
    ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
    EXPECT_EQ(elements[1].Offset, 16);
    EXPECT_EQ(elements[1].Usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(elements[3].Stream, 0xFF);

    // Type 42 lies beyond the last D3DDECLTYPE value.
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 42, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    // Two elements claim the same usage and index. Their offsets differ, so the repeated meaning
    // is the only thing wrong.
    const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       D3DDECL_END()};
    const D3DVERTEXELEMENT9 badStream[] = {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    for (const D3DVERTEXELEMENT9* elements : {badType, twice, badStream}) {
        IDirect3DVertexDeclaration9* d = nullptr;
        EXPECT_EQ(h.device->CreateVertexDeclaration(elements, &d), D3DERR_INVALIDCALL);
        EXPECT_EQ(d, nullptr);
    }
    IDirect3DVertexDeclaration9* d = nullptr;
    EXPECT_EQ(h.device->CreateVertexDeclaration(nullptr, &d), D3DERR_INVALIDCALL);
}

TEST(D3d9Buffer, AttributeLocationsFollowUsage)
{
    // A location of -1 means that the usage and index have no attribute.
    struct Case {
        BYTE usage, index;
        int location;
    };
    const Case cases[] = {
        {D3DDECLUSAGE_POSITION, 0, 0},      {D3DDECLUSAGE_NORMAL, 0, 1},     {D3DDECLUSAGE_TEXCOORD, 0, 2},
        {D3DDECLUSAGE_TEXCOORD, 7, 9},      {D3DDECLUSAGE_TEXCOORD, 8, -1},  {D3DDECLUSAGE_COLOR, 0, 10},
        {D3DDECLUSAGE_COLOR, 1, 11},        {D3DDECLUSAGE_COLOR, 2, -1},     {D3DDECLUSAGE_TANGENT, 0, 12},
        {D3DDECLUSAGE_BINORMAL, 0, 13},     {D3DDECLUSAGE_BLENDWEIGHT, 0, 14}, {D3DDECLUSAGE_BLENDINDICES, 0, 15},
        {D3DDECLUSAGE_POSITION, 1, -1},     {D3DDECLUSAGE_FOG, 0, -1},
    };
    // Texture coordinates 0 and 7 land on 2 and 9. Coordinate 8 gets none, since 10 already
    // belongs to colour 0.
    for (const Case& c : cases) {
        // The casts print the bytes as numbers; a BYTE would be streamed as a character.
        EXPECT_EQ(AttributeLocation(c.usage, c.index), c.location) << int(c.usage) << "/" << int(c.index);
    }
}

// Shared scene for the draw tests. SetUp leaves the scene open, so a test must call EndScene
// before it reads the picture.
class D3d9Draw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // device unchecked.
        ASSERT_TRUE(h.device);
        program = std::make_unique<TestProgram>(h.device.get(), TestProgram::Kind::VertexColor);
        declaration = MakeTestDeclaration(h.device.get());
        // Four corners of four quads, one per quadrant, each its own colour.
        const D3DCOLOR colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        // Quad q owns vertices 4q to 4q + 3, clockwise from its top-left corner, so a fan of two
        // triangles fills it. Quads 0 to 3 are top left, top right, bottom left and bottom right.
        for (int q = 0; q < 4; ++q) {
            const float x0 = (q % 2) * 32.0f;
            const float y0 = (q / 2) * 24.0f;
            vertices.push_back(ScreenVertex(x0, y0, 0.5f, kW, kH, colors[q]));
            vertices.push_back(ScreenVertex(x0 + 32, y0, 0.5f, kW, kH, colors[q]));
            vertices.push_back(ScreenVertex(x0 + 32, y0 + 24, 0.5f, kW, kH, colors[q]));
            vertices.push_back(ScreenVertex(x0, y0 + 24, 0.5f, kW, kH, colors[q]));
        }
        buffer = MakeVertexBuffer(h.device.get(), vertices);
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(h.device->BeginScene(), D3D_OK);
        program->Use();
        ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
    }

    // Makes a 16-bit index buffer holding the given indices. It uses EXPECT because the ASSERT
    // macros return without a value and cannot stand in a function that returns one.
    Ref<IDirect3DIndexBuffer9> Indices(const std::vector<WORD>& indices)
    {
        IDirect3DIndexBuffer9* ib = nullptr;
        EXPECT_EQ(h.device->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0, D3DFMT_INDEX16,
                                              D3DPOOL_MANAGED, &ib, nullptr),
                  D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        EXPECT_EQ(ib->Unlock(), D3D_OK);
        return Ref<IDirect3DIndexBuffer9>(ib);
    }

    // Declared first and so destroyed last: the program, declaration and buffer go while the
    // device still exists.
    HeadlessDevice h;
    std::unique_ptr<TestProgram> program;
    Ref<IDirect3DVertexDeclaration9> declaration;
    std::vector<TestVertex> vertices;
    Ref<IDirect3DVertexBuffer9> buffer;
};

TEST_F(D3d9Draw, IndexedDrawUsesBaseVertexAndStartIndex)
{
    // One quad's indices (0..3), drawn at base vertex 4 (quadrant 1) from start index 6.
    auto ib = Indices({9, 9, 9, 9, 9, 9, 0, 1, 2, 0, 2, 3});
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(h.device->SetIndices(ib.get()), D3D_OK);
    // Indices 6 to 11 are 0, 1, 2, 0, 2, 3; adding base vertex 4 makes them vertices 4 to 7, the
    // green quad. Starting at index 0 would read only nines, which form triangles without area.
    ASSERT_EQ(h.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 6, 2), D3D_OK);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(48, 12), 0xFF00FF00u);  // top-right quadrant
    // Red here would mean that the base vertex was ignored.
    EXPECT_EQ(p.at(16, 12), 0xFF000000u);
    EXPECT_EQ(p.at(16, 36), 0xFF000000u);
    ExpectNoGlError();
}

TEST_F(D3d9Draw, StreamOffsetsSelectVerticesAndShareVertexArrays)
{
    // The vertex array count is not part of the Direct3D interface, so the test needs the concrete
    // device.
    auto* device = dynamic_cast<Device*>(h.device.get());
    ASSERT_NE(device, nullptr);
    const std::size_t before = device->vertexArrayCount();
    // Each quadrant drawn by walking the stream offset, as a strip-less fan of 2 triangles.
    for (UINT q = 0; q < 4; ++q) {
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), q * 4 * sizeof(TestVertex), sizeof(TestVertex)), D3D_OK);
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    }
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    // The four draws differ only in stream offset, and together they may add just one vertex
    // array.
    EXPECT_EQ(device->vertexArrayCount(), before + 1);
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(16, 12), 0xFFFF0000u);
    EXPECT_EQ(p.at(48, 12), 0xFF00FF00u);
    EXPECT_EQ(p.at(16, 36), 0xFF0000FFu);
    EXPECT_EQ(p.at(48, 36), 0xFFFFFFFFu);
    // The last quadrant's four vertices are the last in the buffer: one more is out of range.
    ASSERT_EQ(h.device->BeginScene(), D3D_OK);
    // The stream still starts at vertex 12. A fan of two triangles from vertex 1 needs vertices 1
    // to 4, but only 0 to 3 are left.
    EXPECT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 1, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
}

TEST_F(D3d9Draw, RepeatedFramesMakeNoNewVertexArrays)
{
    auto* device = dynamic_cast<Device*>(h.device.get());
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    const std::size_t afterFirst = device->vertexArrayCount();
    for (int frame = 0; frame < 5; ++frame) {
        // Setting the same declaration and buffer again must lead back to the existing vertex
        // array, at either offset.
        ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 4 * sizeof(TestVertex), sizeof(TestVertex)), D3D_OK);
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    }
    EXPECT_EQ(device->vertexArrayCount(), afterFirst);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    // Releasing the buffer drops its vertex arrays.
    ASSERT_EQ(h.device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer.reset();
    EXPECT_EQ(device->vertexArrayCount(), afterFirst - 1);
}

TEST_F(D3d9Draw, ABufferAndADeclarationMadeAfterReleasedOnesAreWhatTheNextDrawsRead)
{
    // The vertex arrays bound last, and the vertex range a draw may read, are kept across draws:
    // they must follow a buffer or declaration released and another made in its place.
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    // This red top-left quad stays in the picture and is checked at the end, after its buffer is
    // gone.
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    ASSERT_EQ(h.device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer.reset();
    // Only the bottom-right quad now, in another colour: four vertices where there were sixteen.
    std::vector<TestVertex> quad(vertices.begin() + 12, vertices.end());
    for (TestVertex& v : quad) {
        v.color = 0xFF00FFFFu;
    }
    buffer = MakeVertexBuffer(h.device.get(), quad);
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    // Vertices 4 to 7 existed in the old buffer of sixteen. A vertex range remembered from it
    // would let this draw through.
    EXPECT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3DERR_INVALIDCALL) << "beyond the new buffer";
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);

    // Unbound first, so that the reset drops the last reference and the next declaration really is
    // a new one.
    ASSERT_EQ(h.device->SetVertexDeclaration(nullptr), D3D_OK);
    declaration.reset();
    declaration = MakeTestDeclaration(h.device.get());
    for (TestVertex& v : quad) {
        v.color = 0xFFFF00FFu;
        // Clip space is 2 units high for 48 pixel rows, so 1.0 moves the quad by 24 rows.
        v.y += 1.0f;  // one quadrant up in clip space: the top-right quad
    }
    buffer = MakeVertexBuffer(h.device.get(), quad);
    ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    const Picture p = Read(h.device.get());
    // One colour per step: red from the first buffer, cyan from the second, magenta from the
    // buffer drawn with the new declaration. The bottom left was never drawn.
    EXPECT_EQ(p.at(16, 12), 0xFFFF0000u);
    EXPECT_EQ(p.at(48, 36), 0xFF00FFFFu);
    EXPECT_EQ(p.at(48, 12), 0xFFFF00FFu);
    EXPECT_EQ(p.at(16, 36), 0xFF000000u);
    ExpectNoGlError();
}

TEST_F(D3d9Draw, DynamicBufferDrawsWhatEachLockWroteAfterDiscardAndNoOverwrite)
{
    // A dynamic buffer of two quads: each frame a discard fills the first, a no-overwrite lock
    // appends the second, and a second discard rewrites the first after it was drawn. Each draw
    // shows what was written before it, in every frame.
    Ref<IDirect3DVertexBuffer9> dynamic;
    // The discard and no-overwrite lock flags are meant for buffers with dynamic usage.
    ASSERT_EQ(h.device->CreateVertexBuffer(8 * sizeof(TestVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                           D3DPOOL_DEFAULT, Out(dynamic), nullptr),
              D3D_OK);
    // Locks only the four vertices of one quad and writes them in the fixture's corner order, so a
    // fan from firstVertex fills a quadrant.
    const auto write = [&](UINT firstVertex, DWORD flags, float x0, float y0, D3DCOLOR color) {
        void* data = nullptr;
        ASSERT_EQ(dynamic->Lock(firstVertex * sizeof(TestVertex), 4 * sizeof(TestVertex), &data, flags), D3D_OK);
        auto* v = static_cast<TestVertex*>(data);
        v[0] = ScreenVertex(x0, y0, 0.5f, kW, kH, color);
        v[1] = ScreenVertex(x0 + 32, y0, 0.5f, kW, kH, color);
        v[2] = ScreenVertex(x0 + 32, y0 + 24, 0.5f, kW, kH, color);
        v[3] = ScreenVertex(x0, y0 + 24, 0.5f, kW, kH, color);
        ASSERT_EQ(dynamic->Unlock(), D3D_OK);
    };
    ASSERT_EQ(h.device->SetStreamSource(0, dynamic.get(), 0, sizeof(TestVertex)), D3D_OK);
    for (DWORD frame = 0; frame < 4; ++frame) {
        // The frame number is part of each colour, so data left from an earlier frame shows up.
        // Frame 3 uses 0xFF030040, 0xFF004003 and 0xFF400300.
        const D3DCOLOR first = 0xFF000040u + (frame << 16), second = 0xFF004000u + frame, third = 0xFF400000u + (frame << 8);
        // SetUp has already cleared the target and begun the scene for frame 0.
        if (frame > 0) {
            ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
            ASSERT_EQ(h.device->BeginScene(), D3D_OK);
        }
        write(0, D3DLOCK_DISCARD, 0, 0, first);  // top left
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        // No-overwrite promises to leave alone what earlier draws may still be reading; this lock
        // touches vertices 4 to 7 only.
        write(4, D3DLOCK_NOOVERWRITE, 32, 24, second);  // bottom right
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3D_OK);
        // The same vertices are written again after being drawn. The first draw must keep its own
        // data even if the GPU has not run it yet.
        write(0, D3DLOCK_DISCARD, 32, 0, third);  // top right
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        ASSERT_EQ(h.device->EndScene(), D3D_OK);
        const Picture p = Read(h.device.get());
        // If the second discard had reached the first draw, its quad would have moved to the top
        // right and this pixel would be black.
        EXPECT_EQ(p.at(16, 12), first) << "frame " << frame;
        EXPECT_EQ(p.at(48, 12), third) << "frame " << frame;
        EXPECT_EQ(p.at(48, 36), second) << "frame " << frame;
        EXPECT_EQ(p.at(16, 36), 0xFF000000u) << "frame " << frame;
    }
    ExpectNoGlError();
}

}  // namespace
}  // namespace vellmora::d3d9::test
