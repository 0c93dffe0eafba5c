// ID3DXEffect over the compiled passes: parameters live in a CPU shadow of the parameter
// block, uploaded when a pass starts or changes are committed, and only when they changed.
#pragma once

#include "../state/device_state_saver.h"
#include "../state/device_states.h"
#include "../state/state_value_set.h"
#include "fx_model.h"
#include "parameter_table.h"
#include "state_expression.h"

#include <com_object.h>
#include <d3d9_frame_statistics.h>
#include <d3d9_gl_interop.h>
#include <d3dx9.h>
#include <gl_object.h>
#include <gl_stream_ring.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3dx::effect {

// Uniforms that only some passes have, set when such a pass starts.
struct StageUniforms {
    GLint alphaTest = -1;  // a pass that sets alpha test states does it in its pixel shader
    // A pass without a shader for a stage: what the device's fixed-function stage feeds.
    bool fixedFunction = false;
    vellmora::d3d9::FixedFunctionUniforms fixedFunctionUniforms;
    // A vertex shader that reads semantics without a fixed location: where the device feeds them.
    std::vector<vellmora::d3d9::VertexInputLocation> vertexInputs;
};

struct CompiledPass {
    GlObject program;
    GLint halfPixel = -1;
    // Of CompiledEffect::stageUniforms, or -1: kept out of the pass, which every BeginPass
    // indexes, so that its size stays a power of two.
    int stageUniforms = -1;
};

struct CompiledEffect {
    EffectSource source;
    ReflectedBlock block;
    std::vector<std::vector<CompiledPass>> passes;  // per technique, per pass
    std::vector<StageUniforms> stageUniforms;
};

class Effect final : public ComObject<ID3DXEffect> {
public:
    Effect(IDirect3DDevice9* device, CompiledEffect compiled);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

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
    struct Pass {
        std::string name;
        std::vector<int> annotations;
        std::vector<RenderState> renderStates;
        StateValueSet<d3d9::kRenderStateCount> heldStates;  // the same, by row of the render-state table
        std::vector<StateExpressionValue> expressions;       // of renderStates, evaluated at every start
        CompiledPass gl;
        DWORD viewportWidth = 0;  // viewport the half-pixel uniform was set for
        DWORD viewportHeight = 0;
    };
    struct Technique {
        std::string name;
        std::vector<int> annotations;
        std::vector<Pass> passes;
        std::uint32_t savedRows = 0;  // what Begin saves: every state a pass sets, as DeviceStateSaver::RowBit
    };
    struct Sampler {
        int node;
        DWORD stage;
        std::size_t texture;                                          // the node whose texture it samples
        StateValueSet<d3d9::SamplerStateValues::kStates> heldStates;  // its states by type
        std::vector<SamplerState> states;
        std::vector<StateExpressionValue> expressions;  // of states, evaluated whenever they are applied
    };
    struct SamplerSave {
        DWORD stage;
        std::uint32_t types;  // as DeviceStateSaver::TypeBit
    };
    ~Effect() override;

