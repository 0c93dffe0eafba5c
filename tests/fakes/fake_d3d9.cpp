/*
 * Stands in for Direct3D 9 by logging calls and returning results that a test can script. A call
 * on a fake goes through RecordD3DCall, which applies the failure rules, appends to the log, runs
 * the hook and returns the result; the method then fills its outputs from the shared FakeD3DState.
 * That state also owns the fakes, so they can still be looked up by name and checked for leaks
 * after their last release. Tests set the state up before the code under test runs and clear it
 * with ResetFakeD3D.
 */
#include "fake_d3d9.h"

#include <algorithm>
#include <cstring>

namespace vellmora::fakes {

namespace {

// A function-local static is built on first use, so it is ready even for code that runs during
// static initialisation. The whole file shares this one state, and nothing here locks it.
FakeD3DState& State() {
    static FakeD3DState state;
    return state;
}

// A surface over the top level of a fake texture.
class FakeSurface final : public Counted<IDirect3DSurface9> {
public:
    FakeSurface(std::string name, FakeTexture& texture) : Counted(std::move(name)), texture_(texture) {}
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
        const HRESULT hr = RecordD3DCall(Name(), "GetDesc", {PointerArg(desc)});
        if (SUCCEEDED(hr) && desc != nullptr) {
            *desc = {texture_.format, D3DRTYPE_SURFACE, 0, texture_.pool, D3DMULTISAMPLE_NONE, 0, texture_.width,
                     texture_.height};
        }
        return hr;
    }
    // Gives out the texture's memory, cleared anew on each successful lock, so bytes from an
    // earlier lock are lost and its pointer may no longer hold. The rectangle and flags are logged
    // but do not move pBits.
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override {
        const HRESULT hr = RecordD3DCall(Name(), "LockRect", {PointerArg(lockedRect), PointerArg(rect), flags});
        // A scripted failure wins over the null check; in both cases the texture's memory stays as
        // it was.
        if (FAILED(hr) || lockedRect == nullptr) {
            return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
        }
        // The pitch comes from the state, not from the width, so a test can make rows longer than
        // their pixels and catch code that ignores it. A pitch of 64 with 4 rows clears 256
        // entries.
        const INT pitch = State().surfacePitch;
        texture_.Memory().assign(static_cast<std::size_t>(pitch) * texture_.height, 0);
        lockedRect->Pitch = pitch;
        lockedRect->pBits = texture_.Memory().data();
        return hr;
    }
    HRESULT UnlockRect() override { return RecordD3DCall(Name(), "UnlockRect", {}); }

private:
    // A plain reference that adds nothing to the texture's count, so the texture has to outlive
    // the surface.
    FakeTexture& texture_;
};

// The back buffer or a system-memory copy: a description and nothing to lock.
class FakePlainSurface final : public Counted<IDirect3DSurface9> {
public:
    FakePlainSurface(std::string name, const D3DSURFACE_DESC& desc) : Counted(std::move(name)), desc_(desc) {}
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
        const HRESULT hr = RecordD3DCall(Name(), "GetDesc", {PointerArg(desc)});
        if (SUCCEEDED(hr) && desc != nullptr) {
            *desc = desc_;
        }
        return hr;
    }
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override {
        return RecordD3DCall(Name(), "LockRect", {PointerArg(lockedRect), PointerArg(rect), flags});
    }
    HRESULT UnlockRect() override { return RecordD3DCall(Name(), "UnlockRect", {}); }

private:
    D3DSURFACE_DESC desc_;
};

// Storage is sized once, at creation, so unlike a FakeSurface it keeps its contents from lock to
// lock and its pointers stay good.
class FakeVertexBuffer final : public Counted<IDirect3DVertexBuffer9> {
public:
    FakeVertexBuffer(std::string name, UINT length) : Counted(std::move(name)) { Memory().resize(length); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        const HRESULT hr = RecordD3DCall(Name(), "Lock", {offset, size, PointerArg(data), flags});
        // The offset is added as it stands, so the caller must keep it within the length given at
        // creation. The size is logged and has no effect on the pointer.
        if (SUCCEEDED(hr) && data != nullptr) {
            *data = Memory().data() + offset;
        }
        return hr;
    }
    HRESULT Unlock() override { return RecordD3DCall(Name(), "Unlock", {}); }
};

