// The value setters and getters of Effect: they touch only the CPU shadow, never GL.
#include "effect.h"

#include <layer_log.h>

#include <algorithm>

namespace vellmora::d3dx::effect {
namespace {

// D3DX takes an int on a float3 or float4 as a colour, 0xAARRGGBB, its bytes 0..255 as 0..1 in
// r, g, b and a; a float2 takes no int at all.
bool IsColourVector(const ParameterNode& n) {
    // The class test keeps out a one-row float matrix, whose column count could match as well.
    // SetInt and GetInt share this test, so both treat the same parameters as colours.
    return n.parameterClass == D3DXPC_VECTOR && n.base == BaseType::Float && (n.columns == 3 || n.columns == 4);
}

bool IsFloat2(const ParameterNode& n) {
    return n.parameterClass == D3DXPC_VECTOR && n.base == BaseType::Float && n.columns == 2;
}

// The shift of the byte of each component, r, g, b, a, in 0xAARRGGBB.
constexpr UINT kColourShifts[4] = {16, 8, 0, 24};

// component has to be 0 to 3. For 0x80FF4000, r is 0xFF or 1.0, g is 0x40 or 64/255 (about 0.251),
// b is 0, and a is 0x80 or 128/255 (about 0.502).
float ColourComponent(INT packed, UINT component) {
    return static_cast<float>((static_cast<DWORD>(packed) >> kColourShifts[component]) & 0xFFu) / 255.0f;
}

// Clamps, then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, or 0x80. A NaN fails
// both comparisons and gives 0. Bytes unpacked by ColourComponent come back unchanged.
DWORD ColourByte(float value) {
    return value >= 1.0f ? 0xFFu : value > 0.0f ? static_cast<DWORD>(value * 255.0f + 0.5f) : 0u;
}

// Components beyond count are 0.
INT PackColour(const float* components, UINT count) {
    // count is at most 4, the size of the shift table. The components (1, 0.5, 0) with a count of
    // 3 give 0x00FF8000, the alpha byte staying 0.
    DWORD packed = 0;
    for (UINT c = 0; c < count; ++c) packed |= ColourByte(components[c]) << kColourShifts[c];
    return static_cast<INT>(packed);
}

}  // namespace

// The fast paths: a whole value of the common layouts by a handle or a fixed name, stored by
// inline code; anything else, errors included, goes the general way.
HRESULT Effect::SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) {
    // A negative node means that the quick lookup did not apply, not that the handle is wrong.
    // SetAnyValue looks the handle up again and makes all the checks, so the refusals live there
    // alone.
    const int node = QuickNode(parameter);
    if (node >= 0 && data != nullptr && table_.WriteWhole(node, data, bytes)) return D3D_OK;
    return SetAnyValue(parameter, data, bytes);
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, FLOAT f) {
    const int node = QuickNode(parameter);
    if (node >= 0 && table_.WriteFloatScalar(node, f)) return D3D_OK;
    return SetAnyFloat(parameter, f);
}

// The null test has to precede matrix->m; a null matrix goes on to SetAnyMatrix, which refuses it.
HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    const int node = QuickNode(parameter);
    if (node >= 0 && matrix != nullptr && table_.WriteColumnMatrix4x4(node, matrix->m)) return D3D_OK;
    return SetAnyMatrix(parameter, matrix);
}

// Uses Node, where the typed setters use Leaf, so it also reaches object parameters.
HRESULT Effect::SetAnyValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) {
    const int node = Node(parameter);
    if (node < 0 || data == nullptr) return Refuse("ID3DXEffect::SetValue", "not a parameter, or no data");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass == D3DXPC_OBJECT) {
        if (n.base != BaseType::Texture || bytes < sizeof(IDirect3DBaseTexture9*))
            return Refuse("ID3DXEffect::SetValue", "an object parameter takes a texture pointer");
        // data is the address of a texture pointer, not the texture. Going through SetTexture
        // keeps the reference counts right, which a plain copy into the table would not.
        return SetTexture(parameter, *static_cast<IDirect3DBaseTexture9* const*>(data));
    }
    // As D3DX: too few bytes fail, extra bytes are ignored.
    if (bytes < n.bytes) return Refuse("ID3DXEffect::SetValue", "fewer bytes than the parameter has");
    // Copies the parameter's size, not the caller's: 64 bytes offered to a 16-byte parameter store
    // the first 16.
    table_.Write(node, data, n.bytes);
    return D3D_OK;
}

HRESULT Effect::GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) {
    const int node = Node(parameter);
    if (node < 0 || data == nullptr)
        return Refuse("ID3DXEffect::GetValue", "not a parameter, or no place for the data");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    // Unlike SetValue, this refuses textures too; they are read with GetTexture.
    if (n.parameterClass == D3DXPC_OBJECT || bytes < n.bytes)
        return Refuse("ID3DXEffect::GetValue", "an object parameter, or fewer bytes than it has");
    table_.Read(node, data, n.bytes);
    return D3D_OK;
}

