// IDirect3DVertexDeclaration9: the elements and, per element, the GL attribute it feeds.
#pragma once

#include "vertex_layout.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>

#include <array>

#include <cstdint>
#include <vector>

namespace vellmora::d3d9 {

class Device;

class VertexDeclaration final : public ComObject<IDirect3DVertexDeclaration9> {
public:
    static HRESULT Create(Device* device, const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    std::uint64_t serial() const { return layout_.serial; }
    // Its elements at the device's fixed locations (AttributeLocation); those without one feed nothing.
    const VertexLayout& layout() const { return layout_; }
    // Bit n set when stream n holds an element.
    std::uint32_t streamMask() const { return layout_.streamMask; }
    // The elements, terminator included.
    const std::vector<D3DVERTEXELEMENT9>& elements() const { return elements_; }
    // What the fixed-function vertex stage finds here, as FixedFunctionInput bits.
    unsigned fixedFunctionInputs() const { return fixedFunctionInputs_; }
    // Bytes of a vertex of the stream that its elements read.
    UINT extent(std::size_t stream) const { return extents_[stream]; }

private:
    VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, std::vector<VertexAttribute> attributes);
    ~VertexDeclaration() override;

    ComPtr<Device> device_;
    std::vector<D3DVERTEXELEMENT9> elements_;  // terminator included
    VertexLayout layout_;
    unsigned fixedFunctionInputs_ = 0;
    std::array<UINT, kMaxStreams> extents_{};
};

}  // namespace vellmora::d3d9
