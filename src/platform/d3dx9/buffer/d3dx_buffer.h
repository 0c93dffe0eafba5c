// ID3DXBuffer: a block of bytes owned by the buffer, zero-initialised.
#pragma once

#include <com_object.h>
#include <d3dx9.h>

#include <cstddef>
#include <vector>

namespace vellmora::d3dx {

class Buffer final : public ComObject<ID3DXBuffer> {
public:
    explicit Buffer(DWORD bytes) : bytes_(bytes) {}

    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<std::byte> bytes_;
};

}  // namespace vellmora::d3dx
