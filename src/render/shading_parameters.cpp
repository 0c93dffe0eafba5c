/*
 * Feeds the selected lighting effect with the frame's values. UpdateEffect refreshes the camera
 * first, because the shading step reads the view-projection matrix and eye position from globals.
 * Values are set by parameter name on whichever effect g_pBlinnPhongEffect points to, so a swapped
 * effect needs no handles renewed.
 */
#include "render/shading_parameters.h"

#include "camera/orbit_camera.h"
#include "render/content_objects.h"
#include "scene/scene_state.h"

namespace {

// The room's vertices are in world space, so the world matrix and its inverse transpose are
// both the identity.
const D3DXMATRIX WORLD_MATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, 1.0f);

}  // namespace

void UpdateShadingParameters() {
    ID3DXEffect* const effect = g_pBlinnPhongEffect;
    if (effect == nullptr) {
        return;
    }

    effect->SetMatrix("worldMatrix", &WORLD_MATRIX);
    effect->SetMatrix("worldInverseTransposeMatrix", &WORLD_MATRIX);
    // With an identity world matrix, the combined matrix is just the view-projection matrix.
    effect->SetMatrix("worldViewProjectionMatrix", &g_viewProjMatrix);
    effect->SetValue("cameraPos", &g_cameraPos, sizeof(float) * 3);
    effect->SetValue("globalAmbient", g_globalAmbient, sizeof(g_globalAmbient));
    // Only the 3.0 effect is told how many lights to use.
    if (effect == g_pBlinnPhongEffectSM30) {
        effect->SetValue("numLights", &g_numLights, sizeof(g_numLights));
    }

    // Bounded twice: g_numLights limits the work, MAX_LIGHTS the index into g_lights. With no
    // active lights nothing is set.
    for (int i = 0; i < g_numLights && i < MAX_LIGHTS; ++i) {
        const PointLight& light = g_lights[i];
        // Member handles are looked up relative to this array element, so "pos" means the position
        // of light i.
        const D3DXHANDLE element = effect->GetParameterElement("lights", static_cast<UINT>(i));
        const D3DXHANDLE pos = effect->GetParameterByName(element, "pos");
        const D3DXHANDLE ambient = effect->GetParameterByName(element, "ambient");
        const D3DXHANDLE diffuse = effect->GetParameterByName(element, "diffuse");
        const D3DXHANDLE specular = effect->GetParameterByName(element, "specular");
        const D3DXHANDLE radius = effect->GetParameterByName(element, "radius");

        effect->SetValue(pos, &light.pos, sizeof(float) * 3);
        effect->SetValue(ambient, light.ambient, sizeof(light.ambient));
        effect->SetValue(diffuse, light.diffuse, sizeof(light.diffuse));
        effect->SetValue(specular, light.specular, sizeof(light.specular));
        effect->SetFloat(radius, light.radius);
    }
}

void UpdateEffect() {
    UpdateCamera();
    UpdateShadingParameters();
}