// Follows the same storage rules as FakeVertexBuffer; the separate type supplies the other
// interface.
class FakeIndexBuffer final : public Counted<IDirect3DIndexBuffer9> {
public:
    FakeIndexBuffer(std::string name, UINT length) : Counted(std::move(name)) { Memory().resize(length); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        const HRESULT hr = RecordD3DCall(Name(), "Lock", {offset, size, PointerArg(data), flags});
        if (SUCCEEDED(hr) && data != nullptr) {
            *data = Memory().data() + offset;
        }
        return hr;
    }
    HRESULT Unlock() override { return RecordD3DCall(Name(), "Unlock", {}); }
};

// Keeps its own copy of the elements, so the caller's array may go away after creation.
class FakeDeclaration final : public Counted<IDirect3DVertexDeclaration9> {
public:
    FakeDeclaration(std::string name, const D3DVERTEXELEMENT9* elements) : Counted(std::move(name)) {
        // The list has no length: it ends at the element whose stream is 0xFF, as D3DDECL_END
        // writes it. That marker is stored too, so two elements and the marker make three. A null
        // array gives an empty list.
        for (const D3DVERTEXELEMENT9* e = elements; e != nullptr; ++e) {
            elements_.push_back(*e);
            if (e->Stream == 0xFF) {
                break;
            }
        }
    }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override {
        const HRESULT hr = RecordD3DCall(Name(), "GetDeclaration", {PointerArg(elements), PointerArg(count)});
        if (SUCCEEDED(hr)) {
            // Either pointer may be null, which allows the usual two calls: one for the count, one
            // for the elements. The array must have room for the end marker, as the count includes
            // it.
            if (elements != nullptr) {
                std::copy(elements_.begin(), elements_.end(), elements);
            }
            if (count != nullptr) {
                *count = static_cast<UINT>(elements_.size());
            }
        }
        return hr;
    }

private:
    std::vector<D3DVERTEXELEMENT9> elements_;
};

class FakeDevice final : public Counted<IDirect3DDevice9> {
public:
    using Counted::Counted;

