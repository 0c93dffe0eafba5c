/*
 * Runs a compiled effect on a Direct3D 9 device whose drawing goes through OpenGL. The constructor
 * turns the compiled declarations into techniques, passes, samplers and a parameter table, and
 * callers address these by opaque handles or by name. A frame calls Begin, which saves device
 * states, then BeginPass, which sends states, textures, program, uniforms and the parameter block,
 * and finally EndPass and End, which restores what was saved. CommitChanges repeats the
 * parameter-dependent part of BeginPass inside an open pass. Parameter changes reach the GPU only
 * through those two calls, and begun_ and activePass_ enforce the order.
 */
#include "effect.h"

#include <d3d9_gl_checks.h>
#include <d3d9_gl_interop.h>
#include <layer_log.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vellmora::d3dx::effect {
namespace {

// The null check comes first because comparing a std::string with a null pointer is undefined; a
// null name matches nothing.
bool SameName(const std::string& name, LPCSTR other) { return other != nullptr && name == other; }

}  // namespace

Effect::Effect(IDirect3DDevice9* device, CompiledEffect compiled)
    : device_(device),
      states_(device),
      statistics_(vellmora::d3d9::FrameStatisticsOf(device)),
      table_(compiled.source, compiled.block),
      nodeCount_(0),
      saved_(device) {
    device_->AddRef();
    stageUniforms_ = std::move(compiled.stageUniforms);
    for (std::size_t t = 0; t < compiled.source.techniques.size(); ++t) {
        TechniqueDecl& decl = compiled.source.techniques[t];
        Technique technique{decl.name, table_.BuildAnnotations(decl.annotations), {}, {}};
        for (std::size_t p = 0; p < decl.passes.size(); ++p) {
            PassDecl& pass = decl.passes[p];
            // Mirrors the values in renderStates, so that BeginPass can ask with one comparison
            // whether the device already has them all.
            StateValueSet<d3d9::kRenderStateCount> held;
            std::vector<StateExpressionValue> expressions;
            for (std::size_t i = 0; i < pass.renderStates.size(); ++i) {
                const RenderState& s = pass.renderStates[i];
                held.Add(d3d9::RenderStateIndex(s.state), s.value);
                // The index i ties the expression to its entry in renderStates, which is where
                // EvaluateStates writes the result. The order of that list must therefore not
                // change later.
                if (s.expression) expressions.emplace_back(i, *s.expression);
            }
            technique.passes.push_back({pass.name, table_.BuildAnnotations(pass.annotations), pass.renderStates, held,
                                        std::move(expressions), std::move(compiled.passes[t][p]), 0, 0});
        }
        // Begin saves once, before it is known which passes will run, so the rows of all passes
        // are joined. If pass 0 sets one state and pass 1 another, the rows of both are saved.
        for (const Pass& pass : technique.passes) {
            for (const RenderState& s : pass.renderStates) technique.savedRows |= DeviceStateSaver::RowBit(s.state);
        }
        // Technique and pass handles are the addresses of these elements, and current_ and
        // lastTechnique_ point at them too. Once the constructor has finished, techniques_ and its
        // pass lists must not grow or be reordered, or handles already given out would dangle.
        techniques_.push_back(std::move(technique));
    }
    // Every node has its handle, the annotations of techniques and passes too.
    nodeCount_ = table_.Nodes().size();
    // These arrays are sized by the final node count, so they must come after the loop above:
    // BuildAnnotations adds nodes to the table, and an earlier count would leave those without a
    // place.
    nodeHandles_ = std::make_unique<char[]>(nodeCount_);
    textures_.assign(nodeCount_, nullptr);
    for (int node : table_.TopLevel()) {
        const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
        if (n.sampler < 0) continue;
        // The third member is an index into textures_, not a stage: the node of the texture the
        // sampler names, or the sampler's own node when it names none. ApplySamplers reads the
        // texture from that slot on every pass.
        Sampler sampler{node,
                        static_cast<DWORD>(n.sampler),
                        static_cast<std::size_t>(n.texture >= 0 ? n.texture : node),
                        {},
                        n.samplerStates,
                        {}};
        SamplerSave save{static_cast<DWORD>(n.sampler), 0};
        for (std::size_t i = 0; i < n.samplerStates.size(); ++i) {
            const SamplerState& s = n.samplerStates[i];
            if (s.expression) sampler.expressions.emplace_back(i, *s.expression);
            // A type the device does not have is no entry: the set is never held and the state always sent.
            const bool known = (DeviceStateSaver::TypeBit(s.state) & d3d9::SamplerStateValues::kTypeBits) != 0;
            sampler.heldStates.Add(known ? static_cast<std::size_t>(s.state) : d3d9::SamplerStateValues::kStates,
                                   s.value);
            save.types |= DeviceStateSaver::TypeBit(s.state);
        }
        samplers_.push_back(sampler);
        // Only stages within the saver's range are recorded, and only the state types this sampler
        // sets, so Begin saves no more than the effect can change.
        if (save.stage < DeviceStateSaver::kStages && save.types != 0) savedSamplerStates_.push_back(save);
    }
    if (table_.BlockSize() > 0) {
        GLint alignment = 0;
        // glBindBufferRange accepts only offsets that are multiples of this alignment, so the ring
        // has to know it. With an alignment of 256, offset 512 can be bound and offset 80 cannot.
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        block_ = std::make_unique<GlStreamRing>(table_.BlockSize(), static_cast<std::size_t>(alignment),
                                                vellmora::d3d9::FrameEnds(device_));
    }
    // The first technique is the default, so Begin works without a SetTechnique before it.
    if (!techniques_.empty()) current_ = &techniques_.front();
}

