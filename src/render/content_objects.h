// The content objects created at start-up and the effect selection, shared by content loading,
// the shading parameters, frame rendering, keyboard commands and teardown.
#pragma once

#include <d3dx9.h>

extern ID3DXEffect* g_pAmbientEffect;
extern ID3DXEffect* g_pBlinnPhongEffectSM20;
extern ID3DXEffect* g_pBlinnPhongEffectSM30;
// Not an owner: the selected one of the two Blinn-Phong effects.
extern ID3DXEffect* g_pBlinnPhongEffect;

extern IDirect3DTexture9* g_pNullTexture;
extern IDirect3DTexture9* g_pBrickTexture;
extern IDirect3DTexture9* g_pWoodTexture;
extern IDirect3DTexture9* g_pStoneTexture;
extern IDirect3DVertexDeclaration9* g_pRoomVertexDecl;
extern IDirect3DVertexBuffer9* g_pRoomVertexBuffer;
extern ID3DXMesh* g_pLightMesh;
