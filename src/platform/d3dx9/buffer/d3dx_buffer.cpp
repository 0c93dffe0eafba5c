#include "d3dx_buffer.h"

#include <cstring>
#include <new>

namespace vellmora::d3dx {

ID3DXBuffer* CreateTextBuffer(std::string_view text) {
    ID3DXBuffer* buffer = nullptr;
    if (D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &buffer) != D3D_OK) return nullptr;
    if (!text.empty()) std::memcpy(buffer->GetBufferPointer(), text.data(), text.size());
    return buffer;
}

}  // namespace vellmora::d3dx

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    try {
        *buffer = new vellmora::d3dx::Buffer(numBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
