// The D3DX9 utility library subset: effects, fonts, meshes, textures and buffers, over this
// platform's Direct3D 9 layer. Methods never throw; failures are HRESULTs.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

// Sets the failure bit and the facility above a 16-bit code, so a larger code would spill into the
// facility: 2905 (0xB59) gives 0x88760B59.
#define MAKE_DDHRESULT(code) (static_cast<HRESULT>(0x88760000u | static_cast<unsigned>(code)))
constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_DDHRESULT(2905);

// ---- Buffers ------------------------------------------------------------------------------------
struct ID3DXBuffer : IUnknown {
    // The memory belongs to the buffer and goes with its last reference, so copy what must outlive
    // it.
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

// The caller receives the first reference and releases it.
HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);

// ---- Textures -----------------------------------------------------------------------------------
// Levels 0 means the full mip chain down to 1 x 1.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
// Library defaults: sizes rounded up to powers of two, full mip chain, X8R8G8B8 (A8R8G8B8 for
// images with alpha), managed pool. On failure *texture is null.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, IDirect3DTexture9** texture);

// The numbering is D3DX's own and must not shift, although the save function below handles only
// PNG.
enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

// Writes the surface (or the srcRect part of it) to a file. PNG of an A8R8G8B8 or X8R8G8B8
// surface is what is supported; palette must be null. The surface must be lockable.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect);

// ---- Meshes -------------------------------------------------------------------------------------
constexpr UINT MAX_FVF_DECL_SIZE = MAXD3DDECLLENGTH + 1;
constexpr DWORD D3DXMESH_32BIT = 0x001;
// Two bits in one: 0x020 for a managed vertex buffer and 0x200 for a managed index buffer.
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// The interfaces here hold a subset of the D3DX methods, so their vtables differ from those of the
// D3DX DLL; callers have to be compiled against this header.
struct ID3DXMesh : IUnknown {
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    // The array bound is not enforced, as the parameter is really a pointer; callers provide room
    // for MAX_FVF_DECL_SIZE elements, the D3DDECL_END terminator included.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    // As with COM getters in general, the buffer comes with a reference of its own that the caller
    // releases.
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) = 0;
};

// Position and normal per vertex, 16-bit indices, one subset (0). adjacency may be null.
HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency);

// ---- Fonts --------------------------------------------------------------------------------------
struct ID3DXSprite : IUnknown {};

