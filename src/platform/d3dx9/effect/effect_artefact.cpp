// The device-free half of effect creation: the file and its includes are read here, the
// compiler process does the HLSL work, and the effect syntax of its preprocessed output is
// parsed again here (our own parser: cheap, and it cannot be taken down by the HLSL front end).
#include "effect_build.h"

#include "block_layout.h"
#include "effect_cache.h"
#include "fx_parser.h"
#include "include_scan.h"
#include "parameter_table.h"

#include <bounded_file.h>

#include <algorithm>
#include <filesystem>

namespace vellmora::d3dx::effect {
namespace {

// No effect or include file is anywhere near this; larger ones are refused before reading.
constexpr std::size_t kMaxSourceBytes = 16u << 20;

enum class ReadResult { Ok, Missing, TooLarge };

// An editor may be saving the file while it is read: what is read is what was there.
ReadResult ReadSource(const std::filesystem::path& path, std::string& out) {
    switch (ReadBoundedFile(path.c_str(), kMaxSourceBytes, out)) {
        case FileRead::Ok: return ReadResult::Ok;
        case FileRead::Missing: return ReadResult::Missing;
        case FileRead::TooLarge: return ReadResult::TooLarge;
    }
    return ReadResult::Missing;
}

class FileIncludes final : public IncludeSource {
public:
    explicit FileIncludes(ID3DXInclude* include) : include_(include) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        if (include_ == nullptr) {
            std::string ambiguity;
            const std::filesystem::path path = ResolveInclude(includer, name, &ambiguity);
            if (!ambiguity.empty()) {
                contents = std::move(ambiguity);
                return false;
            }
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
// one stage may still be read by another. Stages that disagree about a member could not link
// (GL requires one definition of the block), and would put values in the wrong places.
bool MergeBlocks(const std::map<StageKey, GlslStage>& stages, ReflectedBlock& block) {
    for (const auto& [key, stage] : stages) {
        if (!stage.hasBlock) continue;
        block.size = std::max(block.size, stage.block.size);
        for (const BlockMember& m : stage.block.members) {
            const auto known = std::find_if(block.members.begin(), block.members.end(),
                                            [&](const BlockMember& b) { return b.name == m.name; });
            if (known == block.members.end()) {
                block.members.push_back(m);
            } else if (!SameMember(*known, m)) {
                return false;
            } else {
                known->read = known->read || m.read;
            }
        }
    }
    return SoundBlockLayout(block);
}

// The artefact of a job's result: its effect syntax parsed again, and its parameter block
// checked against the parameters it declares.
bool Assemble(const std::string& path, EffectJobResult result, EffectArtefact& artefact,
              std::vector<Diagnostic>& errors) {
    if (!ParseEffect(result.preprocessed, path, artefact.source, errors)) return false;
    for (CompiledStage& stage : result.stages) {
        artefact.stages.emplace(StageKey{stage.stage, stage.entryPoint}, std::move(stage.glsl));
    }
    if (!MergeBlocks(artefact.stages, artefact.block) || !ParameterTable(artefact.source, artefact.block).Sound()) {
        errors.push_back({path, 1, 1, "the compiled parameters do not fit their block"});
        return false;
    }
    return true;
}

HRESULT ReadRequest(const std::string& path, const MacroList& macros, EffectRequest& request,
                    std::vector<Diagnostic>& errors) {
    request = {path, {}, macros};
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
    return D3D_OK;
}

// Through the cache: a cached result that fails to make an artefact is removed and the effect
// compiled again, as if there had been none; a fresh result is stored.
HRESULT CompileCached(const EffectRequest& request, const CompilerLimits& limits, bool readCache,
                      EffectArtefact& artefact, std::vector<Diagnostic>& errors) {
    const std::filesystem::path folder = EffectCacheFolder();
    FileIncludes includes(nullptr);
    if (readCache) {
        EffectJobResult cached;
        std::vector<Diagnostic> unused;
        if (LoadCachedJob(folder, request, includes, cached)) {
            if (Assemble(request.path, std::move(cached), artefact, unused)) {
                artefact.cached = CacheOrigin{request, limits, true};
                return D3D_OK;
            }
            RemoveCachedJob(folder, request);
            artefact = EffectArtefact{};
        }
    }
    EffectJobResult result;
    std::vector<IncludeRecord> records;
    if (!RunEffectJobRecorded(request, includes, limits, result, records, errors)) return D3DXERR_INVALIDDATA;
    StoreCachedJob(folder, request, records, result);
    if (!Assemble(request.path, std::move(result), artefact, errors)) {
        RemoveCachedJob(folder, request);
        return D3DXERR_INVALIDDATA;
    }
    artefact.cached = CacheOrigin{request, limits, false};
    return D3D_OK;
}

}  // namespace

HRESULT CompileEffectFile(const std::string& path, const MacroList& macros, ID3DXInclude* include,
                          const CompilerLimits& limits, EffectArtefact& artefact, std::vector<Diagnostic>& errors) {
    EffectRequest request;
    const HRESULT hr = ReadRequest(path, macros, request, errors);
    if (FAILED(hr)) return hr;
    // The cache checks includes by opening them again, which a caller's ID3DXInclude must not see.
    if (include == nullptr) return CompileCached(request, limits, true, artefact, errors);
    FileIncludes includes(include);
    EffectJobResult result;
    if (!RunEffectJobInCompilerProcess(request, includes, limits, result, errors) ||
        !Assemble(path, std::move(result), artefact, errors)) {
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

HRESULT CompileEffectFileAfresh(const CacheOrigin& origin, EffectArtefact& artefact, std::vector<Diagnostic>& errors) {
    EffectRequest request;
    const HRESULT hr = ReadRequest(origin.request.path, origin.request.macros, request, errors);
    return FAILED(hr) ? hr : CompileCached(request, origin.limits, false, artefact, errors);
}

}  // namespace vellmora::d3dx::effect
