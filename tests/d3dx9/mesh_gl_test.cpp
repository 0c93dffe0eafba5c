// The sphere mesh on a headless device: its buffers, declaration and a drawn picture.
#include "headless_device.h"

#include <d3d9_gl_interop.h>
#include <d3dx9.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

using vellmora::d3dx::test::HeadlessDeviceTest;
using vellmora::d3dx::test::Picture;
using vellmora::d3dx::test::Ref;

// Mirrors the mesh's 24-byte vertex, with the normal at offset 12, so that locked buffer data can
// be read through it. The declaration checks below guard this layout.
struct Vertex {
    float position[3];
    float normal[3];
};

using SphereMesh = HeadlessDeviceTest;

// ASSERT macros can't be used in a function that returns a value, so a failure is recorded with
// EXPECT and callers must check the result for null before using it.
Ref<ID3DXMesh> MakeSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks) {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateSphere(device, radius, slices, stacks, &mesh, nullptr), D3D_OK);
    return Ref<ID3DXMesh>(mesh);
}

TEST_F(SphereMesh, BuffersHoldUnitOutwardNormalsAtTheRadius) {
    const auto mesh = MakeSphere(device_.get(), 2.0f, 32, 32);
    ASSERT_TRUE(mesh);
    // 31 rings of 32 vertices between the poles, plus one vertex per pole: 994.
    EXPECT_EQ(mesh->GetNumVertices(), 32u * 31 + 2);
    // Each pole has a fan of 32 triangles, and the 30 bands between rings have 64 each: 64 + 1920
    // = 1984.
    EXPECT_EQ(mesh->GetNumFaces(), 2u * 32 * 31);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 24u);
    EXPECT_EQ(mesh->GetOptions() & D3DXMESH_32BIT, 0u);
    EXPECT_EQ(mesh->GetOptions() & D3DXMESH_MANAGED, D3DXMESH_MANAGED);

    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE] = {};
    ASSERT_EQ(mesh->GetDeclaration(declaration), D3D_OK);
    EXPECT_EQ(declaration[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(declaration[0].Type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(declaration[1].Usage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(declaration[1].Offset, 12u);
    // Stream 0xFF is the D3DDECL_END terminator, which proves there are no elements beyond
    // position and normal.
    EXPECT_EQ(declaration[2].Stream, 0xFFu);

    IDirect3DVertexBuffer9* rawVertices = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer(&rawVertices), D3D_OK);
    const Ref<IDirect3DVertexBuffer9> vertices(rawVertices);
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* v = static_cast<const Vertex*>(data);
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
        const float r = std::hypot(v[i].position[0], v[i].position[1], v[i].position[2]);
        const float n = std::hypot(v[i].normal[0], v[i].normal[1], v[i].normal[2]);
        ASSERT_NEAR(r, 2.0f, 1e-4f) << i;
        ASSERT_NEAR(n, 1.0f, 1e-4f) << i;
        // The lengths alone would also accept normals that point inwards. Comparing the normal
        // times the radius with the position fixes the direction as well.
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(v[i].normal[k] * 2.0f, v[i].position[k], 1e-4f) << i;
    }
    vertices->Unlock();

    IDirect3DIndexBuffer9* rawIndices = nullptr;
    ASSERT_EQ(mesh->GetIndexBuffer(&rawIndices), D3D_OK);
    const Ref<IDirect3DIndexBuffer9> indices(rawIndices);
    ASSERT_EQ(indices->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // Reading 16-bit indices is right only because the D3DXMESH_32BIT flag was checked to be
    // clear.
    const auto* index = static_cast<const std::uint16_t*>(data);
    for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i) ASSERT_LT(index[i], mesh->GetNumVertices()) << i;
    indices->Unlock();
}

// 6 slices and 4 stacks give 36 faces and so 108 entries, three per face. D3DX marks an edge
// without a neighbour with 0xFFFFFFFF, which the upper bound rejects, so this also checks that the
// surface is closed.
TEST_F(SphereMesh, AdjacencyHasThreeNeighboursPerFace) {
    ID3DXMesh* rawMesh = nullptr;
    ID3DXBuffer* rawAdjacency = nullptr;
    ASSERT_EQ(D3DXCreateSphere(device_.get(), 1.0f, 6, 4, &rawMesh, &rawAdjacency), D3D_OK);
    const Ref<ID3DXMesh> mesh(rawMesh);
    const Ref<ID3DXBuffer> adjacency(rawAdjacency);
    ASSERT_EQ(adjacency->GetBufferSize(), mesh->GetNumFaces() * 3 * sizeof(DWORD));
    const auto* neighbours = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i) {
        EXPECT_LT(neighbours[i], mesh->GetNumFaces()) << i;
        // Entry i belongs to face i / 3: entries 3, 4 and 5 are the neighbours of face 1, which
        // may not name itself.
        EXPECT_NE(neighbours[i], i / 3) << i;
    }
}

