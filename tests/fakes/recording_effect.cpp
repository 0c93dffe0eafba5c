/*
 * Implements the effect interface in memory: nothing is drawn, and answers come from lists of
 * names, stored bytes and registered failures. Each interface method first calls Record, which
 * logs the call, turns the handle into a full name and applies matching failures. Setters of plain
 * values then go through Store, their getters through Load, and most handle lookups through
 * Lookup. The full name is the common key for handles, values and textures, so a parameter
 * addressed by handle or by name string reaches the same entry. Methods go on filling in the
 * logged call after Record returns it.
 */
#include "recording_effect.h"

#include <algorithm>
#include <cstring>

namespace vellmora::fakes {

// The first number is 1, so the default 0 in a call record means that none was assigned. The
// counter never restarts, so calls made after ClearCalls still sort after earlier ones.
std::uint64_t NextCallSequence() {
    static std::uint64_t sequence = 0;
    return ++sequence;
}

// For "lights", 2 and {"radius"} this gives lights, lights[0], lights[0].radius, lights[1],
// lights[1].radius. A count of zero or less leaves just the array name.
std::vector<std::string> StructArrayNames(const std::string& name, int count, const std::vector<std::string>& members) {
    std::vector<std::string> names{name};
    for (int i = 0; i < count; ++i) {
        const std::string element = name + "[" + std::to_string(i) + "]";
        names.push_back(element);
        for (const std::string& member : members) {
            names.push_back(element + "." + member);
        }
    }
    return names;
}

// Size is rounded down to whole floats: 16 bytes give 4 values, and a trailing remainder of 1 to 3
// bytes is dropped. The bytes are copied rather than cast because the buffer does not hold float
// objects.
std::vector<float> EffectCall::Floats() const {
    std::vector<float> floats(data.size() / sizeof(float));
    if (!floats.empty()) {
        std::memcpy(floats.data(), data.data(), floats.size() * sizeof(float));
    }
    return floats;
}

// An index past the end reads as 0, so a test that must tell a missing value from a real zero has
// to look at the size of data.
float EffectCall::Float(std::size_t i) const {
    const std::vector<float> floats = Floats();
    return i < floats.size() ? floats[i] : 0.0f;
}

// Copies the raw bytes without conversion: after SetFloat with 1.0f this returns 1065353216, the
// bit pattern 0x3F800000. With no data the result is 0.
int EffectCall::Int() const {
    int n = 0;
    if (!data.empty()) {
        std::memcpy(&n, data.data(), std::min(data.size(), sizeof(n)));
    }
    return n;
}

D3DXMATRIX EffectCall::Matrix() const {
    D3DXMATRIX m;
    if (!data.empty()) {
        std::memcpy(&m, data.data(), std::min(data.size(), sizeof(m)));
    }
    return m;
}

// The order of both lists is kept, and the index lookups count by it.
RecordingEffect::RecordingEffect(std::vector<std::string> parameters, std::vector<Technique> techniques)
    : parameters_(std::move(parameters)), techniques_(std::move(techniques)) {}

// Returns copies, so the result stays usable after ClearCalls or further calls on the effect,
// unlike references into Calls().
std::vector<EffectCall> RecordingEffect::CallsOf(const std::string& method) const {
    std::vector<EffectCall> selected;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(selected),
                 [&](const EffectCall& call) { return call.method == method; });
    return selected;
}

// Entries add up rather than replace each other. An empty target matches every target of the
// method.
void RecordingEffect::Fail(const std::string& method, const std::string& target, HRESULT result) {
    failures_.push_back({method, target, result});
}

// An empty result can also mean that zero bytes were stored. Textures are kept apart and do not
// show up here.
std::vector<unsigned char> RecordingEffect::ValueOf(const std::string& parameter) const {
    const auto found = values_.find(parameter);
    return found == values_.end() ? std::vector<unsigned char>{} : found->second;
}

// Gives one pointer per name for the life of the effect, which is what lets Resolve compare
// addresses. The name is not checked against the known parameters, so callers do that first where
// it matters.
D3DXHANDLE RecordingEffect::HandleOf(const std::string& fullName) {
    const auto found = handles_.find(fullName);
    if (found != handles_.end()) {
        return found->second;
    }
    // The pointer must be taken from the stored copy, not from the argument, which may be a
    // temporary. Appending to a deque leaves existing strings in place; a vector could move short
    // strings and invalidate handles already given out.
    handleNames_.push_back(fullName);
    const D3DXHANDLE handle = handleNames_.back().c_str();
    handles_.emplace(fullName, handle);
    return handle;
}

