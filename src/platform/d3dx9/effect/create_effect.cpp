// D3DXCreateEffectFromFileA: compile the file (effect_artefact.cpp, with the HLSL work in a
// compiler process), then link each pass's shaders on the device and wrap them in an Effect.
// The same two steps also as the public halves of d3dx9_deferred.h.
#include "effect.h"
#include "effect_build.h"
#include "effect_cache.h"
#include "fixed_function_glsl.h"

#include <api_guard.h>
#include <com_object.h>
#include <d3d9_gl_interop.h>
#include <d3dx9.h>
#include <d3dx9_deferred.h>
#include <gl_program.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace vellmora::d3dx::effect {
namespace {

void Fail(const Diagnostic& where, std::string message, std::vector<Diagnostic>& errors) {
    Diagnostic d = where;
    d.message = std::move(message);
    errors.push_back(std::move(d));
}

// Locations of a matrix attribute: one per column (GL's matCxR), which is an HLSL row.
unsigned LocationsOf(GLenum type) {
    switch (type) {
        case GL_FLOAT_MAT2:
        case GL_FLOAT_MAT2x3:
        case GL_FLOAT_MAT2x4: return 2;
        case GL_FLOAT_MAT3:
        case GL_FLOAT_MAT3x2:
        case GL_FLOAT_MAT3x4: return 3;
        case GL_FLOAT_MAT4:
        case GL_FLOAT_MAT4x2:
        case GL_FLOAT_MAT4x3: return 4;
        default: return 1;
    }
}

// The vertex inputs a program has at locations of its own, each named by its semantic; a matrix
// reads its semantic's next indices at its next locations. Empty for one at the fixed locations.
std::vector<vellmora::d3d9::VertexInputLocation> OwnVertexInputs(GLuint program) {
    std::vector<vellmora::d3d9::VertexInputLocation> inputs;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[64] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        const std::string text(name, static_cast<std::size_t>(length));
        if (text.rfind(kAttributePrefix, 0) != 0) continue;
        const auto [semantic, index] = SplitSemantic(text.substr(sizeof kAttributePrefix - 1));
        const int usage = VertexElementUsage(semantic);
        const GLint location = glGetAttribLocation(program, name);
        if (usage < 0 || location < 0) continue;
        for (unsigned r = 0; r < LocationsOf(type); ++r) {
            inputs.push_back({static_cast<BYTE>(usage), static_cast<BYTE>(index + r), static_cast<BYTE>(location + r)});
        }
    }
    return inputs;
}

// Binds the parameter block and points each sampler at its stage. A sampler the program does
// not have under the name it was given is an error: drawing would sample another's texture.
bool Configure(CompiledPass& pass, StageUniforms& stageUniforms, const GlslStage& vertex, const GlslStage& pixel,
               const std::map<std::string, int>& samplerStages, std::string& error) {
    const GLuint program = pass.program.name();
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    const GLuint blockIndex = glGetUniformBlockIndex(program, kParameterBlockName);
    if (blockIndex != GL_INVALID_INDEX) glUniformBlockBinding(program, blockIndex, kParameterBlockBinding);
    for (const auto& [stage, glsl] : {std::pair{ShaderStage::Vertex, &vertex}, std::pair{ShaderStage::Pixel, &pixel}}) {
        for (std::size_t i = 0; i < glsl->samplers.size() && error.empty(); ++i) {
            const std::string& sampler = glsl->samplers[i];
            const auto it = samplerStages.find(sampler);
            const GLint location = glGetUniformLocation(program, SamplerUniform(stage, i).c_str());
            if (it == samplerStages.end()) {
                error = "the shaders sample '" + sampler + "', which is not a sampler parameter of the effect";
            } else if (location < 0) {
                error = "the linked program has no uniform for sampler '" + sampler + "'";
            } else {
                glUniform1i(location, it->second);
            }
        }
    }
    const GLint fixedFunctionSampler = glGetUniformLocation(program, kFixedFunctionSamplerUniform);
    if (fixedFunctionSampler >= 0) glUniform1i(fixedFunctionSampler, 0);
    pass.halfPixel = glGetUniformLocation(program, kHalfPixelUniform);
    stageUniforms.alphaTest = glGetUniformLocation(program, kAlphaTestUniform);
    vellmora::d3d9::FixedFunctionUniforms& fixed = stageUniforms.fixedFunctionUniforms;
    fixed.program = program;
    fixed.transform = glGetUniformLocation(program, vellmora::d3d9::kFixedFunctionTransformUniform);
    fixed.inputs = glGetUniformLocation(program, vellmora::d3d9::kFixedFunctionInputsUniform);
    fixed.texture = glGetUniformLocation(program, vellmora::d3d9::kFixedFunctionTextureUniform);
    if (vertex.glsl.find(kAttributePrefix) != std::string::npos) stageUniforms.vertexInputs = OwnVertexInputs(program);
    // A program deleted while it was in use is gone once another one is used.
    glUseProgram(glIsProgram(static_cast<GLuint>(previous)) ? static_cast<GLuint>(previous) : 0u);
    return error.empty();
}

