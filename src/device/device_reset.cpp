/*
 * Takes the device through a reset and tears everything down at exit. Direct3D 9 refuses a Reset
 * while default-pool resources remain, so the effects and the font give theirs up first and
 * recreate them afterwards.
 */
#include "device/device_reset.h"

#include "device/device_globals.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"

namespace {

// Takes the pointer by reference so that the global itself becomes null, which makes a repeated
// release harmless.
template <class Object>
void ReleaseObject(Object*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

bool ResetDevice() {
    if (FAILED(g_pBlinnPhongEffectSM20->OnLostDevice())) {
        return false;
    }
    // The shader model 3.0 effect is optional, so a null pointer is skipped here and when
    // restoring.
    if (g_pBlinnPhongEffectSM30 != nullptr && FAILED(g_pBlinnPhongEffectSM30->OnLostDevice())) {
        return false;
    }
    if (FAILED(g_pAmbientEffect->OnLostDevice())) {
        return false;
    }
    if (FAILED(g_pFont->OnLostDevice())) {
        return false;
    }
    if (FAILED(g_pDevice->Reset(&g_params))) {
        return false;
    }
    if (FAILED(g_pFont->OnResetDevice())) {
        return false;
    }
    if (FAILED(g_pAmbientEffect->OnResetDevice())) {
        return false;
    }
    if (FAILED(g_pBlinnPhongEffectSM20->OnResetDevice())) {
        return false;
    }
    if (g_pBlinnPhongEffectSM30 != nullptr && FAILED(g_pBlinnPhongEffectSM30->OnResetDevice())) {
        return false;
    }
    return true;
}

void CleanupApp() {
    ReleaseObject(g_pAmbientEffect);
    ReleaseObject(g_pBlinnPhongEffectSM20);
    ReleaseObject(g_pBlinnPhongEffectSM30);
    ReleaseObject(g_pBrickTexture);
    ReleaseObject(g_pWoodTexture);
    ReleaseObject(g_pStoneTexture);
    ReleaseObject(g_pRoomVertexBuffer);
    ReleaseObject(g_pRoomVertexDecl);
    ReleaseObject(g_pLightMesh);
}

void Cleanup() {
    CleanupApp();
    ReleaseObject(g_pNullTexture);
    ReleaseObject(g_pFont);
    // Resources hold references to their device, so it is released after them.
    ReleaseObject(g_pDevice);
    ReleaseObject(g_pDirect3D);
}