    HRESULT TestCooperativeLevel() override {
        HRESULT level = D3D_OK;
        // Scripted levels are used up one per call, and once they run out the device reports
        // D3D_OK. A level is taken even when a failure rule then decides the result.
        if (!State().cooperativeLevels.empty()) {
            level = State().cooperativeLevels.front();
            State().cooperativeLevels.pop_front();
        }
        const HRESULT hr = RecordD3DCall(Name(), "TestCooperativeLevel", {});
        // A failure rule takes precedence over the scripted level. The log entry is rewritten so
        // that it shows what the caller received.
        State().calls.back().result = FAILED(hr) ? hr : level;
        return State().calls.back().result;
    }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
        const HRESULT hr = RecordD3DCall(Name(), "GetDeviceCaps", {PointerArg(caps)});
        if (SUCCEEDED(hr) && caps != nullptr) {
            *caps = State().caps;
        }
        return hr;
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
        const HRESULT hr = RecordD3DCall(Name(), "Reset", {PointerArg(parameters)});
        // Kept even when the reset fails, so a test can see what was asked for.
        if (parameters != nullptr) {
            State().resetParameters = *parameters;
        }
        return hr;
    }
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override {
        return RecordD3DCall(Name(), "Present", {PointerArg(source), PointerArg(dest), PointerArg(window), PointerArg(dirty)});
    }
    HRESULT BeginScene() override { return RecordD3DCall(Name(), "BeginScene", {}); }
    HRESULT EndScene() override { return RecordD3DCall(Name(), "EndScene", {}); }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        // The log holds integers and floats in separate lists, so z goes last here and stands
        // apart from the stencil value.
        return RecordD3DCall(Name(), "Clear", {count, PointerArg(rects), flags, color, stencil}, {}, {z});
    }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override {
        const HRESULT hr = RecordD3DCall(Name(), "GetViewport", {PointerArg(viewport)});
        // A fixed viewport, which does not follow backBufferWidth and backBufferHeight in the
        // state.
        if (SUCCEEDED(hr) && viewport != nullptr) {
            *viewport = {0, 0, 960, 540, 0.0f, 1.0f};
        }
        return hr;
    }
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override {
        // Makes a new surface object on each successful call, described from the state as it is at
        // that moment. Each has its own reference count and has to be released separately.
        const HRESULT hr = RecordD3DCall(Name(), "GetBackBuffer", {swapChain, backBuffer, type});
        const D3DSURFACE_DESC desc{State().backBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                   D3DMULTISAMPLE_4_SAMPLES, 0, State().backBufferWidth, State().backBufferHeight};
        return Create<FakePlainSurface>(hr, surface, "back buffer", desc);
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override {
        // No pixels are copied; the text "source -> destination" records which surfaces were
        // paired, and a failure rule can use that text as its target.
        return RecordD3DCall(Name(), "GetRenderTargetData", {PointerArg(renderTarget), PointerArg(destSurface)},
                             NameOf(renderTarget) + " -> " + NameOf(destSurface));
    }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override {
        const HRESULT hr =
            RecordD3DCall(Name(), "CreateOffscreenPlainSurface", {width, height, format, pool, PointerArg(shared)});
        const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
        return Create<FakePlainSurface>(hr, surface, "system-memory surface", desc);
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override {
        const HRESULT hr = RecordD3DCall(Name(), "CreateTexture",
                                         {width, height, levels, usage, format, pool, PointerArg(shared)});
        // The level count is stored as passed in.
        return Create<FakeTexture>(hr, texture, "texture", width, height, levels, format, pool);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override {
        const HRESULT hr =
            RecordD3DCall(Name(), "CreateVertexBuffer", {length, usage, fvf, pool, PointerArg(shared)});
        return Create<FakeVertexBuffer>(hr, buffer, "vertex buffer", length);
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              HANDLE* shared) override {
        const HRESULT hr =
            RecordD3DCall(Name(), "CreateIndexBuffer", {length, usage, format, pool, PointerArg(shared)});
        return Create<FakeIndexBuffer>(hr, buffer, "index buffer", length);
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override {
        const HRESULT hr = RecordD3DCall(Name(), "CreateVertexDeclaration", {PointerArg(elements)});
        return Create<FakeDeclaration>(hr, declaration, "vertex declaration", elements);
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
        // The name beside the pointer lets a test read which object was bound, or make the call
        // fail for that object alone. Binding adds no reference, and a null pointer is logged as
        // "null". SetStreamSource, SetIndices and SetTexture work the same way.
        return RecordD3DCall(Name(), "SetVertexDeclaration", {PointerArg(declaration)}, NameOf(declaration));
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride) override {
        return RecordD3DCall(Name(), "SetStreamSource", {stream, PointerArg(data), offset, stride}, NameOf(data));
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override {
        return RecordD3DCall(Name(), "SetIndices", {PointerArg(indices)}, NameOf(indices));
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
        return RecordD3DCall(Name(), "DrawPrimitive", {type, start, count});
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT minIndex, UINT vertices, UINT start,
                                 UINT count) override {
        return RecordD3DCall(Name(), "DrawIndexedPrimitive", {type, base, minIndex, vertices, start, count});
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
        return RecordD3DCall(Name(), "SetTexture", {stage, PointerArg(texture)}, NameOf(texture));
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        return RecordD3DCall(Name(), "SetSamplerState", {sampler, type, value});
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        // Logs the request and leaves *value as the caller set it; GetRenderState and GetTransform
        // treat their outputs alike.
        return RecordD3DCall(Name(), "GetSamplerState", {sampler, type, PointerArg(value)});
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        return RecordD3DCall(Name(), "SetRenderState", {state, value});
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return RecordD3DCall(Name(), "GetRenderState", {state, PointerArg(value)});
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        return RecordD3DCall(Name(), "SetTransform", {state, PointerArg(matrix)});
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        return RecordD3DCall(Name(), "GetTransform", {state, PointerArg(matrix)});
    }

private:
    // Shared end of the device's creating methods. The caller records the call first and passes in
    // its result: success makes a fake of type Object, failure sets the output to null so that no
    // stale pointer remains. A null output pointer is refused before an object is made.
    template <class Object, class Out, class... Arguments>
    HRESULT Create(HRESULT hr, Out** out, const char* name, Arguments&&... arguments) {
        if (out == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *out = SUCCEEDED(hr) ? MakeFakeObject<Object>(name, std::forward<Arguments>(arguments)...) : nullptr;
        return hr;
    }
};

class FakeDirect3D final : public Counted<IDirect3D9> {
public:
    using Counted::Counted;

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        const HRESULT hr = RecordD3DCall(Name(), "GetAdapterDisplayMode", {adapter, PointerArg(mode)});
        if (SUCCEEDED(hr) && mode != nullptr) {
            *mode = State().displayMode;
        }
        return hr;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
        return RecordD3DCall(Name(), "CheckDeviceFormat", {adapter, type, adapterFormat, usage, resourceType, format});
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) override {
        HRESULT hr = RecordD3DCall(Name(), "CheckDeviceMultiSampleType",
                                   {adapter, type, format, windowed, multiSampleType, PointerArg(qualityLevels)});
        // The map's keys are the supported pairs of format and sample type; the adapter, device
        // type and windowed flag are logged but not consulted.
        const auto found = State().multisampleQualityLevels.find({format, multiSampleType});
        if (SUCCEEDED(hr) && found == State().multisampleQualityLevels.end()) {
            // An unlisted pair counts as not available, and the assignment puts that in the log as
            // well as in the return value.
            hr = State().calls.back().result = D3DERR_NOTAVAILABLE;
        }
        // Success here implies that the pair was found, so reading through the iterator is valid.
        if (SUCCEEDED(hr) && qualityLevels != nullptr) {
            *qualityLevels = found->second;
        }
        return hr;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
        const HRESULT hr = RecordD3DCall(Name(), "CreateDevice",
                                         {adapter, type, PointerArg(focusWindow), flags, PointerArg(parameters)});
        // Stored before the outcome is looked at, so the parameters of a failed attempt can be
        // examined too.
        if (parameters != nullptr) {
            State().createParameters = *parameters;
        }
        if (device == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *device = SUCCEEDED(hr) ? MakeFakeObject<FakeDevice>("device") : nullptr;
        return hr;
    }
};

}  // namespace

ULONG FakeObject::AddReference() { return ++references_; }

// Lowers the count without destroying the object, since the state still owns it. A release at zero
// is tallied in overReleases_ and returns 0, as the unsigned count would otherwise wrap to a huge
// number.
ULONG FakeObject::ReleaseReference() {
    if (references_ == 0) {
        ++overReleases_;
        return 0;
    }
    return --references_;
}

FakeTexture::FakeTexture(std::string name, UINT width_, UINT height_, UINT levels_, D3DFORMAT format_, D3DPOOL pool_)
    : Counted(std::move(name)), width(width_), height(height_), levels(levels_), format(format_), pool(pool_) {}

DWORD FakeTexture::GetLevelCount() {
    // The result of the recording is dropped: this method returns a count and has no way to report
    // a scripted failure.
    RecordD3DCall(Name(), "GetLevelCount", {});
    return levels;
}

HRESULT FakeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    const HRESULT hr = RecordD3DCall(Name(), "GetLevelDesc", {level, PointerArg(desc)});
    // Each level halves the size by a shift: a 256 by 64 texture is 32 by 8 at level 3.
    if (SUCCEEDED(hr) && desc != nullptr) {
        *desc = {format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width >> level, height >> level};
    }
    return hr;
}

// Creates a separate surface object per successful call, named after the texture. The level is
// logged, but the surface describes and locks the top level whichever was asked for.
HRESULT FakeTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    const HRESULT hr = RecordD3DCall(Name(), "GetSurfaceLevel", {level, PointerArg(surface)});
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = SUCCEEDED(hr) ? MakeFakeObject<FakeSurface>("surface of " + Name(), *this) : nullptr;
    return hr;
}

HRESULT FakeTexture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    // Hands out no memory and leaves *lockedRect alone; the texture's bytes are reached by locking
    // a surface from GetSurfaceLevel.
    return RecordD3DCall(Name(), "LockRect", {level, PointerArg(lockedRect), PointerArg(rect), flags});
}

HRESULT FakeTexture::UnlockRect(UINT level) { return RecordD3DCall(Name(), "UnlockRect", {level}); }

FakeD3DState& FakeD3D() { return State(); }

// Assigning a fresh state drops the log, the rules, the hook and the owned fakes, so interface
// pointers obtained earlier must not be used afterwards.
void ResetFakeD3D() { State() = FakeD3DState{}; }

// Adds a rule whose own count of matching calls starts at 0, so calls made earlier do not count.
// An occurrence of 0 fails all matches and n fails the nth alone: "Present" with an empty target
// and 2 lets the first Present through and fails the second.
void FakeD3DState::Fail(const std::string& method, HRESULT result, const std::string& target, int occurrence) {
    failures.push_back({method, target, occurrence, result, 0});
}

// Returns copies in the order of the log, which stay valid when later calls make it grow.
std::vector<D3DCall> FakeD3DState::CallsOf(const std::string& method) const {
    std::vector<D3DCall> selected;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(selected),
                 [&](const D3DCall& call) { return call.method == method; });
    return selected;
}