// Core GL has no alpha test: a pass that sets its states gets it in its pixel shader, driven by
// the device's states when the pass starts.
bool SetsAlphaTest(const PassDecl& pass) {
    return std::any_of(pass.renderStates.begin(), pass.renderStates.end(), [](const RenderState& s) {
        return s.state == D3DRS_ALPHATESTENABLE || s.state == D3DRS_ALPHAFUNC || s.state == D3DRS_ALPHAREF;
    });
}

// The result points into artefact and is good only as long as that lives unchanged. A pass without
// a shader call and a call without a compiled stage both give null.
const GlslStage* FindStage(const EffectArtefact& artefact, const std::optional<ShaderCall>& call) {
    if (!call) return nullptr;
    const auto it = artefact.stages.find({call->stage, call->entryPoint});
    return it == artefact.stages.end() ? nullptr : &it->second;
}

bool Link(IDirect3DDevice9* device, const EffectArtefact& artefact, CompiledEffect& out,
          std::vector<Diagnostic>& errors) {
    vellmora::d3d9::MakeDeviceCurrent(device);
    std::map<std::string, int> samplerStages;
    for (const ParameterDecl& p : artefact.source.parameters) {
        if (p.type.base == BaseType::Sampler) samplerStages.emplace(p.name, p.samplerStage);
    }
    for (const TechniqueDecl& technique : artefact.source.techniques) {
        std::vector<CompiledPass>& passes = out.passes.emplace_back();
        for (const PassDecl& pass : technique.passes) {
            const GlslStage* vertex = FindStage(artefact, pass.vertexShader);
            const GlslStage* pixel = FindStage(artefact, pass.pixelShader);
            CompiledPass& compiled = passes.emplace_back();
            if ((pass.vertexShader && vertex == nullptr) || (pass.pixelShader && pixel == nullptr)) {
                Fail(pass.where, "the shaders of this pass were not compiled", errors);
                continue;
            }
            // A stage with no shader is the fixed-function one: the pixel stage over what the
            // vertex stage writes, the vertex stage writing what the pixel stage reads.
            GlslStage fixedPixel;
            GlslStage fixedVertex;
            if (pixel == nullptr) {
                fixedPixel.glsl = FixedFunctionPixelShader(vertex != nullptr ? Varyings(vertex->glsl, false)
                                                                             : FixedFunctionVertexOutputs());
                pixel = &fixedPixel;
            }
            if (vertex == nullptr) {
                fixedVertex.glsl = FixedFunctionVertexShader(Varyings(pixel->glsl, true));
                vertex = &fixedVertex;
            }
            std::string log;
            compiled.program = CompileAndLinkGlProgram(
                vertex->glsl, SetsAlphaTest(pass) ? WithAlphaTest(pixel->glsl) : pixel->glsl, log);
            if (!compiled.program) {
                Fail(pass.where, "the shaders of this pass do not link: " + log.substr(0, log.find('\n')), errors);
                continue;
            }
            std::string error;
            StageUniforms stageUniforms;
            if (!Configure(compiled, stageUniforms, *vertex, *pixel, samplerStages, error)) {
                Fail(pass.where, error, errors);
            }
            stageUniforms.fixedFunction = !pass.vertexShader || !pass.pixelShader;
            if (stageUniforms.alphaTest >= 0 || stageUniforms.fixedFunction || !stageUniforms.vertexInputs.empty()) {
                compiled.stageUniforms = static_cast<int>(out.stageUniforms.size());
                out.stageUniforms.push_back(stageUniforms);
            }
        }
    }
    return errors.empty();
}

