/*
 * Creates the device objects that drawing needs and leaves them in global pointers, most of them
 * declared in content_objects.h. InitApp drives the whole sequence and expects g_pDevice and
 * g_caps to be filled in already. Its helpers report failure in two ways: some return false, which
 * InitApp turns into an exception with a fixed message, and others throw themselves. Around each
 * content file g_contentPathTried is set before the load and cleared only after success, so after
 * an exception it still names the file at fault.
 */
#include "render/content_loading.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <windows.h>

#include "device/device_globals.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"
#include "scene/light_animation.h"
#include "scene/room_geometry.h"
#include "scene/scene_state.h"

ID3DXEffect* g_pAmbientEffect = nullptr;
ID3DXEffect* g_pBlinnPhongEffectSM20 = nullptr;
ID3DXEffect* g_pBlinnPhongEffectSM30 = nullptr;
ID3DXEffect* g_pBlinnPhongEffect = nullptr;

IDirect3DTexture9* g_pNullTexture = nullptr;
IDirect3DTexture9* g_pBrickTexture = nullptr;
IDirect3DTexture9* g_pWoodTexture = nullptr;
IDirect3DTexture9* g_pStoneTexture = nullptr;
IDirect3DVertexDeclaration9* g_pRoomVertexDecl = nullptr;
IDirect3DVertexBuffer9* g_pRoomVertexBuffer = nullptr;
ID3DXMesh* g_pLightMesh = nullptr;
// Holds the caller's pointer, not a copy of the text, so paths must outlive the load; InitApp
// passes literals.
const char* g_contentPathTried = nullptr;

namespace {

constexpr UINT NULL_TEXTURE_SIZE = 2;
// Bytes in one row without padding: 2 texels of 4 bytes each, so 8.
constexpr INT NULL_TEXTURE_TIGHT_PITCH = NULL_TEXTURE_SIZE * sizeof(DWORD);
constexpr UINT LIGHT_MESH_SLICES = 32;
constexpr UINT LIGHT_MESH_STACKS = 32;

void LoadColorMap(const char* path, IDirect3DTexture9*& texture, const char* failureMessage) {
    g_contentPathTried = path;
    if (FAILED(D3DXCreateTextureFromFileA(g_pDevice, path, &texture))) {
        throw std::runtime_error(failureMessage);
    }
    g_contentPathTried = nullptr;
}

// Releases and nulls together, so that a half-made texture never stays visible through the global.
void DiscardNullTexture() {
    g_pNullTexture->Release();
    g_pNullTexture = nullptr;
}

}  // namespace

// The result and the message buffer are tested separately, because a failure can come without text
// and a success can come with warnings. Failure with text throws that text; failure without it is
// recognised by effect still being null, so effect has to be null on entry.
bool LoadShader(ID3DXEffect*& effect, const char* path) {
    g_contentPathTried = path;
    ID3DXBuffer* compilationErrors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(g_pDevice, path, nullptr, nullptr,
                                                 D3DXSHADER_NO_PRESHADER | D3DXFX_NOT_CLONEABLE, nullptr, &effect,
                                                 &compilationErrors);
    if (FAILED(hr) && compilationErrors != nullptr) {
        const auto* messages = static_cast<const char*>(compilationErrors->GetBufferPointer());
        // The text is copied before Release frees the buffer that holds it, and strnlen keeps the
        // copy within the buffer even without a terminator.
        const std::string text(messages, strnlen(messages, compilationErrors->GetBufferSize()));
        compilationErrors->Release();
        throw std::runtime_error(text);
    }
    if (compilationErrors != nullptr) {
        // Warnings only.
        compilationErrors->Release();
    }
    if (effect == nullptr) {
        return false;
    }
    g_contentPathTried = nullptr;
    return true;
}

bool CreateNullTexture() {
    if (FAILED(D3DXCreateTexture(g_pDevice, NULL_TEXTURE_SIZE, NULL_TEXTURE_SIZE, 0, 0, D3DFMT_X8R8G8B8,
                                 D3DPOOL_MANAGED, &g_pNullTexture))) {
        return false;
    }

    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, which each path below has to release.
    if (FAILED(g_pNullTexture->GetSurfaceLevel(0, &surface))) {
        DiscardNullTexture();
        return false;
    }

    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, 0))) {
        surface->Release();
        DiscardNullTexture();
        return false;
    }

    auto* bits = static_cast<unsigned char*>(locked.pBits);
    // With a pitch of 8 the four texels lie back to back and one loop covers them. With a pitch of
    // 16, say, the rows start at bytes 0 and 16 and are filled one at a time.
    if (locked.Pitch == NULL_TEXTURE_TIGHT_PITCH) {
        auto* texels = static_cast<DWORD*>(locked.pBits);
        for (UINT i = 0; i < NULL_TEXTURE_SIZE * NULL_TEXTURE_SIZE; ++i) {
            texels[i] = 0xFFFFFFFF;
        }
    } else {
        // Padded rows: whiten every byte of the pitch, the padding included.
        for (UINT row = 0; row < NULL_TEXTURE_SIZE; ++row) {
            std::memset(bits + row * static_cast<std::size_t>(locked.Pitch), 0xFF,
                        static_cast<std::size_t>(locked.Pitch));
        }
    }

    surface->UnlockRect();
    surface->Release();
    return true;
}

