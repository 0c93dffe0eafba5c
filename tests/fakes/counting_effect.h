// An ID3DXEffect that forwards to a RecordingEffect and fails chosen occurrences of a method
// (the third Begin, the second BeginPass), which a failure by method and target cannot express.
#pragma once

#include <map>
#include <set>
#include <string>

#include "recording_effect.h"

namespace vellmora::fakes {

// SetTechnique, Begin and BeginPass pass through Counted; the other methods go straight to the
// inner effect and are not counted. A FailOccurrence rule therefore works for those three names
// only, and another method needs the same wrapping before it can be failed this way.
class CountingEffect final : public ID3DXEffect {
public:
    // Only a reference is kept, so the inner effect must outlive this wrapper.
    explicit CountingEffect(RecordingEffect& inner) : inner_(inner) {}
    // The n-th call (from 1) of method fails; the inner effect logs it as failed.
    void FailOccurrence(const std::string& method, int n) { failing_[method].insert(n); }
    // Calls made directly on the inner effect do not advance the counts kept here.
    RecordingEffect& Inner() { return inner_; }

    // Reference counting is the inner effect's business. Nothing here deletes the wrapper when a
    // count reaches zero, so its lifetime stays with whoever created it.
    ULONG AddRef() override { return inner_.AddRef(); }
    ULONG Release() override { return inner_.Release(); }
    HRESULT GetDesc(D3DXEFFECT_DESC* d) override { return inner_.GetDesc(d); }
    HRESULT GetParameterDesc(D3DXHANDLE p, D3DXPARAMETER_DESC* d) override { return inner_.GetParameterDesc(p, d); }
    HRESULT GetTechniqueDesc(D3DXHANDLE t, D3DXTECHNIQUE_DESC* d) override { return inner_.GetTechniqueDesc(t, d); }
    HRESULT GetPassDesc(D3DXHANDLE p, D3DXPASS_DESC* d) override { return inner_.GetPassDesc(p, d); }
    D3DXHANDLE GetParameter(D3DXHANDLE p, UINT i) override { return inner_.GetParameter(p, i); }
    D3DXHANDLE GetParameterByName(D3DXHANDLE p, LPCSTR n) override { return inner_.GetParameterByName(p, n); }
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE p, LPCSTR s) override { return inner_.GetParameterBySemantic(p, s); }
    D3DXHANDLE GetParameterElement(D3DXHANDLE p, UINT i) override { return inner_.GetParameterElement(p, i); }
    D3DXHANDLE GetTechnique(UINT i) override { return inner_.GetTechnique(i); }
    D3DXHANDLE GetTechniqueByName(LPCSTR n) override { return inner_.GetTechniqueByName(n); }
    D3DXHANDLE GetPass(D3DXHANDLE t, UINT i) override { return inner_.GetPass(t, i); }
    D3DXHANDLE GetAnnotation(D3DXHANDLE o, UINT i) override { return inner_.GetAnnotation(o, i); }
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE o, LPCSTR n) override { return inner_.GetAnnotationByName(o, n); }
    HRESULT SetValue(D3DXHANDLE p, LPCVOID d, UINT b) override { return inner_.SetValue(p, d, b); }
    HRESULT GetValue(D3DXHANDLE p, LPVOID d, UINT b) override { return inner_.GetValue(p, d, b); }
    HRESULT SetBool(D3DXHANDLE p, BOOL b) override { return inner_.SetBool(p, b); }
    HRESULT GetBool(D3DXHANDLE p, BOOL* b) override { return inner_.GetBool(p, b); }
    HRESULT SetInt(D3DXHANDLE p, INT n) override { return inner_.SetInt(p, n); }
    HRESULT GetInt(D3DXHANDLE p, INT* n) override { return inner_.GetInt(p, n); }
    HRESULT SetFloat(D3DXHANDLE p, FLOAT f) override { return inner_.SetFloat(p, f); }
    HRESULT GetFloat(D3DXHANDLE p, FLOAT* f) override { return inner_.GetFloat(p, f); }
    HRESULT SetVector(D3DXHANDLE p, const D3DXVECTOR4* v) override { return inner_.SetVector(p, v); }
    HRESULT GetVector(D3DXHANDLE p, D3DXVECTOR4* v) override { return inner_.GetVector(p, v); }
    HRESULT SetMatrix(D3DXHANDLE p, const D3DXMATRIX* m) override { return inner_.SetMatrix(p, m); }
    HRESULT GetMatrix(D3DXHANDLE p, D3DXMATRIX* m) override { return inner_.GetMatrix(p, m); }
    HRESULT GetString(D3DXHANDLE p, LPCSTR* s) override { return inner_.GetString(p, s); }
    HRESULT SetTexture(D3DXHANDLE p, IDirect3DBaseTexture9* t) override { return inner_.SetTexture(p, t); }
    HRESULT GetTexture(D3DXHANDLE p, IDirect3DBaseTexture9** t) override { return inner_.GetTexture(p, t); }
    // The string is the key for both the count and the rule, and is also what the inner effect is
    // told to fail, so it must match the name given to FailOccurrence exactly.
    HRESULT SetTechnique(D3DXHANDLE t) override {
        return Counted("SetTechnique", [&] { return inner_.SetTechnique(t); });
    }
    D3DXHANDLE GetCurrentTechnique() override { return inner_.GetCurrentTechnique(); }
    HRESULT Begin(UINT* passes, DWORD flags) override {
        return Counted("Begin", [&] { return inner_.Begin(passes, flags); });
    }
    HRESULT BeginPass(UINT pass) override {
        return Counted("BeginPass", [&] { return inner_.BeginPass(pass); });
    }
    HRESULT CommitChanges() override { return inner_.CommitChanges(); }
    HRESULT EndPass() override { return inner_.EndPass(); }
    HRESULT End() override { return inner_.End(); }
    HRESULT OnLostDevice() override { return inner_.OnLostDevice(); }
    HRESULT OnResetDevice() override { return inner_.OnResetDevice(); }

private:
    // Counts the call, then either forwards it or forwards it with a failure armed. After
    // FailOccurrence("Begin", 3), the first two Begin calls go through as usual, the third is made
    // to fail and the fourth goes through again.
    template <class Call>
    HRESULT Counted(const std::string& method, Call call) {
        // A new key starts at zero and is raised before the test, so the first call is number 1,
        // as FailOccurrence counts.
        const int n = ++seen_[method];
        // A method without rules gets an empty set here, which contains no number, so its calls
        // are forwarded.
        if (failing_[method].count(n) == 0) {
            return call();
        }
        // The call is still made on a failing occurrence, because the inner effect does the
        // logging. The failure is armed just before it and cleared just after, so that it does not
        // carry over to later calls; the result is held in hr meanwhile.
        inner_.Fail(method);
        const HRESULT hr = call();
        inner_.ClearFailures();
        return hr;
    }

    RecordingEffect& inner_;
    // Several occurrences of one method can be listed; adding the same number twice changes
    // nothing. Entries stay after they have fired, which is harmless because a count never comes
    // back to the same number.
    std::map<std::string, std::set<int>> failing_;
    // Counts run from construction and include the failed calls; they are not reset.
    std::map<std::string, int> seen_;
};

}  // namespace vellmora::fakes
