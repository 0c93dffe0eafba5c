/*
 * Compares the room's vertex table with a second table written out by hand, then checks properties
 * that a plain comparison would not explain. These are the byte layout for the vertex buffer,
 * winding and normals, the repeated corners of each face, the vertex declaration and the draw
 * ranges. One test builds rooms of other sizes with MakeRoomVertices and derives the expected
 * corners from the same hand-written table. The tests only read constant data, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "scene/room_geometry.h"

namespace {

// Has the same fields as Vertex but is a type of its own, so a change to the layout of Vertex does
// not change the expected values with it.
struct Row {
    float pos[3];
    float texCoord[2];
    float normal[3];
};

// The room with the default half extents (128, 64, 128), row by row.
constexpr Row DEFAULT_ROOM[ROOM_VERTEX_COUNT] = {
    {{128, 64, -128}, {0, 0}, {0, 0, 1}},    {{-128, 64, -128}, {4, 0}, {0, 0, 1}},
    {{-128, -64, -128}, {4, 2}, {0, 0, 1}},  {{-128, -64, -128}, {4, 2}, {0, 0, 1}},
    {{128, -64, -128}, {0, 2}, {0, 0, 1}},   {{128, 64, -128}, {0, 0}, {0, 0, 1}},
    {{-128, 64, 128}, {0, 0}, {0, 0, -1}},   {{128, 64, 128}, {4, 0}, {0, 0, -1}},
    {{128, -64, 128}, {4, 2}, {0, 0, -1}},   {{128, -64, 128}, {4, 2}, {0, 0, -1}},
    {{-128, -64, 128}, {0, 2}, {0, 0, -1}},  {{-128, 64, 128}, {0, 0}, {0, 0, -1}},
    {{-128, 64, -128}, {0, 0}, {1, 0, 0}},   {{-128, 64, 128}, {4, 0}, {1, 0, 0}},
    {{-128, -64, 128}, {4, 2}, {1, 0, 0}},   {{-128, -64, 128}, {4, 2}, {1, 0, 0}},
    {{-128, -64, -128}, {0, 2}, {1, 0, 0}},  {{-128, 64, -128}, {0, 0}, {1, 0, 0}},
    {{128, 64, 128}, {0, 0}, {-1, 0, 0}},    {{128, 64, -128}, {4, 0}, {-1, 0, 0}},
    {{128, -64, -128}, {4, 2}, {-1, 0, 0}},  {{128, -64, -128}, {4, 2}, {-1, 0, 0}},
    {{128, -64, 128}, {0, 2}, {-1, 0, 0}},   {{128, 64, 128}, {0, 0}, {-1, 0, 0}},
    {{-128, 64, -128}, {0, 0}, {0, -1, 0}},  {{128, 64, -128}, {4, 0}, {0, -1, 0}},
    {{128, 64, 128}, {4, 4}, {0, -1, 0}},    {{128, 64, 128}, {4, 4}, {0, -1, 0}},
    {{-128, 64, 128}, {0, 4}, {0, -1, 0}},   {{-128, 64, -128}, {0, 0}, {0, -1, 0}},
    {{-128, -64, 128}, {0, 0}, {0, 1, 0}},   {{128, -64, 128}, {4, 0}, {0, 1, 0}},
    {{128, -64, -128}, {4, 4}, {0, 1, 0}},   {{128, -64, -128}, {4, 4}, {0, 1, 0}},
    {{-128, -64, -128}, {0, 4}, {0, 1, 0}},  {{-128, -64, 128}, {0, 0}, {0, 1, 0}},
};

// Complete at compile time: nothing has to run before the entry point.
static_assert(g_roomVertices[0].pos[0] == 128.0f && g_roomVertices[35].pos[2] == 128.0f);

// Row order matters as well as content, because the draw ranges and the triangles are defined by
// position in the table.
TEST(RoomGeometry, EveryRowMatchesTheDefaultTable) {
    for (int i = 0; i < ROOM_VERTEX_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        const Vertex& v = g_roomVertices[i];
        const Row& row = DEFAULT_ROOM[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(v.pos[k], row.pos[k]) << "pos " << k;
            EXPECT_EQ(v.normal[k], row.normal[k]) << "normal " << k;
        }
        EXPECT_EQ(v.texCoord[0], row.texCoord[0]);
        EXPECT_EQ(v.texCoord[1], row.texCoord[1]);
    }
}

// 36 vertices of 32 bytes make 1152. The size would grow if padding or a new member were added to
// Vertex, and the byte offsets in the declaration would then no longer fit.
TEST(RoomGeometry, BufferImageIs1152BytesWithFieldsAt0And12And20) {
    EXPECT_EQ(sizeof(Vertex), 32u);
    EXPECT_EQ(sizeof(g_roomVertices), 1152u);
    unsigned char image[1152];
    // Reading from a raw copy checks the bytes at fixed offsets, as a vertex stream is read, and
    // not the members by name.
    std::memcpy(image, g_roomVertices.data(), sizeof(image));
    // Vertex 13 is (-128, 64, 128), (4, 0), (1, 0, 0).
    float field[3];
    // Vertex 13 starts at byte 13 * 32 = 416, with its position at 416, its texture coordinates at
    // 428 and its normal at 436.
    std::memcpy(field, image + 13 * 32 + 0, 12);
    EXPECT_EQ(field[0], -128.0f);
    EXPECT_EQ(field[2], 128.0f);
    std::memcpy(field, image + 13 * 32 + 12, 8);
    EXPECT_EQ(field[0], 4.0f);
    EXPECT_EQ(field[1], 0.0f);
    std::memcpy(field, image + 13 * 32 + 20, 12);
    EXPECT_EQ(field[0], 1.0f);
}

using Vec3 = std::array<float, 3>;

// Array references keep the length of 3 in the type, so the two-element texture coordinates cannot
// be passed by mistake.
Vec3 Minus(const float (&a)[3], const float (&b)[3]) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The order of the arguments decides the direction of the result: swapping a and b turns it
// around.
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TEST(RoomGeometry, EveryTriangleWindsClockwiseFromInsideAlongItsNormal) {
    for (int t = 0; t < ROOM_VERTEX_COUNT / 3; ++t) {
        SCOPED_TRACE(testing::Message() << "triangle " << t);
        const Vertex& a = g_roomVertices[3 * t];
        const Vertex& b = g_roomVertices[3 * t + 1];
        const Vertex& c = g_roomVertices[3 * t + 2];
        // For the first triangle the edges are (-256, 0, 0) and (-256, -128, 0). Their cross
        // product is (0, 0, 32768), which has the direction of the stored normal (0, 0, 1).
        // Swapping two corners would turn it to -z.
        const Vec3 n = Cross(Minus(b.pos, a.pos), Minus(c.pos, a.pos));
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle with two equal corners or all three on a line has length 0. Stopping here
        // also avoids dividing by zero below.
        ASSERT_GT(length, 0.0f);
        // Adding 1 to both sides lifts an expected 0 to 1, since the tolerance of EXPECT_FLOAT_EQ
        // shrinks with the numbers and leaves next to nothing around zero.
        for (int k = 0; k < 3; ++k) {
            // Parallel to the stored unit normal and pointing the same way, into the room.
            EXPECT_FLOAT_EQ(n[k] / length + 1.0f, a.normal[k] + 1.0f) << "axis " << k;
            EXPECT_EQ(b.normal[k], a.normal[k]);
            EXPECT_EQ(c.normal[k], a.normal[k]);
        }
        // Into the room: from a corner, the normal points towards the centre.
        EXPECT_LT(a.pos[0] * a.normal[0] + a.pos[1] * a.normal[1] + a.pos[2] * a.normal[2], 0.0f);
    }
}

// A face is drawn as two triangles, A B C and C D A, without an index buffer. The shared corners
// therefore occur twice and must agree in texture coordinates and normal too, or a seam would show
// along the diagonal.
TEST(RoomGeometry, FacesRepeatCornersCAndA) {
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const Vertex* v = &g_roomVertices[6 * face];
        // Comparing bytes is possible because a Vertex is eight floats without padding.
        EXPECT_EQ(std::memcmp(&v[2], &v[3], sizeof(Vertex)), 0);
        EXPECT_EQ(std::memcmp(&v[0], &v[5], sizeof(Vertex)), 0);
    }
}

// Each coordinate must be its own axis's half extent with the default table's sign; distinct
// extents show any axis taking another's value. The texture coordinates never change.
TEST(RoomGeometry, EachHalfExtentMovesOnlyItsOwnAxis) {
    // The first three rows give each axis a different one of the values 3, 5 and 7; the last one
    // mixes very large and very small extents.
    const float extents[][3] = {{3, 5, 7}, {7, 3, 5}, {5, 7, 3}, {1, 1000, 0.5f}};
    for (const auto& e : extents) {
        SCOPED_TRACE(testing::Message() << e[0] << " " << e[1] << " " << e[2]);
        const RoomVertices room = MakeRoomVertices(e[0], e[1], e[2]);
        for (int i = 0; i < ROOM_VERTEX_COUNT; ++i) {
            SCOPED_TRACE(i);
            const Row& row = DEFAULT_ROOM[i];
            const float defaults[3] = {ROOM_HALF_WIDTH, ROOM_HALF_HEIGHT, ROOM_HALF_DEPTH};
            for (int k = 0; k < 3; ++k) {
                // A default coordinate divided by its half extent is exactly 1 or -1, so
                // multiplying by the new extent is exact: -64 / 64 * 5 = -5.
                EXPECT_EQ(room[i].pos[k], row.pos[k] / defaults[k] * e[k]) << "axis " << k;
                EXPECT_EQ(room[i].normal[k], row.normal[k]);
            }
            EXPECT_EQ(room[i].texCoord[0], row.texCoord[0]);
            EXPECT_EQ(room[i].texCoord[1], row.texCoord[1]);
        }
    }
}

TEST(RoomGeometry, DeclarationDescribesTheVertex) {
    // The offsets follow from the sizes: three floats end at 12, two more at 20 and the last three
    // at 32. The row with stream 0xFF marks the end of the declaration.
    const D3DVERTEXELEMENT9 expected[4] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    // Compared member by member, so a failure names the member as well as the element.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_roomVertexElements[i].Stream, expected[i].Stream);
        EXPECT_EQ(g_roomVertexElements[i].Offset, expected[i].Offset);
        EXPECT_EQ(g_roomVertexElements[i].Type, expected[i].Type);
        EXPECT_EQ(g_roomVertexElements[i].Method, expected[i].Method);
        EXPECT_EQ(g_roomVertexElements[i].Usage, expected[i].Usage);
        EXPECT_EQ(g_roomVertexElements[i].UsageIndex, expected[i].UsageIndex);
    }
}

// The ranges join without a gap: 8 wall triangles use 24 vertices, the ceiling takes 24 to 29 and
// the floor 30 to 35, the last of the 36.
TEST(RoomGeometry, RangesCoverWallsCeilingAndFloor) {
    EXPECT_EQ(ROOM_WALLS_START_VERTEX, 0u);
    EXPECT_EQ(ROOM_WALLS_TRIANGLES, 8u);
    EXPECT_EQ(ROOM_CEILING_START_VERTEX, 24u);
    EXPECT_EQ(ROOM_CEILING_TRIANGLES, 2u);
    EXPECT_EQ(ROOM_FLOOR_START_VERTEX, 30u);
    EXPECT_EQ(ROOM_FLOOR_TRIANGLES, 2u);
    // The ceiling range is the face on y = +H facing down, the floor the one on y = -H facing up.
    for (UINT i = 0; i < 3 * ROOM_CEILING_TRIANGLES; ++i) {
        // Ceiling and floor share one loop, which works because both have two triangles.
        EXPECT_EQ(g_roomVertices[ROOM_CEILING_START_VERTEX + i].normal[1], -1.0f);
        EXPECT_EQ(g_roomVertices[ROOM_FLOOR_START_VERTEX + i].normal[1], 1.0f);
    }
    // Walls stand upright, so their normals have no vertical part; a ceiling or floor vertex in
    // this range would show 1 or -1.
    for (UINT i = 0; i < 3 * ROOM_WALLS_TRIANGLES; ++i) {
        EXPECT_EQ(g_roomVertices[ROOM_WALLS_START_VERTEX + i].normal[1], 0.0f);
    }
}

}  // namespace