// Compares addresses, not text: the pointer issued for "cameraPos" is a handle, while a literal
// "cameraPos" at another address counts as a name. A pointer that was not issued is read as a
// zero-terminated string, so it must point to one.
RecordingEffect::Resolved RecordingEffect::Resolve(D3DXHANDLE handle) const {
    if (handle == nullptr) {
        return {};
    }
    for (const auto& [name, issued] : handles_) {
        if (issued == handle) {
            return {name, false};
        }
    }
    return {handle, true};
}

// Matches exact full names of parameters and techniques. Pass names such as
// "PerPixelPointLighting.P0" are in neither list and are therefore not known here.
bool RecordingEffect::Knows(const std::string& fullName) const {
    return std::find(parameters_.begin(), parameters_.end(), fullName) != parameters_.end() ||
           FindTechnique(fullName) != nullptr;
}

// The pointer refers into techniques_, which is not changed after construction, so it stays valid
// as long as the effect.
const RecordingEffect::Technique* RecordingEffect::FindTechnique(const std::string& name) const {
    const auto found =
        std::find_if(techniques_.begin(), techniques_.end(), [&](const Technique& t) { return t.name == name; });
    return found == techniques_.end() ? nullptr : &*found;
}

// Needed by methods whose target is settled only after Record has run, such as lookups, where
// Record sees the parent and not the name being sought.
bool RecordingEffect::Failing(const std::string& method, const std::string& target) const {
    return std::any_of(failures_.begin(), failures_.end(), [&](const Failure& f) {
        return f.method == method && (f.target.empty() || f.target == target);
    });
}

// The returned reference points into the calls_ vector. It is good only until the next Record,
// which may reallocate the vector, or until ClearCalls.
EffectCall& RecordingEffect::Record(const std::string& method, D3DXHANDLE handle) {
    EffectCall call;
    call.sequence = NextCallSequence();
    call.method = method;
    call.handle = handle;
    const Resolved resolved = Resolve(handle);
    call.byName = resolved.byName;
    call.target = resolved.name;
    // There is no early exit, so the latest matching entry wins: a general E_FAIL followed by a
    // more specific code for one target yields the specific code for that target.
    for (const Failure& f : failures_) {
        if (f.method == method && (f.target.empty() || f.target == call.target)) {
            call.result = f.result;
        }
    }
    calls_.push_back(std::move(call));
    return calls_.back();
}

// Tests failures against the name looked up, so Fail("GetParameterByName", "cameraPos") works
// although the logged target is the parent. A name the effect does not have ends the same way as a
// chosen failure: E_FAIL in the log and a null handle.
D3DXHANDLE RecordingEffect::Lookup(EffectCall& call, const std::string& fullName) {
    if (Failing(call.method, fullName) || !Knows(fullName)) {
        call.result = E_FAIL;
        return nullptr;
    }
    call.returned = HandleOf(fullName);
    return call.returned;
}

HRESULT RecordingEffect::Store(EffectCall& call, const void* data, UINT bytes) {
    // The bytes are logged before the failure checks, so a test can see what a rejected call tried
    // to set. The stored value changes only on success.
    if (data != nullptr) {
        const auto* first = static_cast<const unsigned char*>(data);
        call.data.assign(first, first + bytes);
    }
    if (FAILED(call.result)) {
        return call.result;
    }
    if (data == nullptr || !Knows(call.target)) {
        call.result = D3DERR_INVALIDCALL;
        return call.result;
    }
    // Replaces the whole previous value, including its size. Entries are independent: setting
    // "lights[1]" as a block does not change what is stored for "lights[1].radius".
    values_[call.target] = call.data;
    return S_OK;
}

// A known parameter that was never set is still an invalid call, since there is no default value
// to report. On failure the caller's buffer is left untouched.
HRESULT RecordingEffect::Load(EffectCall& call, void* data, UINT bytes) {
    if (FAILED(call.result)) {
        return call.result;
    }
    const auto found = values_.find(call.target);
    if (data == nullptr || found == values_.end()) {
        call.result = D3DERR_INVALIDCALL;
        return call.result;
    }
    // Clearing first covers a stored value shorter than the request: after SetFloat with 2.0f,
    // GetVector yields (2, 0, 0, 0). A longer value is cut to the requested size. The type used to
    // set the value is not compared.
    std::memset(data, 0, bytes);
    if (!found->second.empty()) {
        std::memcpy(data, found->second.data(), std::min<std::size_t>(bytes, found->second.size()));
    }
    return S_OK;
}

