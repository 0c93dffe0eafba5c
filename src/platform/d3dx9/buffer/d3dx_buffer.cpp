/*
 * Makes a Buffer inside Guarded, with the caller's pointer nulled first so that a throwing
 * allocation leaves it null.
 */
#include "d3dx_buffer.h"

#include <api_guard.h>

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer) {
    if (!buffer) return vellmora::Refuse("D3DXCreateBuffer", "no place for the buffer");
    *buffer = nullptr;
    return vellmora::Guarded("D3DXCreateBuffer", [&] {
        *buffer = new vellmora::d3dx::Buffer(numBytes);
        return D3D_OK;
    });
}
