// Compiled effect jobs kept in the user's cache folder, so that a start-up whose effect files
// did not change skips the compiler process. An entry is keyed by the compiler executable's
// identity (path, size, modification time), the effect's path, text and macros, and holds what
// the compiler read through #include; it is used only while every include still opens to the
// same contents. A missing, unreadable, corrupt or stale entry is a miss, and the effect is
// compiled exactly as without the cache; failed compilations are never stored. Only for effects
// whose includes are files: validation opens every include again.
#pragma once

#include "compiler_process.h"
#include "effect_job.h"

#include <filesystem>
#include <vector>

namespace vellmora::d3dx::effect {

// $XDG_CACHE_HOME/vellmora/effects, else $HOME/.cache/vellmora/effects; empty when neither is set.
std::filesystem::path EffectCacheFolder();

// The job's result from the cache, else from the compiler process (then stored for next time).
bool RunEffectJobCached(const EffectRequest& request, IncludeSource& includes, const CompilerLimits& limits,
                        EffectJobResult& result, std::vector<Diagnostic>& errors);

// The halves of the above, for tests: a cached result that is still valid, and storing one.
struct IncludeRecord {
    bool system = false;
    std::string name, includer;
    bool found = false;
    std::string resolvedName, contentHash;
};
bool LoadCachedJob(const std::filesystem::path& folder, const EffectRequest& request, IncludeSource& includes,
                   EffectJobResult& result);
void StoreCachedJob(const std::filesystem::path& folder, const EffectRequest& request,
                    const std::vector<IncludeRecord>& includes, const EffectJobResult& result);

}  // namespace vellmora::d3dx::effect