// The order matters. The GL context is made current before GL objects are deleted, and the device
// forgets the program names while the programs still exist, since GL may give a deleted name to a
// new program. The device reference is released last because the steps before it use the device.
Effect::~Effect() {
    vellmora::d3d9::MakeDeviceCurrent(device_);
    for (const StageUniforms& u : stageUniforms_) {
        if (u.fixedFunction) vellmora::d3d9::ForgetFixedFunctionProgram(device_, u.fixedFunctionUniforms.program);
        if (!u.vertexInputs.empty()) vellmora::d3d9::ForgetVertexInputs(device_, u.fixedFunctionUniforms.program);
    }
    for (IDirect3DBaseTexture9* texture : textures_) {
        if (texture != nullptr) texture->Release();
    }
    techniques_.clear();
    block_.reset();
    device_->Release();
}

// ---- handles ----

int Effect::NewNodeByName(D3DXHANDLE handle) const {
    if (handle == nullptr) return -1;
    // Techniques and passes are not read as names; checked by address range, not one by one.
    if (Within(techniques_, handle)) return -1;
    for (const Technique& t : techniques_) {
        if (Within(t.passes, handle)) return -1;
    }
    return table_.FindText(handle);
}

Effect::Technique* Effect::FindTechniqueByName(D3DXHANDLE handle) {
    // The handle is read as a string only after parameters and passes are excluded, because those
    // handles do not point at text.
    if (handle == nullptr || Node(handle) >= 0 || FindPass(handle) != nullptr) return nullptr;
    for (Technique& t : techniques_) {
        if (SameName(t.name, handle)) return &t;
    }
    return nullptr;
}

// Compares addresses and never reads through the handle, so it can be asked about a pointer of any
// kind, a name included. Passes are not found by name here.
Effect::Pass* Effect::FindPass(D3DXHANDLE handle) {
    for (Technique& t : techniques_) {
        for (Pass& p : t.passes) {
            if (reinterpret_cast<const Pass*>(handle) == &p) return &p;
        }
    }
    return nullptr;
}

