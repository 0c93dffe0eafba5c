// IDirect3DVertexDeclaration9: the elements and, per element, the GL attribute it feeds.
#pragma once

#include "d3d9_util.h"
#include "gl_state_cache.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>

#include <array>

#include <cstdint>
#include <vector>

namespace vellmora::d3d9 {

class Device;

struct VertexAttribute {
    WORD stream;
    WORD offset;
    GLuint location;
    VertexAttributeFormat format;
};

class VertexDeclaration final : public ComObject<IDirect3DVertexDeclaration9> {
public:
    static HRESULT Create(Device* device, const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    std::uint64_t serial() const { return serial_; }
    const std::vector<VertexAttribute>& attributes() const { return attributes_; }
    // Bit n set when stream n feeds an attribute.
    std::uint32_t streamMask() const { return streamMask_; }
    // What the fixed-function vertex stage finds here, as FixedFunctionInput bits.
    unsigned fixedFunctionInputs() const { return fixedFunctionInputs_; }
    // Bytes of a vertex of the stream that its elements read.
    UINT extent(std::size_t stream) const { return extents_[stream]; }

private:
    VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, std::vector<VertexAttribute> attributes);
    ~VertexDeclaration() override;

    ComPtr<Device> device_;
    std::uint64_t serial_;
    std::vector<D3DVERTEXELEMENT9> elements_;  // terminator included
    std::vector<VertexAttribute> attributes_;
    std::uint32_t streamMask_ = 0;
    unsigned fixedFunctionInputs_ = 0;
    std::array<UINT, kMaxStreams> extents_{};
};

}  // namespace vellmora::d3d9
