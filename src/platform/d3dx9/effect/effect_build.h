// Building an effect in two steps, for callers that compile away from the device's thread:
// CompileEffectFile needs no device and may run on any thread (the HLSL work happens in a
// compiler process); CreateEffectFromArtefact makes the GL programs and the ID3DXEffect and
// runs on the thread that uses the device. D3DXCreateEffectFromFileA is the two in a row.
#pragma once

#include "compiler_process.h"
#include "effect_job.h"
#include "diagnostics.h"
#include "fx_model.h"
#include "hlsl_compiler.h"
#include "spirv_glsl.h"

#include <d3dx9.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3dx::effect {

using StageKey = std::pair<ShaderStage, std::string>;  // stage and entry point

// Where an artefact that the effect cache holds came from, to compile it afresh should it not link.
struct CacheOrigin {
    EffectRequest request;
    CompilerLimits limits;
    bool readFromCache = false;  // else compiled now and stored
};

struct EffectArtefact {
    EffectSource source;
    ReflectedBlock block;  // the union of every stage's parameter block
    std::map<StageKey, GlslStage> stages;
    std::optional<CacheOrigin> cached;
};

// Reads and compiles an effect file; #include is served by include, or from files next to the
// includer when include is null. D3DERR_NOTFOUND for a missing or unreadable file (no
// diagnostics), D3DXERR_INVALIDDATA with diagnostics for anything the compiler refused.
HRESULT CompileEffectFile(const std::string& path, const MacroList& macros, ID3DXInclude* include,
                          const CompilerLimits& limits, EffectArtefact& artefact, std::vector<Diagnostic>& errors);

// The same for an artefact of the cache whose result failed: compiled by the compiler process,
// without reading the cache.
HRESULT CompileEffectFileAfresh(const CacheOrigin& origin, EffectArtefact& artefact, std::vector<Diagnostic>& errors);

// Links every pass on the device; D3DXERR_INVALIDDATA with diagnostics when a pass does not link.
// An artefact read from the cache that does not link is removed from it and compiled afresh,
// once; only that second failure is reported.
HRESULT CreateEffectFromArtefact(IDirect3DDevice9* device, EffectArtefact artefact, ID3DXEffect** effect,
                                 std::vector<Diagnostic>& errors);

}  // namespace vellmora::d3dx::effect
