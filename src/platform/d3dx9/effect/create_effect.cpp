// D3DXCreateEffectFromFileA: read, preprocess, parse the effect syntax, compile each pass's
// shaders (HLSL -> SPIR-V -> GLSL), link them, and wrap the result in an Effect.
#include "effect.h"
#include "fx_parser.h"
#include "hlsl_compiler.h"
#include "spirv_glsl.h"

#include <d3d9_gl_interop.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>

namespace vellmora::d3dx::effect {
namespace {

constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSourceBytes) return false;
    std::ifstream file(path, std::ios::binary);
    out.assign(static_cast<std::size_t>(size), '\0');
    return static_cast<bool>(file.read(out.data(), static_cast<std::streamsize>(size)));
}

class FileIncludes final : public IncludeSource {
public:
    FileIncludes(ID3DXInclude* include, std::map<std::string, std::string>& files) : include_(include), files_(files) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        if (include_ != nullptr) {
            LPCVOID data = nullptr;
            UINT bytes = 0;
            if (FAILED(include_->Open(system ? D3DXINC_SYSTEM : D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes)) ||
                data == nullptr) {
                return false;
            }
            contents.assign(static_cast<const char*>(data), bytes);
            include_->Close(data);
            resolvedName = name;
        } else {
            const std::filesystem::path path = (std::filesystem::path(includer).parent_path() / name).lexically_normal();
            if (!ReadFile(path, contents)) return false;
            resolvedName = path.generic_string();
        }
        files_[resolvedName] = contents;
        return true;
    }

private:
    ID3DXInclude* include_;
    std::map<std::string, std::string>& files_;
};

class EffectCompiler {
public:
    EffectCompiler(const std::string& path, std::map<std::string, std::string>& files, std::vector<Diagnostic>& errors)
        : path_(path), files_(files), errors_(errors) {}

    bool Compile(const std::string& text, const MacroList& macros, IncludeSource& includes, CompiledEffect& out) {
        std::string preprocessed;
        if (!PreprocessHlsl(text, path_, macros, includes, preprocessed, errors_)) return false;
        if (!ParseEffect(preprocessed, path_, out.source, errors_)) return false;
        for (const TechniqueDecl& technique : out.source.techniques) {
            for (const PassDecl& pass : technique.passes) {
                if (!pass.vertexShader || !pass.pixelShader) {
                    Fail(pass.where, "a pass needs both a vertex and a pixel shader");
                    continue;
                }
                CompileStage(out.source.hlsl, *pass.vertexShader);
                CompileStage(out.source.hlsl, *pass.pixelShader);
            }
        }
        if (!errors_.empty()) return false;
        MergeBlocks(out.block);
        return true;
    }

    bool Link(IDirect3DDevice9* device, CompiledEffect& out) {
        vellmora::d3d9::MakeDeviceCurrent(device);
        std::map<std::string, int> samplerStages;
        for (const ParameterDecl& p : out.source.parameters) {
            if (p.type.base == BaseType::Sampler) samplerStages.emplace(p.name, static_cast<int>(samplerStages.size()));
        }
        for (const TechniqueDecl& technique : out.source.techniques) {
            std::vector<CompiledPass>& passes = out.passes.emplace_back();
            for (const PassDecl& pass : technique.passes) {
                const GlslStage& vertex = stages_.at(Key(*pass.vertexShader));
                const GlslStage& pixel = stages_.at(Key(*pass.pixelShader));
                CompiledPass& compiled = passes.emplace_back();
                std::string log;
                if (!compiled.program.Link(vertex.glsl, pixel.glsl, log)) {
                    Fail(pass.where, "the shaders of this pass do not link: " + log.substr(0, log.find('\n')));
                    continue;
                }
                Configure(compiled, {&vertex, &pixel}, samplerStages);
            }
        }
        return errors_.empty();
    }

private:
    using StageKey = std::pair<int, std::string>;
    static StageKey Key(const ShaderCall& call) { return {static_cast<int>(call.stage), call.entryPoint}; }

    void Fail(const Diagnostic& where, std::string message) {
        Diagnostic d = where;
        d.message = std::move(message);
        errors_.push_back(std::move(d));
    }

