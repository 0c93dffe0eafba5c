// The D3DX creation functions the program calls, over the recording fakes.
#include <algorithm>
#include <cstring>

#include <d3dx9_deferred.h>

#include "fake_d3d9.h"

namespace vellmora::fakes {

namespace {

class FakeBuffer final : public Counted<ID3DXBuffer> {
public:
    // The text and its terminator are copied into the memory of the FakeObject base, which is
    // already constructed when this body runs. The buffer therefore does not depend on the string
    // it was made from.
    FakeBuffer(std::string name, const std::string& text) : Counted(std::move(name)) {
        Memory().assign(text.begin(), text.end());
        // The terminator lets callers read the buffer as a C string. It also counts towards
        // GetBufferSize: the message "abc" reports a size of 4.
        Memory().push_back('\0');
    }
    // The pointer leads into the object's own vector. Releasing the buffer only lowers its count,
    // so the text stays readable until ResetFakeD3D frees the object.
    LPVOID GetBufferPointer() override {
        RecordD3DCall(Name(), "GetBufferPointer", {});
        return Memory().data();
    }
    DWORD GetBufferSize() override {
        RecordD3DCall(Name(), "GetBufferSize", {});
        return static_cast<DWORD>(Memory().size());
    }
};

// A mesh without geometry. Only DrawSubset and the reference counting are logged and open to
// failure rules; the other overrides return constants and leave no trace. The vertex and index
// buffer getters write null through their argument without checking it, so they need a valid
// output pointer.
class FakeMesh final : public Counted<ID3DXMesh> {
public:
    using Counted::Counted;
    // The result comes straight from the failure rules, so a test can make a draw fail by naming
    // "DrawSubset", or one particular draw through the occurrence number.
    HRESULT DrawSubset(DWORD attribId) override { return RecordD3DCall(Name(), "DrawSubset", {attribId}); }
    DWORD GetNumFaces() override { return 0; }
    DWORD GetNumVertices() override { return 0; }
    DWORD GetNumBytesPerVertex() override { return 24; }
    DWORD GetOptions() override { return D3DXMESH_MANAGED; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9[MAX_FVF_DECL_SIZE]) override { return E_NOTIMPL; }
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) override {
        *vertexBuffer = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) override {
        *indexBuffer = nullptr;
        return E_NOTIMPL;
    }
};

class FakeFont final : public Counted<ID3DXFont> {
public:
    using Counted::Counted;
    // Nothing is laid out or drawn. The whole string is logged whatever count says: "Hello" with a
    // count of 3 records the text "Hello" and the argument 3.
    INT DrawTextA(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override {
        // A null rectangle is logged as four zeros, which keeps the argument list at eight entries
        // and each argument at a fixed index.
        const RECT r = rect != nullptr ? *rect : RECT{};
        const HRESULT hr = RecordD3DCall(Name(), "DrawTextA",
                                         {PointerArg(sprite), count, r.left, r.top, r.right, r.bottom, format, color},
                                         string != nullptr ? string : "");
        // DrawTextA returns a text height rather than an HRESULT, with 0 meaning failure. An
        // injected error therefore has to become 0, and a success becomes a fixed height of 16.
        return FAILED(hr) ? 0 : 16;
    }
    HRESULT OnLostDevice() override { return RecordD3DCall(Name(), "OnLostDevice", {}); }
    HRESULT OnResetDevice() override { return RecordD3DCall(Name(), "OnResetDevice", {}); }
};

// The file name of a path, as the fake's object name.
std::string BaseName(const std::string& path) {
    // Only a forward slash separates directories: "data/sky.dds" gives "sky.dds", while a path
    // written with backslashes is kept whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

}  // namespace vellmora::fakes

using namespace vellmora::fakes;

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    const HRESULT hr = RecordD3DCall("D3DXCreateTexture", "D3DXCreateTexture",
                                     {PointerArg(device), width, height, mipLevels, usage, format, pool});
    // The check comes after the logging, so a call without an output pointer still appears in the
    // log. It returns before any object is made.
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Levels 0 is the full chain: 2 x 2 gives two levels.
    const UINT levels = mipLevels != 0 ? mipLevels : 1 + (std::max(width, height) > 1 ? 1 : 0);
    *texture = SUCCEEDED(hr) ? MakeFakeObject<FakeTexture>("texture", width, height, levels, format, pool) : nullptr;
    return hr;
}

// No file is opened, so every path loads unless a failure rule matches. The full path is logged as
// the text, which lets Fail target one file, while the texture is named by its base name. Its size
// is fixed at 256 x 256 with 9 levels, the full chain from 256 down to 1.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, IDirect3DTexture9** texture) {
    const std::string path = srcFile != nullptr ? srcFile : "";
    const HRESULT hr = RecordD3DCall("D3DXCreateTextureFromFileA", "D3DXCreateTextureFromFileA", {PointerArg(device)}, path);
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = SUCCEEDED(hr) ? MakeFakeObject<FakeTexture>(BaseName(path), 256, 256, 9, D3DFMT_X8R8G8B8,
                                                          D3DPOOL_MANAGED)
                             : nullptr;
    return hr;
}

// Writes no file. The destination is logged as the text, so a rule can fail the save to one path,
// and a null destination is logged as empty.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect) {
    return RecordD3DCall("D3DXSaveSurfaceToFileA", "D3DXSaveSurfaceToFileA",
                         {destFormat, PointerArg(srcSurface), PointerArg(srcPalette), PointerArg(srcRect)},
                         destFile != nullptr ? destFile : "");
}

HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency) {
    // The radius goes into the float list, apart from the integer arguments. The adjacency pointer
    // is logged but nothing is stored through it, so a caller's variable keeps its old value.
    const HRESULT hr = RecordD3DCall("D3DXCreateSphere", "D3DXCreateSphere",
                                     {PointerArg(device), slices, stacks, PointerArg(adjacency)}, {}, {radius});
    if (mesh == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mesh = SUCCEEDED(hr) ? MakeFakeObject<FakeMesh>("sphere") : nullptr;
    return hr;
}

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                        ID3DXFont** font) {
    // The face name is the logged text, so a test can fail the creation of one typeface and let
    // others succeed.
    const HRESULT hr = RecordD3DCall(
        "D3DXCreateFontA", "D3DXCreateFontA",
        {PointerArg(device), height, width, weight, mipLevels, italic, charSet, outputPrecision, quality, pitchAndFamily},
        faceName != nullptr ? faceName : "");
    if (font == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *font = SUCCEEDED(hr) ? MakeFakeObject<FakeFont>("font") : nullptr;
    return hr;
}

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors) {
    const std::string path = srcFile != nullptr ? srcFile : "";
    // The result is kept mutable because two sources decide it: the failure rules first, then the
    // entry for this path in effectFiles.
    HRESULT hr = RecordD3DCall("D3DXCreateEffectFromFileA", "D3DXCreateEffectFromFileA",
                               {PointerArg(device), PointerArg(defines), PointerArg(include), flags, PointerArg(pool),
                                PointerArg(compilationErrors)},
                               path);
    if (effect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    // Both outputs are cleared before the lookup, so a failing path cannot leave a stale pointer
    // in the caller's variables.
    if (compilationErrors != nullptr) {
        *compilationErrors = nullptr;
    }
    // The key is the path exactly as the program passed it, not the base name. An entry for
    // "sky.fx" is not found by a load of "data/sky.fx".
    const auto found = FakeD3D().effectFiles.find(path);
    // An injected failure keeps its own code. E_FAIL for a missing entry is used only when no rule
    // has failed the call.
    if (SUCCEEDED(hr) && found == FakeD3D().effectFiles.end()) {
        hr = E_FAIL;
    }
    if (found != FakeD3D().effectFiles.end()) {
        const FakeEffectFile& file = found->second;
        if (SUCCEEDED(hr)) {
            hr = file.result;
        }
        // Messages are handed out whatever the result is: with S_OK they act as warnings beside a
        // valid effect, with a failure as compile errors. An injected failure also delivers them
        // if the path has an entry.
        if (!file.compilerText.empty() && compilationErrors != nullptr) {
            *compilationErrors = MakeFakeObject<FakeBuffer>("messages of " + BaseName(path), file.compilerText);
        }
        // The test's own effect is passed on without an AddRef here, so loading the same path
        // twice returns the same object.
        if (SUCCEEDED(hr)) {
            *effect = file.effect;
        }
    }
    return hr;
}

// Loading in two halves serves only live content, which is tested on the real platform; against
// the fakes these are recorded and refused.
namespace {

// Shared refusal for the functions below. It clears the outputs, logs the call by name without
// arguments, and returns a failure in every case. The outputs must share one interface type, and
// null ones are skipped.
template <class Object>
HRESULT RefuseHalf(const char* function, std::initializer_list<Object**> outputs) {
    for (Object** output : outputs) {
        if (output != nullptr) {
            *output = nullptr;
        }
    }
    const HRESULT hr = RecordD3DCall(function, function, {});
    // A failure rule can choose the error code, but a success from RecordD3DCall still becomes
    // E_NOTIMPL, so callers never go on with null outputs.
    return FAILED(hr) ? hr : E_NOTIMPL;
}

}  // namespace

HRESULT vellmora::d3dx::DecodeTextureFromFileA(LPCSTR, const D3DCAPS9*, ID3DXBuffer** decoded) {
    return RefuseHalf<ID3DXBuffer>("DecodeTextureFromFileA", {decoded});
}

HRESULT vellmora::d3dx::CreateTextureFromDecoded(IDirect3DDevice9*, ID3DXBuffer*, IDirect3DTexture9** texture) {
    return RefuseHalf<IDirect3DTexture9>("CreateTextureFromDecoded", {texture});
}

HRESULT vellmora::d3dx::CompileEffectFromFileA(LPCSTR, const D3DXMACRO*, ID3DXInclude*, DWORD, ID3DXBuffer** compiled,
                                               ID3DXBuffer** compilationErrors) {
    return RefuseHalf<ID3DXBuffer>("CompileEffectFromFileA", {compiled, compilationErrors});
}

// The output is a list of names rather than an interface pointer, so RefuseHalf cannot clear it
// and the same steps are written out here.
HRESULT vellmora::d3dx::ListEffectIncludesA(LPCSTR, std::vector<std::string>* files) {
    if (files != nullptr) {
        files->clear();
    }
    const HRESULT hr = RecordD3DCall("ListEffectIncludesA", "ListEffectIncludesA", {});
    return FAILED(hr) ? hr : E_NOTIMPL;
}

HRESULT vellmora::d3dx::CreateEffectFromCompiled(IDirect3DDevice9*, ID3DXBuffer*, ID3DXEffect** effect,
                                                 ID3DXBuffer** compilationErrors) {
    // Cleared separately because RefuseHalf takes outputs of one type, and the effect and the
    // message buffer differ.
    if (compilationErrors != nullptr) {
        *compilationErrors = nullptr;
    }
    return RefuseHalf<ID3DXEffect>("CreateEffectFromCompiled", {effect});
}