// Addresses of passes and techniques are tried before anything that may read the handle as text.
// For a plain name the parameter is asked before the technique, so a parameter wins when both
// carry the same name.
const std::vector<int>* Effect::AnnotationsOf(D3DXHANDLE object) {
    if (Pass* pass = FindPass(object)) return &pass->annotations;
    for (Technique& t : techniques_) {
        if (reinterpret_cast<const Technique*>(object) == &t) return &t.annotations;
    }
    const int node = Node(object);
    if (node >= 0) return &table_.Nodes()[static_cast<std::size_t>(node)].annotations;
    if (Technique* t = FindTechnique(object)) return &t->annotations;
    return nullptr;
}

D3DXHANDLE Effect::GetParameter(D3DXHANDLE parent, UINT index) {
    if (parent == nullptr) {
        return index < table_.TopLevel().size() ? Handle(table_.TopLevel()[index]) : nullptr;
    }
    const int node = Node(parent);
    if (node < 0) return nullptr;
    // Only a single struct lists members. An array of structs gives null here; its members are
    // reached through one of its elements.
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    return n.base == BaseType::Struct && n.elements == 0 && index < n.children.size() ? Handle(n.children[index])
                                                                                     : nullptr;
}

// The quick path asks the table for names it was given recently. A parent that QuickNode does not
// know gives -1, as does a name not seen lately, and both fall through to the full search, which
// gives the final answer.
D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, LPCSTR name) {
    if (name != nullptr) {
        const int parentNode = parent != nullptr ? QuickNode(parent) : -1;
        const int found = parent == nullptr  ? table_.RecentFixed(name)
                          : parentNode >= 0 ? table_.RecentFixedMember(parentNode, name)
                                            : -1;
        if (found >= 0) return Handle(found);
    }
    return FindParameterByName(parent, name);
}

D3DXHANDLE Effect::FindParameterByName(D3DXHANDLE parent, LPCSTR name) {
    if (name == nullptr) return nullptr;
    if (parent == nullptr) return Handle(table_.FindText(name));
    const int node = Node(parent);
    if (node < 0) return nullptr;
    return Handle(table_.FindMemberText(node, name));
}

// Semantics compare without regard to case, so "TEXCOORD0" finds "texcoord0", and the first match
// in declaration order wins. Lengths are compared first because std::equal reads as many
// characters of the argument as the stored semantic has.
D3DXHANDLE Effect::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) {
    if (semantic == nullptr) return nullptr;
    const std::vector<int>* candidates = &table_.TopLevel();
    if (parent != nullptr) {
        const int node = Node(parent);
        if (node < 0) return nullptr;
        candidates = &table_.Nodes()[static_cast<std::size_t>(node)].children;
    }
    for (int c : *candidates) {
        const std::string& s = table_.Nodes()[static_cast<std::size_t>(c)].semantic;
        if (s.size() == std::strlen(semantic) &&
            std::equal(s.begin(), s.end(), semantic, [](unsigned char a, unsigned char b) {
                // The lambda takes unsigned char because std::toupper is undefined for negative
                // values, which a plain char can hold.
                return std::toupper(a) == std::toupper(b);
            })) {
            return Handle(c);
        }
    }
    return nullptr;
}

D3DXHANDLE Effect::GetParameterElement(D3DXHANDLE parameter, UINT index) {
    const int node = QuickNode(parameter);
    return node >= 0 ? ElementOf(node, index) : FindParameterElement(parameter, index);
}

D3DXHANDLE Effect::FindParameterElement(D3DXHANDLE parameter, UINT index) {
    const int node = Node(parameter);
    return node >= 0 ? ElementOf(node, index) : nullptr;
}

D3DXHANDLE Effect::GetTechnique(UINT index) {
    return index < techniques_.size() ? reinterpret_cast<D3DXHANDLE>(&techniques_[index]) : nullptr;
}

// The text check covers the stored name and its terminator, so a buffer reused for another name is
// not mistaken for the old one: against "Glow", the text "GlowSoft" differs at the fifth
// character. It also keeps lastTechnique_ from being read before a first match has set it.
D3DXHANDLE Effect::GetTechniqueByName(LPCSTR name) {
    // A frame asks with the same literal again and again: recognised by its address, confirmed
    // by its text.
    if (name != nullptr && name == lastTechniqueText_ &&
        std::strncmp(name, lastTechnique_->name.c_str(), lastTechnique_->name.size() + 1) == 0) {
        return reinterpret_cast<D3DXHANDLE>(lastTechnique_);
    }
    return NewTechniqueText(name);
}

