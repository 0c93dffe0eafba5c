// Device creation: the Direct3D object, a windowed device for the main window with the best
// multisampling mode both surfaces support, and the device's capabilities.
#pragma once

#include <d3d9.h>

// Waits for the vertical blank when vertical sync is on, presents at once otherwise.
UINT PresentationInterval();
// True when g_pDirect3D and g_pDevice exist. Called once, by Init.
bool InitD3D();
// The part of InitD3D after the Direct3D object exists: presentation parameters, the device
// and its capabilities. Releases g_pDirect3D on failure. The headless test start-up calls it
// with a headless Direct3D object, so tests and benchmarks get the demo's device.
bool InitDevice();
// Picks the largest sample count whose quality-level counts agree for both formats, at its
// highest quality; multisampling off when none does. Also sets g_msaaSamples.
void ChooseBestMSAAMode(D3DFORMAT backBufferFormat, D3DFORMAT depthStencilFormat, BOOL windowed,
                        D3DMULTISAMPLE_TYPE& type, DWORD& quality);