// Returns the first object of that name, or null when there is none; with several of one name the
// later ones are not reached. The state keeps ownership.
FakeObject* FakeD3DState::Find(const std::string& name) const {
    for (const auto& object : objects) {
        if (object->Name() == name) {
            return object.get();
        }
    }
    return nullptr;
}

// Names the objects whose count is not zero, once per object, so a repeated name means several
// leaks. An object released too often stands at zero and does not appear.
std::vector<std::string> FakeD3DState::Unreleased() const {
    std::vector<std::string> names;
    for (const auto& object : objects) {
        if (object->References() != 0) {
            names.push_back(object->Name());
        }
    }
    return names;
}

void FakeD3DState::SetMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD qualityLevels) {
    // Makes the pair available to CheckDeviceMultiSampleType; setting it again replaces the number
    // of quality levels.
    multisampleQualityLevels[{format, type}] = qualityLevels;
}

D3DCAPS9 FakeD3DState::ShaderModelCaps(int major, int vertexMajor) {
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.RasterCaps = D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_ZTEST;
    caps.MaxAnisotropy = 16;
    // A negative vertexMajor means the same version as the pixel shader: (2, -1) gives 2.0 for
    // both, (2, 3) gives vertex shader 3.0 with pixel shader 2.0. Fields not set here stay zero.
    caps.VertexShaderVersion = D3DVS_VERSION(vertexMajor < 0 ? major : vertexMajor, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(major, 0);
    return caps;
}

HRESULT RecordD3DCall(const std::string& object, const std::string& method, std::vector<std::intptr_t> args,
                      std::string text, std::vector<float> floats) {
    FakeD3DState& state = State();
    HRESULT result = S_OK;
    for (FakeD3DState::FailRule& rule : state.failures) {
        // A rule's target may be the object that was called or the text of the call, so a rule can
        // name the texture being bound as well as the device. An empty target matches any.
        if (rule.method != method || (!rule.target.empty() && rule.target != object && rule.target != text)) {
            continue;
        }
        // Counting goes on in all matching rules even after one has set the result, so their
        // occurrences stay in step with the calls. When several apply, the one added last decides.
        ++rule.seen;
        if (rule.occurrence == 0 || rule.occurrence == rule.seen) {
            result = rule.result;
        }
    }
    // The text is moved away here, so the rules have to be matched against it first.
    state.calls.push_back({NextCallSequence(), object, method, std::move(args), std::move(floats), std::move(text), result});
    // The hook runs once the call is in the log and the loop over the rules is over, so it can
    // look at the log or add rules. The result is already fixed for this call.
    if (state.onCall) {
        // A copy: the hook may log calls of its own.
        const D3DCall call = state.calls.back();
        state.onCall(call);
    }
    return result;
}

// Puts addresses in the same integer list as the numbers; a null pointer is logged as 0, which a
// test can compare with.
std::intptr_t PointerArg(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Turns a bare address into a fake's name by searching the owned objects. The type is lost in the
// conversion to void, so addresses are compared, both of the whole object and of its IUnknown
// part. An address that matches none gives "unknown".
std::string NameOf(const void* object) {
    if (object == nullptr) {
        return "null";
    }
    for (const auto& owned : State().objects) {
        // The interface part of every fake is its first base, at the object's address.
        if (dynamic_cast<const void*>(owned.get()) == object ||
            static_cast<const void*>(dynamic_cast<const IUnknown*>(owned.get())) == object) {
            return owned->Name();
        }
    }
    return "unknown";
}

}  // namespace vellmora::fakes

// Defined in the global namespace with the real entry point's signature, so the code under test
// calls it unchanged. It belongs to no object and is logged under its own name; a failure rule for
// that method makes it return null, as the real function does when it fails.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    using namespace vellmora::fakes;
    if (FAILED(RecordD3DCall("Direct3DCreate9", "Direct3DCreate9", {sdkVersion}))) {
        return nullptr;
    }
    return MakeFakeObject<FakeDirect3D>("d3d");
}
