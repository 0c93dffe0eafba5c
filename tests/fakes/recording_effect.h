// A recording ID3DXEffect for program tests: logs every call with its arguments in order,
// hands out distinct non-null handles for the parameters, techniques and passes it was given,
// keeps the values set on it, and fails the calls a test chooses.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <d3dx9.h>

namespace vellmora::fakes {

// One process-wide order over the calls of all fakes, so tests can compare the order of calls
// made on different objects.
std::uint64_t NextCallSequence();

// Full names of the members of an array of structures: "name", "name[i]" and "name[i].member".
std::vector<std::string> StructArrayNames(const std::string& name, int count, const std::vector<std::string>& members);

struct EffectCall {
    std::uint64_t sequence = 0;
    std::string method;
    // The parameter, technique or pass the call addresses, by full name ("cameraPos",
    // "lights[1].radius", "PerPixelPointLighting", "PerPixelPointLighting.P0"); empty when the
    // argument was null or unknown.
    std::string target;
    D3DXHANDLE handle = nullptr;  // the handle argument as passed
    bool byName = false;          // the handle argument was a name string, not one of our handles
    std::string name;             // the name argument of the ...ByName lookups
    UINT index = 0;               // element, technique or pass index; byte count of SetValue/GetValue
    DWORD flags = 0;              // Begin's flags
    std::vector<unsigned char> data;  // the value set: SetValue's bytes, SetFloat/SetInt/SetBool 4, SetVector 16, SetMatrix 64
    const void* object = nullptr;     // SetTexture's texture
    HRESULT result = S_OK;
    D3DXHANDLE returned = nullptr;    // the handle returned by a lookup

    std::vector<float> Floats() const;
    float Float(std::size_t i = 0) const;
    int Int() const;
    D3DXMATRIX Matrix() const;
};

class RecordingEffect final : public ID3DXEffect {
public:
    struct Technique {
        std::string name;
        UINT passes = 1;
    };

    // parameters: every full name the effect has (see StructArrayNames for arrays).
    explicit RecordingEffect(std::vector<std::string> parameters = {}, std::vector<Technique> techniques = {});
    ~RecordingEffect() override = default;
    RecordingEffect(const RecordingEffect&) = delete;
    RecordingEffect& operator=(const RecordingEffect&) = delete;

    // ---- Test controls -------------------------------------------------------------------------
    const std::vector<EffectCall>& Calls() const { return calls_; }
    std::vector<EffectCall> CallsOf(const std::string& method) const;
    void ClearCalls() { calls_.clear(); }
    // Calls of method (on target, when given) fail from now on: HRESULTs become result,
    // lookups return null.
    void Fail(const std::string& method, const std::string& target = {}, HRESULT result = E_FAIL);
    void ClearFailures() { failures_.clear(); }
    // The last value set on a parameter by full name; empty when none was set.
    std::vector<unsigned char> ValueOf(const std::string& parameter) const;
    D3DXHANDLE HandleOf(const std::string& fullName);
    ULONG ReferenceCount() const { return references_; }
    // The technique set last, by name (empty before SetTechnique).
    const std::string& CurrentTechnique() const { return currentTechnique_; }

    // ---- IUnknown (the test owns the object; a count of 0 does not free it) ---------------------
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- ID3DXEffect ---------------------------------------------------------------------------
    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
    HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) override;
    D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;
    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override;
    D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) override;
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) override;

    HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL b) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* b) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT n) override;
    HRESULT GetInt(D3DXHANDLE parameter, INT* n) override;
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT f) override;
    HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* f) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT GetString(D3DXHANDLE parameter, LPCSTR* string) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;

    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;

    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

private:
    struct Resolved {
        std::string name;
        bool byName = false;
    };
    Resolved Resolve(D3DXHANDLE handle) const;
    bool Knows(const std::string& fullName) const;
    bool Failing(const std::string& method, const std::string& target) const;
    // Appends a call addressed to handle; fills target, byName and result.
    EffectCall& Record(const std::string& method, D3DXHANDLE handle);
    D3DXHANDLE Lookup(EffectCall& call, const std::string& fullName);
    HRESULT Store(EffectCall& call, const void* data, UINT bytes);
    HRESULT Load(EffectCall& call, void* data, UINT bytes);
    const Technique* FindTechnique(const std::string& name) const;

    std::vector<std::string> parameters_;
    std::vector<Technique> techniques_;
    // Stable storage: a handle is the address of its name's characters.
    std::deque<std::string> handleNames_;
    std::map<std::string, D3DXHANDLE> handles_;
    std::map<std::string, std::vector<unsigned char>> values_;
    std::map<std::string, IDirect3DBaseTexture9*> textures_;
    struct Failure {
        std::string method, target;
        HRESULT result;
    };
    std::vector<Failure> failures_;
    std::vector<EffectCall> calls_;
    std::string currentTechnique_;
    ULONG references_ = 1;
};

}  // namespace vellmora::fakes
