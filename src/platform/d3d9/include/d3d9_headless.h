// Headless devices for tests and benchmarks, and reading back what a device drew.
#pragma once

#include <d3d9.h>

#include <vector>

namespace vellmora::d3d9 {

// An IDirect3D9 over EGL surfaceless rendering: CreateDevice accepts a null focus window and a
// back buffer of 0 x 0 takes width x height. Null when EGL cannot be initialised.
IDirect3D9* CreateHeadlessDirect3D9(UINT width, UINT height);

// Resolves the back buffer and returns its pixels as 0xAARRGGBB, rows top to bottom as seen on
// screen. Works for windowed and headless devices.
HRESULT ReadBackBuffer(IDirect3DDevice9* device, std::vector<DWORD>& argb, UINT& width, UINT& height);

}  // namespace vellmora::d3d9