struct ID3DXFont : IUnknown {
    // Returns the height of the drawn text in pixels, 0 on failure. count -1: zero-terminated.
    virtual INT DrawTextA(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format,
                          D3DCOLOR color) = 0;
    // Belongs before IDirect3DDevice9::Reset, which fails while D3DPOOL_DEFAULT resources remain;
    // the glyph vertex buffer is one, whereas the atlas is managed.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// The sign of height matters: -16 asks for characters 16 pixels high, 16 for a line cell of 16
// pixels.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                        ID3DXFont** font);

// ---- Effects ------------------------------------------------------------------------------------
using D3DXHANDLE = LPCSTR;

constexpr DWORD D3DXSHADER_DEBUG = 0x0001;
constexpr DWORD D3DXSHADER_SKIPVALIDATION = 0x0002;
constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 0x0004;
// The two packing flags name opposite matrix layouts, so pass at most one.
constexpr DWORD D3DXSHADER_PACKMATRIX_ROWMAJOR = 0x0008;
constexpr DWORD D3DXSHADER_PACKMATRIX_COLUMNMAJOR = 0x0010;
constexpr DWORD D3DXSHADER_PARTIALPRECISION = 0x0020;
constexpr DWORD D3DXSHADER_NO_PRESHADER = 0x0100;
constexpr DWORD D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY = 0x1000;
// The three DONOTSAVE flags are for ID3DXEffect::Begin. Their values overlap the shader flags
// (0x0001 is also D3DXSHADER_DEBUG), so they must not be passed when creating an effect.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x0001;
constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 0x0002;
constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 0x0004;
// Unlike the flags above it, this one is given at creation, and its bit is clear of the D3DXSHADER
// values.
constexpr DWORD D3DXFX_NOT_CLONEABLE = 0x0800;

// Passed as an array without a count; an entry with both pointers null ends it.
struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

enum D3DXINCLUDE_TYPE : DWORD {
    D3DXINC_LOCAL = 0,
    D3DXINC_SYSTEM = 1,
};

// Not an IUnknown: nothing counts references, so the caller keeps the object alive for as long as
// the compilation uses it.
struct ID3DXInclude {
    // parentData is the data pointer that was returned for the including file, which lets an
    // implementation resolve nested paths. The returned bytes must stay valid until Close receives
    // the same pointer.
    virtual HRESULT Open(D3DXINCLUDE_TYPE includeType, LPCSTR fileName, LPCVOID parentData, LPCVOID* data,
                         UINT* bytes) = 0;
    virtual HRESULT Close(LPCVOID data) = 0;

protected:
    // Protected, so that holders of the interface cannot delete the caller's object through it.
    virtual ~ID3DXInclude() = default;
};

struct ID3DXEffectPool : IUnknown {};

enum D3DXPARAMETER_CLASS : DWORD {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

// Texture kinds run from 5 to 9 and sampler kinds from 10 to 14, so each group can be tested as a
// range.
enum D3DXPARAMETER_TYPE : DWORD {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
    D3DXPT_PIXELSHADER = 15,
    D3DXPT_VERTEXSHADER = 16,
};

// The counts bound the indices for enumeration at the top level.
struct D3DXEFFECT_DESC {
    LPCSTR Creator;
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

// Elements is 0 for a parameter that is no array, and Bytes covers the whole value: a float4x4
// array of 3 has Rows 4, Columns 4, Elements 3 and Bytes 4 * 4 * 4 * 3 = 192.
struct D3DXPARAMETER_DESC {
    LPCSTR Name;
    LPCSTR Semantic;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT Annotations;
    UINT StructMembers;
    DWORD Flags;
    UINT Bytes;
};

struct D3DXTECHNIQUE_DESC {
    LPCSTR Name;
    UINT Passes;
    UINT Annotations;
};

struct D3DXPASS_DESC {
    LPCSTR Name;
    UINT Annotations;
};

// Drawing runs in a fixed order: SetTechnique, Begin, then BeginPass, the draw calls and EndPass
// for each pass, and End last.
struct ID3DXEffect : IUnknown {
    // Description and enumeration. A null parent means the top level.
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* desc) = 0;
    virtual HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) = 0;
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
    virtual HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) = 0;
    // With a struct parameter as parent, index counts its members, up to StructMembers in its
    // description.
    virtual D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) = 0;
    virtual D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) = 0;
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) = 0;
    virtual D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) = 0;
    virtual D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) = 0;

    // Values. Names are accepted where handles go.
    virtual HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) = 0;
    virtual HRESULT GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) = 0;
    // BOOL is a 4-byte int, so a C++ bool cannot be passed by address to GetBool.
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL b) = 0;
    virtual HRESULT GetBool(D3DXHANDLE parameter, BOOL* b) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT n) = 0;
    virtual HRESULT GetInt(D3DXHANDLE parameter, INT* n) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT f) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* f) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
    // The matrix is given in D3DXMATRIX row order whichever way the shader packs it.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    // The string stays the effect's property; callers do not free it.
    virtual HRESULT GetString(D3DXHANDLE parameter, LPCSTR* string) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    // Adds a reference that the caller releases.
    virtual HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) = 0;

    // Techniques and passes.
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    // Stores the technique's pass count in *passes, the bound for BeginPass. With flags 0 the
    // device state is saved here and put back by End.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    // Needed when a parameter is set between BeginPass and EndPass: without it the next draw still
    // uses the earlier value.
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    // Brackets a device Reset together with OnResetDevice, as for fonts.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// flags combines D3DXSHADER values with D3DXFX_NOT_CLONEABLE. Test *compilationErrors for null
// before reading it, since a failure need not come with compiler text.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors);

using LPD3DXBUFFER = ID3DXBuffer*;
using LPD3DXMESH = ID3DXMesh*;
using LPD3DXFONT = ID3DXFont*;
using LPD3DXSPRITE = ID3DXSprite*;
using LPD3DXEFFECT = ID3DXEffect*;
using LPD3DXEFFECTPOOL = ID3DXEffectPool*;
using LPD3DXINCLUDE = ID3DXInclude*;