// Shares SetFloat's fast path and its limits, so a refusal is reported under SetFloat's name.
HRESULT Effect::SetBool(D3DXHANDLE parameter, BOOL b) { return SetFloat(parameter, b ? 1.0f : 0.0f); }

// Any non-zero value reads as TRUE, so a stored 5 does too. On failure *b keeps its old value.
HRESULT Effect::GetBool(D3DXHANDLE parameter, BOOL* b) {
    FLOAT f = 0;
    const HRESULT hr =
        b == nullptr ? Refuse("ID3DXEffect::GetBool", "no place for the value") : GetFloat(parameter, &f);
    if (SUCCEEDED(hr)) *b = f != 0.0f ? TRUE : FALSE;
    return hr;
}

// The order of cases matters: float2 and colour vectors are also of base Float and would otherwise
// fall through to the last branch, which sets a single component.
HRESULT Effect::SetInt(D3DXHANDLE parameter, INT n) {
    const int node = Leaf(parameter);
    if (node < 0) return Refuse("ID3DXEffect::SetInt", "not a scalar, vector or matrix parameter");
    const ParameterNode& p = table_.Nodes()[static_cast<std::size_t>(node)];
    if (IsFloat2(p)) return Refuse("ID3DXEffect::SetInt", "a float2 takes no int");
    if (IsColourVector(p)) {
        for (UINT c = 0; c < p.columns; ++c) table_.WriteComponent(node, 0, c, ColourComponent(n, c));
        return D3D_OK;
    }
    if (p.base != BaseType::Float) {
        table_.Write(node, &n, sizeof(n));  // exact for integers beyond float precision
    } else {
        // Float scalars and matrices end here, and a matrix changes only in its first component.
        // The conversion rounds to float precision: 16777217 is stored as 16777216.
        table_.WriteComponent(node, 0, 0, static_cast<float>(n));
    }
    return D3D_OK;
}

HRESULT Effect::GetInt(D3DXHANDLE parameter, INT* n) {
    const int node = Leaf(parameter);
    if (node < 0 || n == nullptr)
        return Refuse("ID3DXEffect::GetInt", "not a scalar, vector or matrix parameter, or no place for the value");
    const ParameterNode& p = table_.Nodes()[static_cast<std::size_t>(node)];
    if (IsFloat2(p)) return Refuse("ID3DXEffect::GetInt", "a float2 gives no int");
    if (IsColourVector(p)) {
        float colour[4] = {};
        // A float3 has no alpha to give back: after SetInt with 0xFFFF0000, GetInt returns
        // 0x00FF0000.
        for (UINT c = 0; c < p.columns; ++c) colour[c] = table_.ReadComponent(node, 0, c);
        *n = PackColour(colour, p.columns);
        return D3D_OK;
    }
    if (p.base != BaseType::Float) {
        // Read as raw bytes, the counterpart of SetInt's write, so large integers do not pass
        // through a float.
        table_.Read(node, n, sizeof(*n));
    } else {
        *n = ToInt(table_.ReadComponent(node, 0, 0));
    }
    return D3D_OK;
}

HRESULT Effect::SetAnyFloat(D3DXHANDLE parameter, FLOAT f) {
    const int node = Leaf(parameter);
    if (node < 0) return Refuse("ID3DXEffect::SetFloat", "not a scalar, vector or matrix parameter");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    // The size decides, not the class: anything that Leaf accepts with one row and one column
    // passes.
    if (n.rows != 1 || n.columns != 1)
        return Refuse("ID3DXEffect::SetFloat", "vectors and matrices take SetVector and SetMatrix");
    table_.WriteComponent(node, 0, 0, f);
    return D3D_OK;
}

// GetBool relies on this too. *f is written only on success.
HRESULT Effect::GetFloat(D3DXHANDLE parameter, FLOAT* f) {
    const int node = Leaf(parameter);
    if (node < 0 || f == nullptr)
        return Refuse("ID3DXEffect::GetFloat", "not a scalar, vector or matrix parameter, or no place for the value");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.rows != 1 || n.columns != 1) return Refuse("ID3DXEffect::GetFloat", "not a scalar");
    *f = table_.ReadComponent(node, 0, 0);
    return D3D_OK;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
    const int node = Leaf(parameter);
    if (node < 0 || vector == nullptr)
        return Refuse("ID3DXEffect::SetVector", "not a scalar, vector or matrix parameter, or no vector");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.rows != 1) return Refuse("ID3DXEffect::SetVector", "not a scalar or vector");
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    // Only a single int takes this way; int vectors are set by component below. The vector (1,
    // 0.5, 0, 1) is stored as 0xFFFF8000.
    if (n.base == BaseType::Int && n.columns == 1) {
        // As D3DX: the vector is a colour, stored packed as SetInt takes it.
        const INT packed = PackColour(values, 4);
        table_.Write(node, &packed, sizeof(packed));
        return D3D_OK;
    }
    // Surplus components are dropped, so a float2 takes x and y; the limit of 4 keeps the index
    // within values.
    for (UINT c = 0; c < std::min<UINT>(n.columns, 4); ++c) table_.WriteComponent(node, 0, c, values[c]);
    return D3D_OK;
}