    // Whether a handle points into a vector of objects (a technique or pass handle).
    template <class Object>
    static bool Within(const std::vector<Object>& objects, D3DXHANDLE handle) {
        const auto* object = reinterpret_cast<const Object*>(handle);
        const std::less<> before;
        return !objects.empty() && !before(object, objects.data()) && before(object, objects.data() + objects.size());
    }
    // The node of a handle: one of the bytes of nodeHandles_ (every parameter call, so inline)
    // or a name.
    int Node(D3DXHANDLE handle) const {
        const std::uintptr_t index = HandleIndex(handle);
        return index < nodeCount_ ? static_cast<int>(index) : NodeByName(handle);
    }
    // A text recognised before (inline: most calls of a frame name their parameter) or a new one.
    int NodeByName(D3DXHANDLE handle) const {
        const int known = handle != nullptr ? table_.Recent(handle) : -1;
        return known >= 0 ? known : NewNodeByName(handle);
    }
    // The node of a handle or of a fixed name recognised before, else -1: what a frame passes,
    // found without a call, so that the setters' fast paths need no stack frame. Every other
    // case takes the setter's general path, which finds the node by Node.
    int QuickNode(D3DXHANDLE handle) const {
        const std::uintptr_t index = HandleIndex(handle);
        return index < nodeCount_ ? static_cast<int>(index) : table_.RecentFixed(handle);
    }
    std::uintptr_t HandleIndex(D3DXHANDLE handle) const {
        return reinterpret_cast<std::uintptr_t>(handle) - reinterpret_cast<std::uintptr_t>(nodeHandles_.get());
    }
    // Not a text recognised before. A technique or pass handle is no name; those never move.
    int NewNodeByName(D3DXHANDLE handle) const;
    // A scalar, vector or matrix node, else -1.
    int Leaf(D3DXHANDLE handle) const {
        const int node = Node(handle);
        return node >= 0 && table_.IsLeaf(node) ? node : -1;
    }
    // A technique's handle (every SetTechnique of a frame, so inline) or its name.
    Technique* FindTechnique(D3DXHANDLE handle) {
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(handle) - reinterpret_cast<std::uintptr_t>(techniques_.data());
        if (offset >= techniques_.size() * sizeof(Technique)) return FindTechniqueByName(handle);
        const std::size_t index = offset / sizeof(Technique);
        return offset == index * sizeof(Technique) ? &techniques_[index] : nullptr;
    }
    Technique* FindTechniqueByName(D3DXHANDLE handle);
    // GetTechniqueByName for a text other than the last one (out of line: the frame's calls
    // repeat the last one).
    [[gnu::noinline]] D3DXHANDLE NewTechniqueText(LPCSTR name);
    Pass* FindPass(D3DXHANDLE handle);
    D3DXHANDLE Handle(int node) const { return node < 0 ? nullptr : nodeHandles_.get() + node; }
    // The general paths of the calls with a fast path: every case that path does not take.
    // Never inline, or their calls would make the fast paths set up a frame.
    [[gnu::noinline]] D3DXHANDLE FindParameterByName(D3DXHANDLE parent, LPCSTR name);
    [[gnu::noinline]] D3DXHANDLE FindParameterElement(D3DXHANDLE parameter, UINT index);
    [[gnu::noinline]] HRESULT SetAnyValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes);
    [[gnu::noinline]] HRESULT SetAnyFloat(D3DXHANDLE parameter, FLOAT f);
    [[gnu::noinline]] HRESULT SetAnyMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
    // The element of an array node, or null.
    D3DXHANDLE ElementOf(int node, UINT index) const {
        const ParameterNode& n = table_.Nodes()[static_cast<std::size_t>(node)];
        return n.elements > 0 ? Handle(table_.ChildAt(node, index)) : nullptr;
    }
    const std::vector<int>* AnnotationsOf(D3DXHANDLE object);
    // Inline in Begin, its only caller.
    [[gnu::always_inline]] inline void SaveStates(const Technique& technique, DWORD flags);
    HRESULT ApplyRenderStates(const Pass& pass);
    void ApplySamplers();
    // The states that expressions of parameters give, for the parameters' values now.
    void EvaluateStates(Pass& pass);
    void EvaluateStates(Sampler& sampler);
    std::optional<ConstantNumbers> ParameterValue(std::string_view name) const;
    // The device's alpha test states, for a pixel shader's uniform at this location.
    void SetAlphaTest(GLint location);
    // The alpha test, and the device's fixed-function stage for a pass that has one.
    void SetStageUniforms(const Pass& pass);
    // Inline in BeginPass and CommitChanges, its only callers: one call less on every pass.
    [[gnu::always_inline]] inline void Upload(Pass& pass);
    void Count(std::uint64_t vellmora::d3d9::FrameStatistics::*counter, std::uint64_t amount = 1);

    IDirect3DDevice9* device_;
    DeviceStates states_;  // the device's render and sampler states
    vellmora::d3d9::FrameStatistics* statistics_;  // the device's; null for a device of another platform
    ParameterTable table_;
    // A parameter's handle is the address of its node's byte here: a handle is told from a
    // name, and its node found, by one subtraction and one comparison. The bytes are zero, so
    // a handle read as a name is an empty one.
    std::size_t nodeCount_;
    std::unique_ptr<char[]> nodeHandles_;
    std::vector<Technique> techniques_;
    std::vector<IDirect3DBaseTexture9*> textures_;  // per node
    std::unique_ptr<GlStreamRing> block_;  // the parameter block's uniform buffer
    std::size_t blockOffset_ = 0;           // of the piece holding the current values
    Technique* current_ = nullptr;
    const char* lastTechniqueText_ = nullptr;  // the text GetTechniqueByName last found
    Technique* lastTechnique_ = nullptr;       // and what it named
    bool begun_ = false;
    int activePass_ = -1;
    DeviceStateSaver saved_;  // what Begin found, put back by End
    std::vector<StageUniforms> stageUniforms_;  // what CompiledPass::stageUniforms indexes
    std::vector<Sampler> samplers_;  // the sampler parameters
    // What Begin saves of the sampler parameters' states.
    std::vector<SamplerSave> savedSamplerStates_;
};

}  // namespace vellmora::d3dx::effect