    void CompileStage(const std::string& hlsl, const ShaderCall& call) {
        if (stages_.count(Key(call)) != 0) return;
        std::vector<std::uint32_t> spirv;
        if (!CompileHlsl(hlsl, path_, call.stage, call.entryPoint, files_, call.where, spirv, errors_)) return;
        GlslStage stage;
        std::string error;
        if (!TranslateToGlsl(std::move(spirv), call.stage, stage, error)) {
            Fail(call.where, error);
            return;
        }
        stages_.emplace(Key(call), std::move(stage));
    }

    // Every stage sees the same globals at the same offsets; one that the optimiser dropped
    // from one stage may still be read by another.
    void MergeBlocks(ReflectedBlock& block) const {
        for (const auto& [key, stage] : stages_) {
            if (!stage.hasBlock) continue;
            block.size = std::max(block.size, stage.block.size);
            for (const BlockMember& m : stage.block.members) {
                const bool known = std::any_of(block.members.begin(), block.members.end(),
                                               [&](const BlockMember& b) { return b.name == m.name; });
                if (!known) block.members.push_back(m);
            }
        }
    }

    static void Configure(CompiledPass& pass, std::initializer_list<const GlslStage*> stages,
                          const std::map<std::string, int>& samplerStages) {
        const GLuint program = pass.program.Name();
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(program);
        const GLuint blockIndex = glGetUniformBlockIndex(program, kParameterBlockName);
        if (blockIndex != GL_INVALID_INDEX) glUniformBlockBinding(program, blockIndex, kParameterBlockBinding);
        for (const GlslStage* stage : stages) {
            for (const std::string& sampler : stage->samplers) {
                const auto it = samplerStages.find(sampler);
                const GLint location = glGetUniformLocation(program, (kSamplerPrefix + sampler).c_str());
                if (it != samplerStages.end() && location >= 0) glUniform1i(location, it->second);
            }
        }
        pass.halfPixel = glGetUniformLocation(program, kHalfPixelUniform);
        // A program deleted while it was in use is gone once another one is used.
        glUseProgram(glIsProgram(static_cast<GLuint>(previous)) ? static_cast<GLuint>(previous) : 0u);
    }

    const std::string& path_;
    std::map<std::string, std::string>& files_;
    std::vector<Diagnostic>& errors_;
    std::map<StageKey, GlslStage> stages_;
};

HRESULT ReturnErrors(const std::vector<Diagnostic>& errors, ID3DXBuffer** compilationErrors) {
    if (compilationErrors != nullptr) {
        const std::string text = FormatDiagnostics(errors);
        ID3DXBuffer* buffer = nullptr;
        if (SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &buffer))) {
            std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
            *compilationErrors = buffer;
        }
    }
    return D3DXERR_INVALIDDATA;
}

}  // namespace
}  // namespace vellmora::d3dx::effect

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD /*flags*/, ID3DXEffectPool* /*pool*/,
                                  ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
    using namespace vellmora::d3dx::effect;
    if (effect != nullptr) *effect = nullptr;
    if (compilationErrors != nullptr) *compilationErrors = nullptr;
    if (device == nullptr || srcFile == nullptr || effect == nullptr) return D3DERR_INVALIDCALL;
    try {
        const std::string path = srcFile;
        std::string text;
        if (!ReadFile(path, text)) return D3DERR_NOTFOUND;
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            return ReturnErrors({{path, 1, 1, "the effect file is empty"}}, compilationErrors);
        }
        MacroList macros;
        for (const D3DXMACRO* m = defines; m != nullptr && m->Name != nullptr; ++m) {
            macros.emplace_back(m->Name, m->Definition != nullptr ? m->Definition : "");
        }
        std::map<std::string, std::string> files{{path, text}};
        std::vector<Diagnostic> errors;
        FileIncludes includes(include, files);
        EffectCompiler compiler(path, files, errors);
        CompiledEffect compiled;
        if (!compiler.Compile(text, macros, includes, compiled) || !compiler.Link(device, compiled)) {
            return ReturnErrors(errors, compilationErrors);
        }
        *effect = new Effect(device, std::move(compiled));
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "D3DXCreateEffectFromFileA: out of memory\n");
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "D3DXCreateEffectFromFileA: %s\n", e.what());
        return E_FAIL;
    }
}