// The full search behind GetTechniqueByName. Only a match is remembered; a miss leaves the
// previous pair in place, so text and technique always belong together.
D3DXHANDLE Effect::NewTechniqueText(LPCSTR name) {
    for (Technique& t : techniques_) {
        if (SameName(t.name, name)) {
            lastTechniqueText_ = name;
            lastTechnique_ = &t;
            return reinterpret_cast<D3DXHANDLE>(&t);
        }
    }
    return nullptr;
}

D3DXHANDLE Effect::GetPass(D3DXHANDLE technique, UINT index) {
    Technique* t = FindTechnique(technique);
    return t != nullptr && index < t->passes.size() ? reinterpret_cast<D3DXHANDLE>(&t->passes[index]) : nullptr;
}

D3DXHANDLE Effect::GetAnnotation(D3DXHANDLE object, UINT index) {
    const std::vector<int>* annotations = AnnotationsOf(object);
    return annotations != nullptr && index < annotations->size() ? Handle((*annotations)[index]) : nullptr;
}

D3DXHANDLE Effect::GetAnnotationByName(D3DXHANDLE object, LPCSTR name) {
    const std::vector<int>* annotations = AnnotationsOf(object);
    if (annotations == nullptr) return nullptr;
    for (int a : *annotations) {
        if (SameName(table_.Nodes()[static_cast<std::size_t>(a)].name, name)) return Handle(a);
    }
    return nullptr;
}

// ---- descriptions ----

HRESULT Effect::GetDesc(D3DXEFFECT_DESC* desc) {
    if (desc == nullptr) return Refuse("ID3DXEffect::GetDesc", "no place for the description");
    *desc = {"Vellmora effect compiler", static_cast<UINT>(table_.TopLevel().size()),
             static_cast<UINT>(techniques_.size()), 0};
    return D3D_OK;
}

HRESULT Effect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) {
    const int node = Node(parameter);
    if (node < 0 || desc == nullptr)
        return Refuse("ID3DXEffect::GetParameterDesc", "not a parameter, or no place for the description");
    // The strings stay owned by the parameter table, so the pointers handed out are good only
    // while the effect lives. A missing semantic is reported as null, and an array of structs
    // reports no members, in step with GetParameter.
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    *desc = {n.name.c_str(),
             n.semantic.empty() ? nullptr : n.semantic.c_str(),
             n.parameterClass,
             n.type,
             n.rows,
             n.columns,
             n.elements,
             static_cast<UINT>(n.annotations.size()),
             n.base == BaseType::Struct && n.elements == 0 ? static_cast<UINT>(n.children.size()) : 0,
             0,
             n.bytes};
    return D3D_OK;
}

HRESULT Effect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) {
    Technique* t = FindTechnique(technique);
    if (t == nullptr || desc == nullptr)
        return Refuse("ID3DXEffect::GetTechniqueDesc", "not a technique, or no place for the description");
    *desc = {t->name.c_str(), static_cast<UINT>(t->passes.size()), static_cast<UINT>(t->annotations.size())};
    return D3D_OK;
}

HRESULT Effect::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) {
    Pass* p = FindPass(pass);
    if (p == nullptr || desc == nullptr)
        return Refuse("ID3DXEffect::GetPassDesc", "not a pass, or no place for the description");
    *desc = {p->name.c_str(), static_cast<UINT>(p->annotations.size())};
    return D3D_OK;
}

// ---- techniques and passes ----