ULONG RecordingEffect::AddRef() {
    Record("AddRef", nullptr);
    return ++references_;
}

ULONG RecordingEffect::Release() {
    Record("Release", nullptr);
    // Stops at 0, because the unsigned count would otherwise wrap to its maximum.
    if (references_ > 0) {
        --references_;
    }
    return references_;
}

HRESULT RecordingEffect::GetDesc(D3DXEFFECT_DESC* desc) {
    EffectCall& call = Record("GetDesc", nullptr);
    if (FAILED(call.result) || desc == nullptr) {
        return desc == nullptr ? D3DERR_INVALIDCALL : call.result;
    }
    // Counts top-level parameters only: "lights" counts, while "lights[0]" and "lights[0].radius"
    // do not. GetParameter with a null parent selects by the same rule, so the count matches its
    // index range.
    const auto topLevel = std::count_if(parameters_.begin(), parameters_.end(), [](const std::string& p) {
        return p.find_first_of(".[") == std::string::npos;
    });
    *desc = {"RecordingEffect", static_cast<UINT>(topLevel), static_cast<UINT>(techniques_.size()), 0};
    return S_OK;
}

HRESULT RecordingEffect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) {
    EffectCall& call = Record("GetParameterDesc", parameter);
    if (FAILED(call.result)) {
        return call.result;
    }
    if (desc == nullptr || !Knows(call.target)) {
        return call.result = D3DERR_INVALIDCALL;
    }
    *desc = {};
    // Only the name is filled in; every other field stays zero, so code that reads element or
    // member counts from here gets 0. The name points to storage owned by the effect.
    desc->Name = HandleOf(call.target);
    return S_OK;
}

HRESULT RecordingEffect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) {
    EffectCall& call = Record("GetTechniqueDesc", technique);
    if (FAILED(call.result)) {
        return call.result;
    }
    const Technique* found = FindTechnique(call.target);
    if (desc == nullptr || found == nullptr) {
        return call.result = D3DERR_INVALIDCALL;
    }
    *desc = {HandleOf(found->name), found->passes, 0};
    return S_OK;
}

HRESULT RecordingEffect::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) {
    EffectCall& call = Record("GetPassDesc", pass);
    if (FAILED(call.result)) {
        return call.result;
    }
    // A name string is refused even if it spells a pass, because Knows cannot confirm pass names.
    // A handle from GetPass is accepted.
    if (desc == nullptr || call.target.empty() || call.byName) {
        return call.result = D3DERR_INVALIDCALL;
    }
    *desc = {HandleOf(call.target), 0};
    return S_OK;
}

D3DXHANDLE RecordingEffect::GetParameter(D3DXHANDLE parent, UINT index) {
    EffectCall& call = Record("GetParameter", parent);
    call.index = index;
    std::vector<std::string> children;
    for (const std::string& p : parameters_) {
        // Without a parent, names holding "." or "[" are skipped. With parent "lights[1]",
        // "lights[1].radius" qualifies: the prefix "lights[1]." matches and the search from
        // position 10 finds no deeper level. Parent "lights" does not list "lights[1]"; elements
        // are reached through GetParameterElement.
        const bool child = call.target.empty() ? p.find_first_of(".[") == std::string::npos
                                               : p.rfind(call.target + ".", 0) == 0 &&
                                                     p.find_first_of(".[", call.target.size() + 1) == std::string::npos;
        if (child) {
            children.push_back(p);
        }
    }
    if (index >= children.size()) {
        call.result = E_FAIL;
        return nullptr;
    }
    return Lookup(call, children[index]);
}

D3DXHANDLE RecordingEffect::GetParameterByName(D3DXHANDLE parent, LPCSTR name) {
    EffectCall& call = Record("GetParameterByName", parent);
    call.name = name != nullptr ? name : "";
    // A parent given as an empty string must not fall through to the top-level search that a null
    // parent gets.
    if (parent != nullptr && call.target.empty()) {
        call.result = E_FAIL;
        return nullptr;
    }
    // Parent "lights[1]" with name "radius" looks up "lights[1].radius". With a null parent the
    // name may itself be such a full path.
    return Lookup(call, call.target.empty() ? call.name : call.target + "." + call.name);
}

// Semantics are not modelled, so the lookup is logged and then finds nothing.
D3DXHANDLE RecordingEffect::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) {
    EffectCall& call = Record("GetParameterBySemantic", parent);
    call.name = semantic != nullptr ? semantic : "";
    call.result = E_FAIL;
    return nullptr;
}

