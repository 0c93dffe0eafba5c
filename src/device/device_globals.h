// The Direct3D object, the device and what device creation learned about it.
#pragma once

#include <d3d9.h>

extern IDirect3D9* g_pDirect3D;
extern IDirect3DDevice9* g_pDevice;
extern D3DPRESENT_PARAMETERS g_params;
extern D3DCAPS9 g_caps;
extern DWORD g_msaaSamples;
extern DWORD g_maxAnisotropy;
