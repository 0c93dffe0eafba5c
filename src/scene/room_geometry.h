// The room as one triangle list of 36 vertices, generated from the half extents: six faces
// seen from inside, two clockwise triangles each, every normal pointing into the room.
#pragma once

#include <array>
#include <cstddef>

#include <d3d9types.h>

#include "scene/scene_state.h"

struct Vertex {
    float pos[3];
    float texCoord[2];
    float normal[3];
};
static_assert(sizeof(Vertex) == 32);
static_assert(offsetof(Vertex, pos) == 0 && offsetof(Vertex, texCoord) == 12 && offsetof(Vertex, normal) == 20);

constexpr int ROOM_VERTEX_COUNT = 36;
using RoomVertices = std::array<Vertex, ROOM_VERTEX_COUNT>;

// The declaration of Vertex, terminator included.
inline constexpr D3DVERTEXELEMENT9 g_roomVertexElements[4] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    D3DDECL_END(),
};

// Draw ranges of the triangle list (D3DPT_TRIANGLELIST).
constexpr UINT ROOM_WALLS_START_VERTEX = 0;
constexpr UINT ROOM_WALLS_TRIANGLES = 8;
constexpr UINT ROOM_CEILING_START_VERTEX = 24;
constexpr UINT ROOM_CEILING_TRIANGLES = 2;
constexpr UINT ROOM_FLOOR_START_VERTEX = 30;
constexpr UINT ROOM_FLOOR_TRIANGLES = 2;

namespace room_detail {

// A corner as the signs of its x, y and z; the magnitudes are always the half extents.
struct Corner {
    signed char x, y, z;
};

struct Face {
    Corner a, b, c, d;
    float normal[3];
    float u, v;
};

// Walls z-, z+, x-, x+, then ceiling and floor. On a wall, a and b are the top corners and a
// is top left as seen from inside, so the map is upright and unmirrored.
inline constexpr Face FACES[6] = {
    {{+1, +1, -1}, {-1, +1, -1}, {-1, -1, -1}, {+1, -1, -1}, {0, 0, 1}, 4, 2},
    {{-1, +1, +1}, {+1, +1, +1}, {+1, -1, +1}, {-1, -1, +1}, {0, 0, -1}, 4, 2},
    {{-1, +1, -1}, {-1, +1, +1}, {-1, -1, +1}, {-1, -1, -1}, {1, 0, 0}, 4, 2},
    {{+1, +1, +1}, {+1, +1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, 0, 0}, 4, 2},
    {{-1, +1, -1}, {+1, +1, -1}, {+1, +1, +1}, {-1, +1, +1}, {0, -1, 0}, 4, 4},
    {{-1, -1, +1}, {+1, -1, +1}, {+1, -1, -1}, {-1, -1, -1}, {0, 1, 0}, 4, 4},
};

constexpr float Signed(signed char sign, float halfExtent) { return sign > 0 ? halfExtent : -halfExtent; }

}  // namespace room_detail

constexpr RoomVertices MakeRoomVertices(float halfWidth, float halfHeight, float halfDepth) {
    using namespace room_detail;
    RoomVertices vertices{};
    std::size_t next = 0;
    for (const Face& face : FACES) {
        // Triangles a-b-c and c-d-a.
        const Corner corners[6] = {face.a, face.b, face.c, face.c, face.d, face.a};
        const float texCoords[6][2] = {{0, 0}, {face.u, 0}, {face.u, face.v}, {face.u, face.v}, {0, face.v}, {0, 0}};
        for (int i = 0; i < 6; ++i) {
            Vertex& vertex = vertices[next++];
            vertex.pos[0] = Signed(corners[i].x, halfWidth);
            vertex.pos[1] = Signed(corners[i].y, halfHeight);
            vertex.pos[2] = Signed(corners[i].z, halfDepth);
            vertex.texCoord[0] = texCoords[i][0];
            vertex.texCoord[1] = texCoords[i][1];
            for (int axis = 0; axis < 3; ++axis) {
                vertex.normal[axis] = face.normal[axis];
            }
        }
    }
    return vertices;
}

// Complete at compile time, so before any code runs; 1152 bytes copied into the vertex buffer.
inline constexpr RoomVertices g_roomVertices = MakeRoomVertices(ROOM_HALF_WIDTH, ROOM_HALF_HEIGHT, ROOM_HALF_DEPTH);
static_assert(sizeof(g_roomVertices) == 1152);