HRESULT Effect::SetTechnique(D3DXHANDLE technique) {
    Technique* t = FindTechnique(technique);
    // Refused between Begin and End because activePass_ is an index into the passes of current_: a
    // switch would make CommitChanges work on a pass of another technique. The saved rows were
    // also chosen for the technique that Begin saw.
    if (t == nullptr || begun_) return Refuse("ID3DXEffect::SetTechnique", "not a technique, or between Begin and End");
    current_ = t;
    return D3D_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() { return reinterpret_cast<D3DXHANDLE>(current_); }

// Nothing is kept outside Begin and End: End put back and forgot what the last Begin kept.
inline void Effect::SaveStates(const Technique& technique, DWORD flags) {
    // This flag leaves out sampler states as well, while D3DXFX_DONOTSAVESAMPLERSTATE below leaves
    // out only those and keeps the render states saved.
    if ((flags & D3DXFX_DONOTSAVESTATE) != 0) return;
    saved_.SaveRenderRows(technique.savedRows);
    if ((flags & D3DXFX_DONOTSAVESAMPLERSTATE) != 0) return;
    for (const SamplerSave& s : savedSamplerStates_) saved_.SaveSamplerStates(s.stage, s.types);
}

HRESULT Effect::Begin(UINT* passes, DWORD flags) {
    if (current_ == nullptr || begun_) return Refuse("ID3DXEffect::Begin", "no technique, or Begin already called");
    // BeginPass and CommitChanges issue GL calls without making the context current themselves, so
    // they rely on this call.
    vellmora::d3d9::MakeDeviceCurrent(device_);
    SaveStates(*current_, flags);
    begun_ = true;
    if (passes != nullptr) *passes = static_cast<UINT>(current_->passes.size());
    return D3D_OK;
}

// A state the device refuses fails the pass rather than draw it without that state.
HRESULT Effect::ApplyRenderStates(const Pass& pass) {
    // States sent before a refused one stay on the device until End restores what Begin saved.
    for (const RenderState& s : pass.renderStates) {
        const HRESULT hr = states_.SetRenderState(s.state, s.value);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

void Effect::ApplySamplers() {
    for (Sampler& sampler : samplers_) {
        device_->SetTexture(sampler.stage, textures_[sampler.texture]);
        // Expressions are evaluated before the comparison below, because they rebuild the
        // heldStates it uses. The texture above is set in any case; only the sampler states can be
        // skipped.
        if (!sampler.expressions.empty()) EvaluateStates(sampler);
        if (states_.SamplerStatesHold(sampler.stage, sampler.heldStates)) continue;
        states_.SetSamplerStates(sampler.stage, sampler.states);
    }
}

// Gives state expressions the current value of a parameter as numbers. An unknown name, a struct
// or array that is not a leaf, a parameter without data or a failed GetValue gives no value, and
// the state then keeps its last one.
std::optional<ConstantNumbers> Effect::ParameterValue(std::string_view name) const {
    const int node = table_.Find(name);
    if (node < 0 || !table_.IsLeaf(node)) return std::nullopt;
    const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
    std::vector<std::uint32_t> words(n.bytes / 4);
    if (words.empty() || FAILED(const_cast<Effect*>(this)->GetValue(Handle(node), words.data(), n.bytes))) {
        return std::nullopt;
    }
    ConstantNumbers value;
    for (const std::uint32_t word : words) {
        float f = 0;
        std::memcpy(&f, &word, sizeof f);
        // The same 32 bits are read by the parameter's type: 0x3F800000 is 1.0 for a float and
        // 1065353216 for an integer, and 0xFFFFFFFF in an integer is -1.
        value.numbers.push_back(n.type == D3DXPT_FLOAT ? static_cast<double>(f)
                                                       : static_cast<double>(static_cast<std::int32_t>(word)));
    }
    return value;
}

// An expression that yields nothing leaves the value from the last evaluation, or the compiled
// one. heldStates is rebuilt from empty afterwards, so that it describes exactly the values
// ApplyRenderStates would send.
void Effect::EvaluateStates(Pass& pass) {
    const ConstantLookup parameters = [this](std::string_view name) { return ParameterValue(name); };
    for (const StateExpressionValue& e : pass.expressions) {
        if (const std::optional<DWORD> value = e.Evaluate(parameters)) pass.renderStates[e.Index()].value = *value;
    }
    pass.heldStates = {};
    for (const RenderState& s : pass.renderStates) pass.heldStates.Add(d3d9::RenderStateIndex(s.state), s.value);
}

void Effect::EvaluateStates(Sampler& sampler) {
    const ConstantLookup parameters = [this](std::string_view name) { return ParameterValue(name); };
    for (const StateExpressionValue& e : sampler.expressions) {
        if (const std::optional<DWORD> value = e.Evaluate(parameters)) sampler.states[e.Index()].value = *value;
    }
    sampler.heldStates = {};
    for (const SamplerState& s : sampler.states) {
        const bool known = (DeviceStateSaver::TypeBit(s.state) & d3d9::SamplerStateValues::kTypeBits) != 0;
        sampler.heldStates.Add(known ? static_cast<std::size_t>(s.state) : d3d9::SamplerStateValues::kStates, s.value);
    }
}

// Reads the device rather than the pass, so a pass that sets only the reference value takes the
// other two from the state around it. It must therefore run after the pass's render states are
// sent.
void Effect::SetAlphaTest(GLint location) {
    DWORD enabled = FALSE;
    DWORD function = D3DCMP_ALWAYS;
    DWORD reference = 0;
    states_.ReadRenderState(d3d9::RenderStateIndex(D3DRS_ALPHATESTENABLE), &enabled);
    states_.ReadRenderState(d3d9::RenderStateIndex(D3DRS_ALPHAFUNC), &function);
    states_.ReadRenderState(d3d9::RenderStateIndex(D3DRS_ALPHAREF), &reference);
    // A disabled test is sent as D3DCMP_ALWAYS, which lets every pixel through, so the shader
    // needs no separate switch. Only the low byte of the reference counts: D3DCMP_GREATEREQUAL
    // with 0x180 is sent as 7 and 128.
    glUniform2f(location, static_cast<float>(enabled != FALSE ? function : D3DCMP_ALWAYS),
                static_cast<float>(reference & 0xFF));
}

void Effect::SetStageUniforms(const Pass& pass) {
    // Callers check that the index is not negative, and have made the pass's program current,
    // since glUniform calls write to the program in use.
    const StageUniforms& u = stageUniforms_[static_cast<std::size_t>(pass.gl.stageUniforms)];
    if (u.alphaTest >= 0) SetAlphaTest(u.alphaTest);
    if (u.fixedFunction) vellmora::d3d9::UseFixedFunctionStage(device_, u.fixedFunctionUniforms);
    if (!u.vertexInputs.empty()) {
        // Configure fills in fixedFunctionUniforms.program for programs without a fixed-function
        // stage too, so it is the right name here even when u.fixedFunction is false.
        vellmora::d3d9::UseVertexInputs(device_, u.fixedFunctionUniforms.program, u.vertexInputs.data(),
                                        u.vertexInputs.size());
    }
}

void Effect::Count(std::uint64_t vellmora::d3d9::FrameStatistics::*counter, std::uint64_t amount) {
    if (statistics_ != nullptr) statistics_->*counter += amount;
}

inline void Effect::Upload(Pass& pass) {
    if (block_ != nullptr) {
        if (table_.BlockDirty()) {
            // A new piece of the ring, so that draws already issued keep reading the old values.
            blockOffset_ = block_->Write(table_.BlockData(), table_.BlockSize());
            table_.MarkBlockClean();
            Count(&vellmora::d3d9::FrameStatistics::parameterBlockUploads);
            Count(&vellmora::d3d9::FrameStatistics::parameterBlockBytes, table_.BlockSize());
        }
        // Bound again even when nothing was uploaded, because the binding point is shared by all
        // effects and another may have used it since. blockOffset_ still names the piece written
        // last.
        glBindBufferRange(GL_UNIFORM_BUFFER, kParameterBlockBinding, block_->name(),
                          static_cast<GLintptr>(blockOffset_), static_cast<GLsizeiptr>(table_.BlockSize()));
    }
    // A program keeps its uniforms between uses, so the offset is sent only when the viewport size
    // differs from the one last sent for this pass. The stored size starts as 0 by 0, which no
    // accepted viewport equals, so the first use always sends it.
    D3DVIEWPORT9 viewport{};
    if (pass.gl.halfPixel >= 0 && SUCCEEDED(device_->GetViewport(&viewport)) && viewport.Width > 0 &&
        viewport.Height > 0 && (viewport.Width != pass.viewportWidth || viewport.Height != pass.viewportHeight)) {
        float x = 0.0f, y = 0.0f;
        vellmora::d3d9::PixelCentreOffset(device_, viewport.Width, viewport.Height, x, y);
        glUniform2f(pass.gl.halfPixel, x, y);
        pass.viewportWidth = viewport.Width;
        pass.viewportHeight = viewport.Height;
    }
}

// Expressions come first, since the comparison with the device needs their results, and the
// program is made current before its uniforms are set. When the device already holds all render
// states of the pass, none are sent.
HRESULT Effect::BeginPass(UINT pass) {
    if (!begun_ || activePass_ >= 0 || pass >= current_->passes.size())
        return Refuse("ID3DXEffect::BeginPass", "outside Begin and End, inside another pass, or no such pass");
    Pass& p = current_->passes[pass];
    if (!p.expressions.empty()) EvaluateStates(p);
    if (!states_.RenderStatesHold(p.heldStates)) {
        const HRESULT hr = ApplyRenderStates(p);
        if (FAILED(hr)) return hr;
    }
    if (!samplers_.empty()) ApplySamplers();
    glUseProgram(p.gl.program.name());
    if (p.gl.stageUniforms >= 0) SetStageUniforms(p);
    Upload(p);
    Count(&vellmora::d3d9::FrameStatistics::effectBeginPasses);
    VELLMORA_GL_CHECK("ID3DXEffect::BeginPass");
    // Set last, so that a pass that failed above is not open and CommitChanges and EndPass refuse
    // it.
    activePass_ = static_cast<int>(pass);
    return D3D_OK;
}

HRESULT Effect::CommitChanges() {
    if (activePass_ < 0) return Refuse("ID3DXEffect::CommitChanges", "outside a pass");
    Pass& p = current_->passes[static_cast<std::size_t>(activePass_)];
    // Without expressions the render states cannot depend on parameters and are left alone. With
    // them the whole list is sent again, not just the changed entries.
    if (!p.expressions.empty()) {
        EvaluateStates(p);
        const HRESULT hr = ApplyRenderStates(p);
        if (FAILED(hr)) return hr;
    }
    ApplySamplers();
    // The program is selected again because the caller may have used another one since BeginPass.
    glUseProgram(p.gl.program.name());
    if (p.gl.stageUniforms >= 0) SetStageUniforms(p);
    Upload(p);
    Count(&vellmora::d3d9::FrameStatistics::effectCommits);
    VELLMORA_GL_CHECK("ID3DXEffect::CommitChanges");
    return D3D_OK;
}

HRESULT Effect::EndPass() {
    if (activePass_ < 0) return Refuse("ID3DXEffect::EndPass", "outside a pass");
    // States, textures and program stay as they are; the next BeginPass replaces them or End
    // restores what was saved.
    activePass_ = -1;
    return D3D_OK;
}

HRESULT Effect::End() {
    if (!begun_) return D3D_OK;  // D3DX accepts an End without a Begin
    // Also closes a pass still open, so a missing EndPass does not block the next Begin.
    saved_.Restore();
    activePass_ = -1;
    begun_ = false;
    return D3D_OK;
}

// GL objects survive a device reset; what the reset may have changed is re-sent on the next pass.
HRESULT Effect::OnLostDevice() {
    if (begun_) End();
    return D3D_OK;
}

HRESULT Effect::OnResetDevice() {
    // The dirty mark makes the next Upload write the block again, and the zeroed viewport sizes
    // make each pass send its pixel offset again.
    table_.MarkBlockDirty();
    for (Technique& t : techniques_) {
        for (Pass& p : t.passes) p.viewportWidth = p.viewportHeight = 0;
    }
    return D3D_OK;
}

}  // namespace vellmora::d3dx::effect