void InitRoom() {
    if (FAILED(g_pDevice->CreateVertexDeclaration(g_roomVertexElements, &g_pRoomVertexDecl))) {
        throw std::runtime_error("Failed to create vertex declaration for room.");
    }
    // The third argument, the FVF code, is 0 because the vertex declaration describes the layout.
    // sizeof gives the byte count only while g_roomVertices is a fixed-size array; a std::vector
    // would break this and the copy below.
    if (FAILED(g_pDevice->CreateVertexBuffer(sizeof(g_roomVertices), 0, 0, D3DPOOL_MANAGED, &g_pRoomVertexBuffer,
                                             nullptr))) {
        throw std::runtime_error("Failed to create vertex buffer for room.");
    }
    void* data = nullptr;
    if (FAILED(g_pRoomVertexBuffer->Lock(0, 0, &data, 0))) {
        throw std::runtime_error("Failed to lock room vertex buffer.");
    }
    std::memcpy(data, g_roomVertices.data(), sizeof(g_roomVertices));
    g_pRoomVertexBuffer->Unlock();
}

void InitApp() {
    g_contentPathTried = nullptr;
    // Both versions must reach 3.0. Vertex 3.0 with pixel 2.0 fails this test, passes the 2.0
    // minimum and ends in the last branch.
    if (g_caps.VertexShaderVersion >= D3DVS_VERSION(3, 0) && g_caps.PixelShaderVersion >= D3DPS_VERSION(3, 0)) {
        g_supportsShaderModel30 = true;
    } else if (g_caps.VertexShaderVersion < D3DVS_VERSION(2, 0) || g_caps.PixelShaderVersion < D3DPS_VERSION(2, 0)) {
        throw std::runtime_error("Shader model 2.0 or higher is required.");
    } else {
        g_supportsShaderModel30 = false;
    }

    if (!InitFont()) {
        throw std::runtime_error("Failed to create font.");
    }

    // Compiler errors leave LoadShader as an exception of their own, so the fixed message covers
    // only a failure without text.
    if (!LoadShader(g_pAmbientEffect, "Content/Shaders/ambient.fx")) {
        throw std::runtime_error("Failed to load shader: ambient.fx.");
    }
    // Loaded on every device, so that S can switch to it.
    if (!LoadShader(g_pBlinnPhongEffectSM20, "Content/Shaders/blinn_phong_sm20.fx")) {
        throw std::runtime_error("Failed to load shader: blinn_phong_sm20.fx.");
    }
    // The effect and the light count are chosen together and must stay paired. Without 3.0 support
    // g_pBlinnPhongEffectSM30 stays null, by which StartLiveContent knows not to watch its file.
    if (g_supportsShaderModel30) {
        if (!LoadShader(g_pBlinnPhongEffectSM30, "Content/Shaders/blinn_phong_sm30.fx")) {
            throw std::runtime_error("Failed to load shader: blinn_phong_sm30.fx.");
        }
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM30;
        g_numLights = SM30_NUM_LIGHTS;
    } else {
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM20;
        g_numLights = SM20_NUM_LIGHTS;
    }

    if (!CreateNullTexture()) {
        throw std::runtime_error("Failed to create null texture.");
    }

    LoadColorMap("Content/Textures/brick_color_map.jpg", g_pBrickTexture, "Failed to load texture: brick_color_map.jpg.");
    LoadColorMap("Content/Textures/wood_color_map.jpg", g_pWoodTexture, "Failed to load texture: wood_color_map.jpg.");
    LoadColorMap("Content/Textures/stone_color_map.jpg", g_pStoneTexture, "Failed to load texture: stone_color_map.jpg.");

    InitRoom();

    if (FAILED(D3DXCreateSphere(g_pDevice, LIGHT_MESH_RADIUS, LIGHT_MESH_SLICES, LIGHT_MESH_STACKS, &g_pLightMesh,
                                nullptr))) {
        throw std::runtime_error("Failed to create the point light mesh.");
    }

    SeedRandomGenerator(GetTickCount());
    // Depends on g_numLights, so it has to come after the effect has been chosen.
    for (int i = 0; i < g_numLights; ++i) {
        InitLightVelocity(g_lights[i]);
    }
}