// NaN has its own case because it compares false with everything, so a plain test for a negative
// radius lets it through. 1000 x 1000 would need 999002 vertices, more than 16-bit indices can
// address.
TEST_F(SphereMesh, BadArgumentsAreInvalidCalls) {
    const struct {
        const char* what;
        bool device;
        float radius;
        UINT slices, stacks;
        bool out;
    } cases[] = {
        {"negative radius", true, -1.0f, 8, 8, true}, {"one slice", true, 1.0f, 1, 8, true},
        {"one stack", true, 1.0f, 8, 1, true},        {"no device", false, 1.0f, 8, 8, true},
        {"no output", true, 1.0f, 8, 8, false},       {"NaN radius", true, std::nanf(""), 8, 8, true},
        {"too many vertices", true, 1.0f, 1000, 1000, true},
    };
    for (const auto& c : cases) {
        // A non-null marker, never dereferenced, shows that a failing call really writes null to
        // the output instead of leaving it alone.
        auto* sentinel = reinterpret_cast<ID3DXMesh*>(std::uintptr_t{0x1});
        ID3DXMesh* mesh = sentinel;
        EXPECT_EQ(D3DXCreateSphere(c.device ? device_.get() : nullptr, c.radius, c.slices, c.stacks,
                                   c.out ? &mesh : nullptr, nullptr),
                  D3DERR_INVALIDCALL)
            << c.what;
        if (c.out) {
            EXPECT_EQ(mesh, nullptr) << c.what;
        }
    }
}

// A program standing in for an effect: orthographic, red = how much the normal faces the viewer.
GLuint FacingProgram() {
    // The viewer looks along +z, so a normal of -z gives facing = 1. Depth is squeezed to 0.375 to
    // 0.625 for a radius of 0.5, well inside the clip range. Green is constantly 1, which lets the
    // test tell drawn pixels from the black background even where red is 0.
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
out float facing;
void main() {
    gl_Position = vec4(position.xy, position.z * 0.25 + 0.5, 1.0);
    facing = -normal.z;
})";
    const char* fs = R"(#version 330 core
in float facing;
out vec4 colour;
void main() { colour = vec4(clamp(facing, 0.0, 1.0), 1.0, 0.0, 1.0); })";
    const GLuint program = glCreateProgram();
    for (const auto& [stage, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only flagged for deletion here; it goes away together with the
        // program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

TEST_F(SphereMesh, DrawSubsetDrawsTheFrontHemisphereAsADisc) {
    const auto mesh = MakeSphere(device_.get(), 0.5f, 32, 32);
    ASSERT_TRUE(mesh);
    // FacingProgram calls OpenGL directly, so the device's context must be current before it runs.
    vellmora::d3d9::MakeDeviceCurrent(device_.get());
    const GLuint program = FacingProgram();
    Clear(0xFF000000);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    glUseProgram(program);
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);  // an empty subset draws nothing
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    const Picture p = Read();
    // Unbinding first lets the deletion take effect at once; a program still in use would linger.
    glUseProgram(0);
    glDeleteProgram(program);

    // Radius 0.5 in clip space: a quarter of the target's width and of its height.
    const float cx = p.width / 2.0f, cy = p.height / 2.0f;
    int inside = 0, outside = 0;
    for (UINT y = 0; y < p.height; ++y) {
        for (UINT x = 0; x < p.width; ++x) {
            // Scales the ellipse, 64 by 32 pixels in radius on this target, to a unit circle; the
            // 0.5 moves to the pixel's centre. Pixel (191, 64) gives dx = 0.992 and dy = 0.016,
            // right at the edge.
            const float dx = (x + 0.5f - cx) / (p.width / 4.0f), dy = (y + 0.5f - cy) / (p.height / 4.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            const bool lit = (p.at(x, y) & 0x00FF00) != 0;
            // Distances from 0.9 to 1.1 are left unjudged, because a sphere of 32 slices has a
            // polygonal outline and edge pixels depend on rasterisation.
            if (d < 0.9f && lit) ++inside;
            if (d < 0.9f && !lit) ADD_FAILURE() << "hole at " << x << "," << y;
            if (d > 1.1f && lit) ++outside;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // Back faces are culled: the centre shows the hemisphere facing the viewer.
    EXPECT_GT(int((p.at(p.width / 2, p.height / 2) >> 16) & 0xFF), 240);
}

}  // namespace