D3DXHANDLE RecordingEffect::GetParameterElement(D3DXHANDLE parameter, UINT index) {
    EffectCall& call = Record("GetParameterElement", parameter);
    call.index = index;
    if (call.target.empty()) {
        call.result = E_FAIL;
        return nullptr;
    }
    // "lights" with index 1 becomes "lights[1]", which must itself be in the parameter list;
    // StructArrayNames adds these element names.
    return Lookup(call, call.target + "[" + std::to_string(index) + "]");
}

D3DXHANDLE RecordingEffect::GetTechnique(UINT index) {
    EffectCall& call = Record("GetTechnique", nullptr);
    call.index = index;
    if (index >= techniques_.size()) {
        call.result = E_FAIL;
        return nullptr;
    }
    return Lookup(call, techniques_[index].name);
}

D3DXHANDLE RecordingEffect::GetTechniqueByName(LPCSTR name) {
    EffectCall& call = Record("GetTechniqueByName", nullptr);
    call.name = name != nullptr ? name : "";
    // Checked before Lookup because Lookup also accepts parameter names, which must not be
    // returned as techniques.
    if (FindTechnique(call.name) == nullptr) {
        call.result = E_FAIL;
        return nullptr;
    }
    return Lookup(call, call.name);
}

D3DXHANDLE RecordingEffect::GetPass(D3DXHANDLE technique, UINT index) {
    EffectCall& call = Record("GetPass", technique);
    call.index = index;
    const Technique* found = FindTechnique(call.target);
    if (found == nullptr || index >= found->passes || Failing(call.method, call.target)) {
        call.result = E_FAIL;
        return nullptr;
    }
    // Issues the handle directly, since Lookup would reject a pass name as unknown. Index 0 of
    // "PerPixelPointLighting" gives "PerPixelPointLighting.P0". Failures for this method are
    // matched by technique name.
    call.returned = HandleOf(found->name + ".P" + std::to_string(index));
    return call.returned;
}

// Annotations are not modelled; both annotation lookups log their arguments and return null.
D3DXHANDLE RecordingEffect::GetAnnotation(D3DXHANDLE object, UINT index) {
    EffectCall& call = Record("GetAnnotation", object);
    call.index = index;
    call.result = E_FAIL;
    return nullptr;
}

D3DXHANDLE RecordingEffect::GetAnnotationByName(D3DXHANDLE object, LPCSTR name) {
    EffectCall& call = Record("GetAnnotationByName", object);
    call.name = name != nullptr ? name : "";
    call.result = E_FAIL;
    return nullptr;
}

HRESULT RecordingEffect::SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) {
    EffectCall& call = Record("SetValue", parameter);
    call.index = bytes;
    return Store(call, data, bytes);
}

HRESULT RecordingEffect::GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) {
    EffectCall& call = Record("GetValue", parameter);
    call.index = bytes;
    return Load(call, data, bytes);
}

HRESULT RecordingEffect::SetBool(D3DXHANDLE parameter, BOOL b) {
    EffectCall& call = Record("SetBool", parameter);
    return Store(call, &b, sizeof(b));
}

// sizeof does not evaluate its operand, so a null pointer is not read here and reaches Load, which
// rejects it. The other typed getters rely on this too.
HRESULT RecordingEffect::GetBool(D3DXHANDLE parameter, BOOL* b) {
    EffectCall& call = Record("GetBool", parameter);
    return Load(call, b, sizeof(*b));
}

HRESULT RecordingEffect::SetInt(D3DXHANDLE parameter, INT n) {
    EffectCall& call = Record("SetInt", parameter);
    return Store(call, &n, sizeof(n));
}

HRESULT RecordingEffect::GetInt(D3DXHANDLE parameter, INT* n) {
    EffectCall& call = Record("GetInt", parameter);
    return Load(call, n, sizeof(*n));
}

HRESULT RecordingEffect::SetFloat(D3DXHANDLE parameter, FLOAT f) {
    EffectCall& call = Record("SetFloat", parameter);
    return Store(call, &f, sizeof(f));
}

HRESULT RecordingEffect::GetFloat(D3DXHANDLE parameter, FLOAT* f) {
    EffectCall& call = Record("GetFloat", parameter);
    return Load(call, f, sizeof(*f));
}

// A null vector is passed on to Store, which logs the call without data and returns
// D3DERR_INVALIDCALL.
HRESULT RecordingEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
    EffectCall& call = Record("SetVector", parameter);
    return Store(call, vector, sizeof(D3DXVECTOR4));
}

HRESULT RecordingEffect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) {
    EffectCall& call = Record("GetVector", parameter);
    return Load(call, vector, sizeof(*vector));
}

