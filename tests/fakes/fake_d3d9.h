// Recording fakes of the Direct3D 9 object, device and resources and of the D3DX objects the
// program creates (texture loading, sphere, font, compiler messages), for program tests linked
// without the real platform. Every call on them goes into one log, in order, with a sequence
// number shared with the recording effect and the Win32 fakes. Tests choose what the fakes
// report and which calls fail through FakeD3D().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <d3dx9.h>

#include "recording_effect.h"

namespace vellmora::fakes {

struct D3DCall {
    std::uint64_t sequence = 0;
    std::string object;  // the name of the object called; the function's own name for free functions
    std::string method;
    std::vector<std::intptr_t> args;  // integer, enumeration and pointer arguments, in order
    std::vector<float> floats;        // float arguments, in order
    std::string text;                 // the string argument, or the name of the object argument
    HRESULT result = S_OK;
};

// What every fake object keeps: its name, its count and any misuse of the count. The state owns
// the objects, so a count of zero marks them released without freeing them.
class FakeObject {
public:
    explicit FakeObject(std::string name) : name_(std::move(name)) {}
    virtual ~FakeObject() = default;
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    const std::string& Name() const { return name_; }
    ULONG References() const { return references_; }
    // Release calls made while the count was already zero.
    int OverReleases() const { return overReleases_; }
    std::vector<unsigned char>& Memory() { return memory_; }

protected:
    ULONG AddReference();
    ULONG ReleaseReference();

private:
    std::string name_;
    ULONG references_ = 1;
    int overReleases_ = 0;
    std::vector<unsigned char> memory_;
};

// An effect file as D3DXCreateEffectFromFileA finds it. Paths without an entry fail with no
// compiler messages, like a missing file.
struct FakeEffectFile {
    RecordingEffect* effect = nullptr;  // handed out on success; the test owns it
    HRESULT result = S_OK;
    std::string compilerText;  // non-empty: returned in a message buffer (errors or warnings)
};

struct FakeD3DState {
    // ---- What the fakes report -------------------------------------------------------------------
    D3DDISPLAYMODE displayMode{1920, 1080, 60, D3DFMT_X8R8G8B8};
    // CheckDeviceMultiSampleType: quality levels by (format, type); other pairs are not available.
    std::map<std::pair<D3DFORMAT, D3DMULTISAMPLE_TYPE>, DWORD> multisampleQualityLevels;
    D3DCAPS9 caps = ShaderModelCaps(3);
    // TestCooperativeLevel returns these in order, then D3D_OK.
    std::deque<HRESULT> cooperativeLevels;
    INT surfacePitch = 8;  // the pitch LockRect reports for a 2-texel-wide surface
    // What GetBackBuffer's surface describes.
    D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
    UINT backBufferWidth = 960;
    UINT backBufferHeight = 540;
    std::map<std::string, FakeEffectFile> effectFiles;
    // Called after every logged call (a test may change the fakes from inside a frame).
    std::function<void(const D3DCall&)> onCall;

    // ---- What happened ---------------------------------------------------------------------------
    std::vector<D3DCall> calls;
    std::vector<std::unique_ptr<FakeObject>> objects;
    D3DPRESENT_PARAMETERS createParameters{};  // as CreateDevice last received them
    D3DPRESENT_PARAMETERS resetParameters{};   // as Reset last received them

    // Calls of method (on the object named, or with the string argument given, when not empty)
    // fail with result; occurrence n > 0 fails only the n-th matching call.
    void Fail(const std::string& method, HRESULT result = E_FAIL, const std::string& target = {}, int occurrence = 0);
    std::vector<D3DCall> CallsOf(const std::string& method) const;
    FakeObject* Find(const std::string& name) const;
    // Objects whose count is not zero.
    std::vector<std::string> Unreleased() const;
    void SetMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD qualityLevels);

    static D3DCAPS9 ShaderModelCaps(int major, int vertexMajor = -1);

    struct FailRule {
        std::string method;
        std::string target;
        int occurrence = 0;
        HRESULT result = E_FAIL;
        int seen = 0;
    };
    std::vector<FailRule> failures;
};

FakeD3DState& FakeD3D();
// Frees every fake object and restores every default.
void ResetFakeD3D();

// Logs a call and applies the failure rules; the call's result.
HRESULT RecordD3DCall(const std::string& object, const std::string& method, std::vector<std::intptr_t> args,
                      std::string text = {}, std::vector<float> floats = {});

template <class Object, class... Arguments>
Object* MakeFakeObject(Arguments&&... arguments) {
    auto object = std::make_unique<Object>(std::forward<Arguments>(arguments)...);
    Object* raw = object.get();
    FakeD3D().objects.push_back(std::move(object));
    return raw;
}

std::intptr_t PointerArg(const void* p);
// The name of a fake object behind an interface pointer; "null" or "unknown" otherwise.
std::string NameOf(const void* object);

// AddRef and Release for a fake of Interface, logged under the object's name.
template <class Interface>
class Counted : public Interface, public FakeObject {
public:
    explicit Counted(std::string name) : FakeObject(std::move(name)) {}
    ULONG AddRef() override {
        RecordD3DCall(Name(), "AddRef", {});
        return AddReference();
    }
    ULONG Release() override {
        RecordD3DCall(Name(), "Release", {});
        return ReleaseReference();
    }
};

// Textures and surfaces: a texture keeps its top level's texels; a surface views them.
class FakeTexture final : public Counted<IDirect3DTexture9> {
public:
    FakeTexture(std::string name, UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool);
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    UINT width, height, levels;
    D3DFORMAT format;
    D3DPOOL pool;
};

}  // namespace vellmora::fakes
