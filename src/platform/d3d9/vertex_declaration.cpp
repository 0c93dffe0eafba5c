/*
 * Turns a D3D vertex element list into the attribute layout that vertex arrays are built from.
 * Create validates and copies the list up to its end marker, and the constructor derives from the
 * copy the streams read, the bytes needed per stream and the fixed-function inputs. The layout's
 * serial comes from the same device counter as those of vertex buffers, so one number never means
 * both.
 */
#include "vertex_declaration.h"

#include "device.h"
#include "log.h"

#include <d3d9_gl_interop.h>

#include <algorithm>

namespace vellmora::d3d9 {

namespace {

// Shifts the first flag of a kind by the index, so colour 1 is kFixedFunctionDiffuse << 1. Usages
// or indices outside the ranges add no flag.
unsigned FixedFunctionInputOf(BYTE usage, BYTE usageIndex)
{
    switch (usage) {
    case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? kFixedFunctionDiffuse << usageIndex : 0u;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? kFixedFunctionTexCoord0 << usageIndex : 0u;
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? kFixedFunctionPreTransformed : 0u;
    default: return 0u;
    }
}

constexpr WORD kEndStream = 0xFF;

}  // namespace

HRESULT VertexDeclaration::Create(Device* device, const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    if (out == nullptr) {
        return Refuse("IDirect3DDevice9::CreateVertexDeclaration", "no place for the declaration");
    }
    *out = nullptr;
    if (elements == nullptr) {
        return Refuse("IDirect3DDevice9::CreateVertexDeclaration", "no elements");
    }
    std::vector<D3DVERTEXELEMENT9> copied;
    std::vector<VertexAttribute> attributes;
    for (UINT i = 0;; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        // The end marker is tested first, since its stream number would fail the checks below.
        if (e.Stream == kEndStream) {
            copied.push_back(e);
            break;
        }
        // The index bound stops the walk through an array that has no end marker.
        if (i + 1 >= MAXD3DDECLLENGTH || e.Stream >= kMaxStreams || e.Method != D3DDECLMETHOD_DEFAULT) {
            return Refuse("IDirect3DDevice9::CreateVertexDeclaration",
                          "no end marker, no such stream or an unsupported method");
        }
        const auto format = VertexAttributeFormatOf(e.Type);
        if (!format) {
            return Refuse("IDirect3DDevice9::CreateVertexDeclaration", "an unsupported element type");
        }
        const int location = AttributeLocation(e.Usage, e.UsageIndex);
        const auto sameLocation = [&](const VertexAttribute& a) {
            return location >= 0 && a.location == static_cast<GLuint>(location);
        };
        const auto sameUsage = [&](const D3DVERTEXELEMENT9& c) {
            return c.Usage == e.Usage && c.UsageIndex == e.UsageIndex;
        };
        // Both tests are needed: the first catches different usages that share a location, the
        // second catches repeats among elements that have none.
        const bool duplicate = std::any_of(attributes.begin(), attributes.end(), sameLocation) ||
                               std::any_of(copied.begin(), copied.end(), sameUsage);
        if (duplicate) {
            return Refuse("IDirect3DDevice9::CreateVertexDeclaration", "two elements with the same usage and index");
        }
        copied.push_back(e);
        // An element without a location stays in the copied list but gets no attribute.
        if (location >= 0) {
            attributes.push_back(VertexAttribute{e.Stream, e.Offset, static_cast<GLuint>(location), *format});
        }
    }
    *out = new VertexDeclaration(device, std::move(copied), std::move(attributes));
    return D3D_OK;
}

VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements,
                                     std::vector<VertexAttribute> attributes)
    : device_(ComPtr<Device>::Share(device)),
      elements_(std::move(elements)),
      layout_{device->NextSerial(), 0, std::move(attributes)}
{
    // Every element counts, also one without a fixed location: a program may read it elsewhere.
    for (std::size_t i = 0; i + 1 < elements_.size(); ++i) {
        const D3DVERTEXELEMENT9& e = elements_[i];
        fixedFunctionInputs_ |= FixedFunctionInputOf(e.Usage, e.UsageIndex);
        // Streams 0 and 2 give the mask 0b101, the form VertexArrayCache walks.
        layout_.streamMask |= 1u << e.Stream;
        // Keeps the furthest end of any element in the stream: 12 bytes at offset 0 and 4 at
        // offset 12 give 16. Create has refused types without a format, so the lookup has a value
        // here.
        extents_[e.Stream] =
            std::max(extents_[e.Stream], static_cast<UINT>(e.Offset + VertexAttributeFormatOf(e.Type)->bytes));
    }
}

VertexDeclaration::~VertexDeclaration()
{
    // Runs while device_ still holds its reference, so the device is there to be told.
    device_->Forget(this);
}

// The count includes the end marker. A caller can pass null elements to learn the size, then call
// again with an array that large.
HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    if (count == nullptr) {
        return Refuse("IDirect3DVertexDeclaration9::GetDeclaration", "no place for the count");
    }
    *count = static_cast<UINT>(elements_.size());
    if (elements != nullptr) {
        std::copy(elements_.begin(), elements_.end(), elements);
    }
    return D3D_OK;
}

}  // namespace vellmora::d3d9