HRESULT RecordingEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    EffectCall& call = Record("SetMatrix", parameter);
    return Store(call, matrix, sizeof(D3DXMATRIX));
}

HRESULT RecordingEffect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) {
    EffectCall& call = Record("GetMatrix", parameter);
    return Load(call, matrix, sizeof(*matrix));
}

// Fails even for known parameters, as strings are not kept. A failure code chosen by the test
// takes precedence, and the output is cleared either way.
HRESULT RecordingEffect::GetString(D3DXHANDLE parameter, LPCSTR* string) {
    EffectCall& call = Record("GetString", parameter);
    if (SUCCEEDED(call.result)) {
        call.result = D3DERR_INVALIDCALL;
    }
    if (string != nullptr) {
        *string = nullptr;
    }
    return call.result;
}

// Keeps the bare pointer without AddRef, so the texture must outlive any later use through
// GetTexture. Null is a valid value and is then reported by GetTexture with S_OK.
HRESULT RecordingEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
    EffectCall& call = Record("SetTexture", parameter);
    call.object = texture;
    if (FAILED(call.result)) {
        return call.result;
    }
    if (!Knows(call.target)) {
        return call.result = D3DERR_INVALIDCALL;
    }
    textures_[call.target] = texture;
    return S_OK;
}

HRESULT RecordingEffect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) {
    EffectCall& call = Record("GetTexture", parameter);
    if (FAILED(call.result)) {
        return call.result;
    }
    const auto found = textures_.find(call.target);
    if (texture == nullptr || found == textures_.end()) {
        return call.result = D3DERR_INVALIDCALL;
    }
    // Handed out without a reference, so the recording stays free of the texture's count.
    *texture = found->second;
    return S_OK;
}

// A rejected call leaves the previous technique current, so Begin goes on using that one.
HRESULT RecordingEffect::SetTechnique(D3DXHANDLE technique) {
    EffectCall& call = Record("SetTechnique", technique);
    if (FAILED(call.result)) {
        return call.result;
    }
    if (FindTechnique(call.target) == nullptr) {
        return call.result = D3DERR_INVALIDCALL;
    }
    currentTechnique_ = call.target;
    return S_OK;
}

D3DXHANDLE RecordingEffect::GetCurrentTechnique() {
    EffectCall& call = Record("GetCurrentTechnique", nullptr);
    if (currentTechnique_.empty() || FAILED(call.result)) {
        return nullptr;
    }
    call.returned = HandleOf(currentTechnique_);
    return call.returned;
}

HRESULT RecordingEffect::Begin(UINT* passes, DWORD flags) {
    EffectCall& call = Record("Begin", nullptr);
    // Begin takes no handle, so Record saw an empty target. The current technique is filled in
    // here and failures are tested again, which makes one registered for that technique name take
    // effect.
    call.target = currentTechnique_;
    call.flags = flags;
    if (Failing(call.method, call.target)) {
        call.result = E_FAIL;
    }
    if (FAILED(call.result)) {
        return call.result;
    }
    const Technique* technique = FindTechnique(currentTechnique_);
    // Before any SetTechnique the first technique supplies the pass count, though the logged
    // target stays empty. An effect built without techniques reports one pass, so a caller's pass
    // loop still runs.
    if (technique == nullptr && !techniques_.empty()) {
        technique = &techniques_.front();
    }
    call.index = technique != nullptr ? technique->passes : 1;
    if (passes != nullptr) {
        *passes = call.index;
    }
    return S_OK;
}

// Logs the pass index without comparing it with the technique's pass count or requiring a Begin
// first; tests check the order through the log.
HRESULT RecordingEffect::BeginPass(UINT pass) {
    EffectCall& call = Record("BeginPass", nullptr);
    call.target = currentTechnique_;
    call.index = pass;
    if (Failing(call.method, call.target)) {
        call.result = E_FAIL;
    }
    return call.result;
}

// These calls have no target, so only failures registered without one apply to them. They change
// no stored values: setters take effect at once, with or without CommitChanges.
HRESULT RecordingEffect::CommitChanges() { return Record("CommitChanges", nullptr).result; }
HRESULT RecordingEffect::EndPass() { return Record("EndPass", nullptr).result; }
HRESULT RecordingEffect::End() { return Record("End", nullptr).result; }
HRESULT RecordingEffect::OnLostDevice() { return Record("OnLostDevice", nullptr).result; }
HRESULT RecordingEffect::OnResetDevice() { return Record("OnResetDevice", nullptr).result; }

}  // namespace vellmora::fakes
