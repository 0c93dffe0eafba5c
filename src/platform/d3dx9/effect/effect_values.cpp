// The value setters and getters of Effect: they touch only the CPU shadow, never GL.
#include "effect.h"

#include <algorithm>

namespace vellmora::d3dx::effect {

HRESULT Effect::SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) {
    const int node = Node(parameter);
    if (node < 0 || data == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass == D3DXPC_OBJECT) {
        if (n.base != BaseType::Texture || bytes < sizeof(IDirect3DBaseTexture9*)) return D3DERR_INVALIDCALL;
        return SetTexture(parameter, *static_cast<IDirect3DBaseTexture9* const*>(data));
    }
    // As D3DX: too few bytes fail, extra bytes are ignored.
    if (bytes < n.bytes) return D3DERR_INVALIDCALL;
    table_.Write(node, data, n.bytes);
    return D3D_OK;
}

HRESULT Effect::GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) {
    const int node = Node(parameter);
    if (node < 0 || data == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass == D3DXPC_OBJECT || bytes < n.bytes) return D3DERR_INVALIDCALL;
    table_.Read(node, data, n.bytes);
    return D3D_OK;
}

HRESULT Effect::SetBool(D3DXHANDLE parameter, BOOL b) { return SetFloat(parameter, b ? 1.0f : 0.0f); }

HRESULT Effect::GetBool(D3DXHANDLE parameter, BOOL* b) {
    FLOAT f = 0;
    const HRESULT hr = b == nullptr ? D3DERR_INVALIDCALL : GetFloat(parameter, &f);
    if (SUCCEEDED(hr)) *b = f != 0.0f ? TRUE : FALSE;
    return hr;
}

HRESULT Effect::SetInt(D3DXHANDLE parameter, INT n) {
    const int node = Leaf(parameter);
    if (node < 0) return D3DERR_INVALIDCALL;
    if (table_.Nodes()[static_cast<std::size_t>(node)].base != BaseType::Float) {
        table_.Write(node, &n, sizeof(n));  // exact for integers beyond float precision
    } else {
        table_.WriteComponent(node, 0, 0, static_cast<float>(n));
    }
    return D3D_OK;
}

HRESULT Effect::GetInt(D3DXHANDLE parameter, INT* n) {
    const int node = Leaf(parameter);
    if (node < 0 || n == nullptr) return D3DERR_INVALIDCALL;
    if (table_.Nodes()[static_cast<std::size_t>(node)].base != BaseType::Float) {
        table_.Read(node, n, sizeof(*n));
    } else {
        *n = ToInt(table_.ReadComponent(node, 0, 0));
    }
    return D3D_OK;
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, FLOAT f) {
    const int node = Leaf(parameter);
    if (node < 0) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.rows != 1 || n.columns != 1) return D3DERR_INVALIDCALL;  // vectors and matrices take SetVector, SetMatrix
    table_.WriteComponent(node, 0, 0, f);
    return D3D_OK;
}

HRESULT Effect::GetFloat(D3DXHANDLE parameter, FLOAT* f) {
    const int node = Leaf(parameter);
    if (node < 0 || f == nullptr) return D3DERR_INVALIDCALL;
    *f = table_.ReadComponent(node, 0, 0);
    return D3D_OK;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
    const int node = Leaf(parameter);
    if (node < 0 || vector == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.rows != 1) return D3DERR_INVALIDCALL;
    const float values[4] = {vector->x, vector->y, vector->z, vector->w};
    for (UINT c = 0; c < std::min<UINT>(n.columns, 4); ++c) table_.WriteComponent(node, 0, c, values[c]);
    return D3D_OK;
}

HRESULT Effect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) {
    const int node = Leaf(parameter);
    if (node < 0 || vector == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.rows != 1) return D3DERR_INVALIDCALL;
    float values[4] = {0, 0, 0, 0};
    for (UINT c = 0; c < std::min<UINT>(n.columns, 4); ++c) values[c] = table_.ReadComponent(node, 0, c);
    *vector = D3DXVECTOR4(values[0], values[1], values[2], values[3]);
    return D3D_OK;
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    const int node = Leaf(parameter);
    if (node < 0 || matrix == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass != D3DXPC_MATRIX_ROWS && n.parameterClass != D3DXPC_MATRIX_COLUMNS) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT r = 0; r < n.rows; ++r) {
        for (UINT c = 0; c < n.columns; ++c) table_.WriteComponent(node, r, c, matrix->m[r][c]);
    }
    return D3D_OK;
}

HRESULT Effect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) {
    const int node = Leaf(parameter);
    if (node < 0 || matrix == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.parameterClass != D3DXPC_MATRIX_ROWS && n.parameterClass != D3DXPC_MATRIX_COLUMNS) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT r = 0; r < 4; ++r) {
        for (UINT c = 0; c < 4; ++c) matrix->m[r][c] = r < n.rows && c < n.columns ? table_.ReadComponent(node, r, c) : 0.0f;
    }
    return D3D_OK;
}

HRESULT Effect::GetString(D3DXHANDLE parameter, LPCSTR* string) {
    const int node = Node(parameter);
    if (node < 0 || string == nullptr) return D3DERR_INVALIDCALL;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    if (n.type != D3DXPT_STRING) return D3DERR_INVALIDCALL;
    *string = n.text.c_str();
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
    const int node = Node(parameter);
    if (node < 0) return D3DERR_INVALIDCALL;
    const BaseType base = table_.Nodes()[static_cast<std::size_t>(node)].base;
    if (base != BaseType::Texture && base != BaseType::Sampler) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9*& slot = textures_[static_cast<std::size_t>(node)];
    if (texture != nullptr) texture->AddRef();
    if (slot != nullptr) slot->Release();
    slot = texture;
    return D3D_OK;
}

HRESULT Effect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) {
    const int node = Node(parameter);
    if (node < 0 || texture == nullptr) return D3DERR_INVALIDCALL;
    const BaseType base = table_.Nodes()[static_cast<std::size_t>(node)].base;
    if (base != BaseType::Texture && base != BaseType::Sampler) return D3DERR_INVALIDCALL;
    *texture = textures_[static_cast<std::size_t>(node)];
    if (*texture != nullptr) (*texture)->AddRef();
    return D3D_OK;
}

}  // namespace vellmora::d3dx::effect
