// The device-free half of effect creation: the file and its includes are read here, the
// compiler process does the HLSL work, and the effect syntax of its preprocessed output is
// parsed again here (our own parser: cheap, and it cannot be taken down by the HLSL front end).
#include "effect_build.h"

#include "effect_cache.h"
#include "fx_parser.h"
#include "include_scan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vellmora::d3dx::effect {
namespace {

// No effect or include file is anywhere near this; larger ones are refused before reading.
constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;

enum class ReadResult { Ok, Missing, TooLarge };

ReadResult ReadSource(const std::filesystem::path& path, std::string& out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return ReadResult::Missing;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return ReadResult::Missing;
    if (size > kMaxSourceBytes) return ReadResult::TooLarge;
    std::ifstream file(path, std::ios::binary);
    out.assign(static_cast<std::size_t>(size), '\0');
    return file.read(out.data(), static_cast<std::streamsize>(size)) ? ReadResult::Ok : ReadResult::Missing;
}

class FileIncludes final : public IncludeSource {
public:
    explicit FileIncludes(ID3DXInclude* include) : include_(include) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        if (include_ == nullptr) {
            const std::filesystem::path path = ResolveInclude(includer, name);
            resolvedName = path.generic_string();
            return ReadSource(path, contents) == ReadResult::Ok;
        }
        LPCVOID data = nullptr;
        UINT bytes = 0;
        if (FAILED(include_->Open(system ? D3DXINC_SYSTEM : D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes)) ||
            data == nullptr) {
            return false;
        }
        const bool fits = bytes <= kMaxSourceBytes;
        if (fits) contents.assign(static_cast<const char*>(data), bytes);
        include_->Close(data);
        resolvedName = name;
        return fits;
    }

private:
    ID3DXInclude* include_;
};

// Every stage sees the same globals at the same offsets; one that the optimiser dropped from
// one stage may still be read by another.
void MergeBlocks(const std::map<StageKey, GlslStage>& stages, ReflectedBlock& block) {
    for (const auto& [key, stage] : stages) {
        if (!stage.hasBlock) continue;
        block.size = std::max(block.size, stage.block.size);
        for (const BlockMember& m : stage.block.members) {
            const auto known = std::find_if(block.members.begin(), block.members.end(),
                                            [&](const BlockMember& b) { return b.name == m.name; });
            if (known == block.members.end()) {
                block.members.push_back(m);
            } else {
                known->read = known->read || m.read;
            }
        }
    }
}

}  // namespace

HRESULT CompileEffectFile(const std::string& path, const MacroList& macros, ID3DXInclude* include,
                          const CompilerLimits& limits, EffectArtefact& artefact, std::vector<Diagnostic>& errors) {
    EffectRequest request{path, {}, macros};
    switch (ReadSource(path, request.text)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing: return D3DERR_NOTFOUND;
        case ReadResult::TooLarge:
            errors.push_back({path, 1, 1, "the effect file is larger than " + std::to_string(kMaxSourceBytes >> 20) +
                                              " MB"});
            return D3DXERR_INVALIDDATA;
    }
    if (request.text.find_first_not_of(" \t\r\n") == std::string::npos) {
        errors.push_back({path, 1, 1, "the effect file is empty"});
        return D3DXERR_INVALIDDATA;
    }
    FileIncludes includes(include);
    EffectJobResult result;
    // The cache checks includes by opening them again, which a caller's ID3DXInclude must not see.
    const bool compiled = include == nullptr ? RunEffectJobCached(request, includes, limits, result, errors)
                                             : RunEffectJobInCompilerProcess(request, includes, limits, result, errors);
    if (!compiled ||
        !ParseEffect(result.preprocessed, path, artefact.source, errors)) {
        return D3DXERR_INVALIDDATA;
    }
    for (CompiledStage& stage : result.stages) {
        artefact.stages.emplace(StageKey{stage.stage, stage.entryPoint}, std::move(stage.glsl));
    }
    MergeBlocks(artefact.stages, artefact.block);
    return D3D_OK;
}

}  // namespace vellmora::d3dx::effect
