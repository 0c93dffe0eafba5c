/*
 * Draws one frame from the loaded content and presents it. RenderFrame opens the scene and draws
 * the room, then the light spheres, then the text over both. RenderRoom and RenderLight put their
 * parameters into an effect first and then draw through DrawPasses, which runs the effect's
 * passes. RenderRoom sets only the technique, material and colour map; everything else it uses
 * must already be in the effect.
 */
#include "render/frame_rendering.h"

#include <d3dx9.h>

#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"
#include "render/live_content.h"
#include "render/screenshot.h"
#include "scene/room_geometry.h"
#include "scene/scene_state.h"

namespace {

constexpr D3DCOLOR CLEAR_COLOR = 0x00000000;

// Begin, then each pass around one draw; a failed Begin skips the whole object, a failed
// BeginPass only that pass.
template <class Draw>
void DrawPasses(ID3DXEffect* effect, Draw draw) {
    UINT passes = 0;
    // Parameters must be set before this call, since no CommitChanges follows inside a pass. Flags
    // of 0 make the effect save the device state here and restore it in End.
    if (FAILED(effect->Begin(&passes, 0))) {
        return;
    }
    for (UINT pass = 0; pass < passes; ++pass) {
        if (SUCCEEDED(effect->BeginPass(pass))) {
            draw();
            effect->EndPass();
        }
    }
    effect->End();
}

void SetMaterial(ID3DXEffect* effect, const Material& material) {
    effect->SetValue("material.ambient", material.ambient, sizeof(material.ambient));
    effect->SetValue("material.diffuse", material.diffuse, sizeof(material.diffuse));
    effect->SetValue("material.emissive", material.emissive, sizeof(material.emissive));
    effect->SetValue("material.specular", material.specular, sizeof(material.specular));
    effect->SetFloat("material.shininess", material.shininess);
}

void DrawRoomRange(ID3DXEffect* effect, UINT startVertex, UINT triangles) {
    DrawPasses(effect, [=] { g_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, startVertex, triangles); });
}

const char* RoomTechniqueName() {
    // The multi-pass switch counts only for the 2.0 effect. The comparison survives a live reload
    // because PutEffectInPlace moves both pointers to the new effect.
    if (g_pBlinnPhongEffect == g_pBlinnPhongEffectSM30) {
        return "PerPixelPointLighting";
    }
    return g_enableMultiPassLighting ? "PerPixelPointLightingMultiPass" : "PerPixelPointLightingSinglePass";
}

}  // namespace

void RenderRoom() {
    ID3DXEffect* const effect = g_pBlinnPhongEffect;
    // Looked up every frame: S and M change the technique from one frame to the next.
    const D3DXHANDLE technique = effect->GetTechniqueByName(RoomTechniqueName());
    if (FAILED(effect->SetTechnique(technique))) {
        return;
    }

    g_pDevice->SetVertexDeclaration(g_pRoomVertexDecl);
    g_pDevice->SetStreamSource(0, g_pRoomVertexBuffer, 0, sizeof(Vertex));

    const bool colorMaps = !g_disableColorMapTextures;
    // Set once, the white texture serves all three ranges, as the later SetTexture calls are
    // skipped.
    if (!colorMaps) {
        effect->SetTexture("colorMapTexture", g_pNullTexture);
    }

    SetMaterial(effect, g_wallMaterial);
    if (colorMaps) {
        effect->SetTexture("colorMapTexture", g_pBrickTexture);
    }
    DrawRoomRange(effect, ROOM_WALLS_START_VERTEX, ROOM_WALLS_TRIANGLES);

    SetMaterial(effect, g_floorCeilingMaterial);
    if (colorMaps) {
        effect->SetTexture("colorMapTexture", g_pWoodTexture);
    }
    DrawRoomRange(effect, ROOM_CEILING_START_VERTEX, ROOM_CEILING_TRIANGLES);

    // The floor shares the ceiling's material, still set in the effect.
    if (colorMaps) {
        effect->SetTexture("colorMapTexture", g_pStoneTexture);
    }
    DrawRoomRange(effect, ROOM_FLOOR_START_VERTEX, ROOM_FLOOR_TRIANGLES);
}

void RenderLight(int lightIndex) {
    ID3DXEffect* const effect = g_pAmbientEffect;
    const PointLight& light = g_lights[lightIndex];

    if (FAILED(effect->SetTechnique(effect->GetTechniqueByName("AmbientLighting")))) {
        return;
    }

    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, light.pos.x, light.pos.y, light.pos.z);
    D3DXMATRIX worldViewProjection;
    // Translation comes first: D3DX uses row vectors, so the sphere's centre at the origin moves
    // to light.pos before the camera transform applies.
    D3DXMatrixMultiply(&worldViewProjection, &translation, &g_viewProjMatrix);

    effect->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
    effect->SetFloat("ambientIntensity", 1.0f);
    effect->SetValue("ambientColor", light.ambient, sizeof(light.ambient));

    // A mesh from D3DXCreateSphere has a single subset, number 0.
    DrawPasses(effect, [] { g_pLightMesh->DrawSubset(0); });
}

void RenderFrame() {
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOR, 1.0f, 0);
    // Returning here also skips Present, and a requested screenshot stays pending for a later
    // frame.
    if (FAILED(g_pDevice->BeginScene())) {
        return;
    }

    RenderRoom();
    if (g_renderLights) {
        for (int i = 0; i < g_numLights; ++i) {
            RenderLight(i);
        }
    }
    RenderText();
    RenderLiveContentErrors();

    g_pDevice->EndScene();
    // Taken after EndScene, when the picture is complete, and before Present, after which the back
    // buffer's contents need not be preserved.
    if (g_screenshotRequested) {
        SaveScreenshot();
    }
    g_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
}