HRESULT Effect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) {
    const int node = Leaf(parameter);
    if (node < 0 || vector == nullptr)
        return Refuse("ID3DXEffect::GetVector", "not a scalar, vector or matrix parameter, or no place for the vector");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.rows != 1) return Refuse("ID3DXEffect::GetVector", "not a scalar or vector");
    // Components the parameter lacks stay 0: a float2 holding (3, 4) reads as (3, 4, 0, 0).
    float values[4] = {0, 0, 0, 0};
    for (UINT c = 0; c < std::min<UINT>(n.columns, 4); ++c) values[c] = table_.ReadComponent(node, 0, c);
    *vector = D3DXVECTOR4(values[0], values[1], values[2], values[3]);
    return D3D_OK;
}

// Reached with a null matrix, without a quick node, or when WriteColumnMatrix4x4 declined. Both
// row and column classes are accepted, and WriteMatrix gets the full 4x4 array whatever the
// parameter's size.
HRESULT Effect::SetAnyMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    const int node = Leaf(parameter);
    if (node < 0 || matrix == nullptr)
        return Refuse("ID3DXEffect::SetMatrix", "not a scalar, vector or matrix parameter, or no matrix");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass != D3DXPC_MATRIX_ROWS && n.parameterClass != D3DXPC_MATRIX_COLUMNS) {
        return Refuse("ID3DXEffect::SetMatrix", "not a matrix");
    }
    table_.WriteMatrix(node, matrix->m);
    return D3D_OK;
}

HRESULT Effect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) {
    const int node = Leaf(parameter);
    if (node < 0 || matrix == nullptr)
        return Refuse("ID3DXEffect::GetMatrix", "not a scalar, vector or matrix parameter, or no place for the matrix");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass != D3DXPC_MATRIX_ROWS && n.parameterClass != D3DXPC_MATRIX_COLUMNS) {
        return Refuse("ID3DXEffect::GetMatrix", "not a matrix");
    }
    for (UINT r = 0; r < 4; ++r) {
        // The bounds are tested before the read, so ReadComponent is not asked for cells outside
        // the parameter. Those become 0, not identity: a float3x3 comes back with m[3][3] = 0.
        for (UINT c = 0; c < 4; ++c) matrix->m[r][c] = r < n.rows && c < n.columns ? table_.ReadComponent(node, r, c) : 0.0f;
    }
    return D3D_OK;
}

// The caller gets a pointer into the node's own text, not a copy: it must not free it, and it
// holds only while that node's text exists unchanged.
HRESULT Effect::GetString(D3DXHANDLE parameter, LPCSTR* string) {
    const int node = Node(parameter);
    if (node < 0 || string == nullptr)
        return Refuse("ID3DXEffect::GetString", "not a parameter, or no place for the string");
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.type != D3DXPT_STRING) return Refuse("ID3DXEffect::GetString", "not a string");
    *string = n.text.c_str();
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
    const int node = Node(parameter);
    if (node < 0) return Refuse("ID3DXEffect::SetTexture", "not a parameter");
    const BaseType base = table_.Nodes()[static_cast<std::size_t>(node)].base;
    if (base != BaseType::Texture && base != BaseType::Sampler)
        return Refuse("ID3DXEffect::SetTexture", "not a texture or sampler");
    // Textures live in their own array, indexed by node, outside the value table. slot is a
    // reference, so the assignment below changes the array itself.
    IDirect3DBaseTexture9*& slot = textures_[static_cast<std::size_t>(node)];
    // AddRef comes before Release: when the same texture is set again and the slot holds its last
    // reference, releasing first would destroy it. A null texture just empties the slot.
    if (texture != nullptr) texture->AddRef();
    if (slot != nullptr) slot->Release();
    slot = texture;
    return D3D_OK;
}

HRESULT Effect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) {
    const int node = Node(parameter);
    if (node < 0 || texture == nullptr)
        return Refuse("ID3DXEffect::GetTexture", "not a parameter, or no place for the texture");
    const BaseType base = table_.Nodes()[static_cast<std::size_t>(node)].base;
    if (base != BaseType::Texture && base != BaseType::Sampler)
        return Refuse("ID3DXEffect::GetTexture", "not a texture or sampler");
    *texture = textures_[static_cast<std::size_t>(node)];
    // The caller receives a reference of its own and has to release it. An unset parameter gives a
    // null pointer together with D3D_OK.
    if (*texture != nullptr) (*texture)->AddRef();
    return D3D_OK;
}

}  // namespace vellmora::d3dx::effect