// The error code is the same whether or not the text could be delivered: a caller that passed no
// place for it, or a buffer that cannot be created, changes nothing about the failure.
HRESULT ReturnErrors(const std::vector<Diagnostic>& errors, ID3DXBuffer** compilationErrors) {
    if (compilationErrors != nullptr) {
        const std::string text = FormatDiagnostics(errors);
        ID3DXBuffer* buffer = nullptr;
        // One byte more than the text, for the terminating zero that the copy below includes.
        if (SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &buffer))) {
            std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
            *compilationErrors = buffer;
        }
    }
    return D3DXERR_INVALIDDATA;
}

// The array ends at the first entry with a null name, and a null array gives an empty list. A name
// with a null definition is kept as a macro with empty text.
MacroList MacrosOf(const D3DXMACRO* defines) {
    MacroList macros;
    for (const D3DXMACRO* m = defines; m != nullptr && m->Name != nullptr; ++m) {
        macros.emplace_back(m->Name, m->Definition != nullptr ? m->Definition : "");
    }
    return macros;
}

// A failure of the build turned into the HRESULT with its diagnostics, and any exception into
// an error code: nothing crosses the API.
template <class Build>
HRESULT GuardedBuild(const char* function, ID3DXBuffer** compilationErrors, Build build) noexcept {
    return vellmora::Guarded(function, [&]() -> HRESULT {
        std::vector<Diagnostic> errors;
        const HRESULT hr = build(errors);
        // Once there are diagnostics, the code of the build gives way to D3DXERR_INVALIDDATA. A
        // failure without any keeps its own code and leaves the caller's buffer pointer null.
        if (FAILED(hr) && !errors.empty()) return ReturnErrors(errors, compilationErrors);
        return hr;
    });
}

// The compiled effect handed out by CompileEffectFromFileA: the artefact behind the buffer
// interface, so that the caller holds and releases it as any D3DX result. Used up by the
// effect made from it.
class CompiledEffectBuffer final : public ComObject<ID3DXBuffer> {
public:
    explicit CompiledEffectBuffer(EffectArtefact artefact) : artefact_(std::move(artefact)) {}
    // Points at the artefact object itself, not at bytes that could be saved to a file; null once
    // it was taken.
    LPVOID GetBufferPointer() override { return artefact_ ? &*artefact_ : nullptr; }
    // The size of the object alone, without what its containers hold elsewhere.
    DWORD GetBufferSize() override { return artefact_ ? sizeof(EffectArtefact) : 0; }

    // The artefact, once; empty afterwards.
    std::optional<EffectArtefact> Take() { return std::exchange(artefact_, std::nullopt); }

private:
    std::optional<EffectArtefact> artefact_;
};

}  // namespace

HRESULT CreateEffectFromArtefact(IDirect3DDevice9* device, EffectArtefact artefact, ID3DXEffect** effect,
                                 std::vector<Diagnostic>& errors) {
    CompiledEffect compiled;
    if (!Link(device, artefact, compiled, errors)) {
        if (!artefact.cached) return D3DXERR_INVALIDDATA;
        // A cached result is not trusted further than its link: removed, so that no later start
        // uses it, and when it was read from the cache, compiled again once.
        RemoveCachedJob(EffectCacheFolder(), artefact.cached->request);
        if (!artefact.cached->readFromCache) return D3DXERR_INVALIDDATA;
        errors.clear();
        EffectArtefact fresh;
        const HRESULT hr = CompileEffectFileAfresh(*artefact.cached, fresh, errors);
        return FAILED(hr) ? hr : CreateEffectFromArtefact(device, std::move(fresh), effect, errors);
    }
    compiled.source = std::move(artefact.source);
    compiled.block = std::move(artefact.block);
    *effect = new Effect(device, std::move(compiled));
    return D3D_OK;
}

}  // namespace vellmora::d3dx::effect

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD /*flags*/, ID3DXEffectPool* /*pool*/,
                                  ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
    using namespace vellmora::d3dx::effect;
    // The outputs are cleared before the arguments are checked, so a refused call leaves null in
    // them as well instead of an old pointer the caller might release.
    if (effect != nullptr) *effect = nullptr;
    if (compilationErrors != nullptr) *compilationErrors = nullptr;
    if (device == nullptr || srcFile == nullptr || effect == nullptr)
        return vellmora::Refuse("D3DXCreateEffectFromFileA", "no device, no file name or no place for the effect");
    return GuardedBuild("D3DXCreateEffectFromFileA", compilationErrors, [&](std::vector<Diagnostic>& errors) {
        EffectArtefact artefact;
        HRESULT hr = CompileEffectFile(srcFile, MacrosOf(defines), include, CompilerLimits{}, artefact, errors);
        // Linking starts only after a successful compilation; its diagnostics go into the same
        // list.
        if (SUCCEEDED(hr)) hr = CreateEffectFromArtefact(device, std::move(artefact), effect, errors);
        return hr;
    });
}

// The first half of D3DXCreateEffectFromFileA. It takes no device, so its result is not tied to
// one until CreateEffectFromCompiled.
HRESULT vellmora::d3dx::CompileEffectFromFileA(LPCSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include,
                                               DWORD /*flags*/, ID3DXBuffer** compiled,
                                               ID3DXBuffer** compilationErrors) {
    using namespace vellmora::d3dx::effect;
    if (compiled != nullptr) *compiled = nullptr;
    if (compilationErrors != nullptr) *compilationErrors = nullptr;
    if (srcFile == nullptr || compiled == nullptr)
        return vellmora::Refuse("CompileEffectFromFileA", "no file name or no place for the compiled effect");
    return GuardedBuild("CompileEffectFromFileA", compilationErrors, [&](std::vector<Diagnostic>& errors) {
        EffectArtefact artefact;
        const HRESULT hr = CompileEffectFile(srcFile, MacrosOf(defines), include, CompilerLimits{}, artefact, errors);
        if (SUCCEEDED(hr)) *compiled = new CompiledEffectBuffer(std::move(artefact));
        return hr;
    });
}

HRESULT vellmora::d3dx::CreateEffectFromCompiled(IDirect3DDevice9* device, ID3DXBuffer* compiled,
                                                 ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
    using namespace vellmora::d3dx::effect;
    if (effect != nullptr) *effect = nullptr;
    if (compilationErrors != nullptr) *compilationErrors = nullptr;
    // Gives null for a null pointer and for any ID3DXBuffer of another class, so one check below
    // covers both.
    auto* buffer = dynamic_cast<CompiledEffectBuffer*>(compiled);
    if (device == nullptr || buffer == nullptr || effect == nullptr)
        return vellmora::Refuse("CreateEffectFromCompiled", "no device, no compiled effect or no place for the effect");
    // Taken before the build, so a link failure uses the buffer up too and a second try needs a
    // new compilation. A call refused for its arguments returns earlier and leaves the buffer
    // usable.
    std::optional<EffectArtefact> artefact = buffer->Take();
    if (!artefact) return vellmora::Refuse("CreateEffectFromCompiled", "the compiled effect was used already");
    return GuardedBuild("CreateEffectFromCompiled", compilationErrors, [&](std::vector<Diagnostic>& errors) {
        return CreateEffectFromArtefact(device, std::move(*artefact), effect, errors);
    });
}
