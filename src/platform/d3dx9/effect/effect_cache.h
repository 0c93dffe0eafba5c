// Compiled effect jobs kept in the user's cache folder, so that a start-up whose effect files
// did not change skips the compiler process. An entry is keyed by the build (the compiler
// executable's and the running program's identity: path, size, modification time, file
// number), the effect's path, text and macros, and holds what the compiler read through
// #include; it is used only while every include still opens to the same contents.
//
// An entry is read from disk written by an earlier run, possibly of another build, possibly
// damaged: it carries a checksum over all its bytes, is decoded by the same checking reader as
// the compiler's answer, and one that fails any check is removed (so is anything not a regular
// file in its place). Entries are written to a file of the writer's own and renamed into place,
// so concurrent writers and readers only ever see whole entries. Failed compilations are never
// stored. Only for effects whose includes are files: validation opens every include again.
#pragma once

#include "compiler_process.h"
#include "effect_job.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

// $XDG_CACHE_HOME/vellmora/effects, else $HOME/.cache/vellmora/effects; empty when neither is set.
std::filesystem::path EffectCacheFolder();

struct IncludeRecord {
    bool system = false;
    std::string name, includer;
    bool found = false;
    std::string resolvedName, contentHash;
};

// The job in the compiler process, with what each #include request found noted for the entry.
bool RunEffectJobRecorded(const EffectRequest& request, IncludeSource& includes, const CompilerLimits& limits,
                          EffectJobResult& result, std::vector<IncludeRecord>& records,
                          std::vector<Diagnostic>& errors);

// The request's cached result while it is still valid; false for a miss.
bool LoadCachedJob(const std::filesystem::path& folder, const EffectRequest& request, IncludeSource& includes,
                   EffectJobResult& result);
void StoreCachedJob(const std::filesystem::path& folder, const EffectRequest& request,
                    const std::vector<IncludeRecord>& includes, const EffectJobResult& result);
// Removes the request's entry, whatever stands at its path: for an entry whose result failed
// later (its effect did not parse or link).
void RemoveCachedJob(const std::filesystem::path& folder, const EffectRequest& request);

// An entry's bytes, as stored and read back (for tests and fuzzing).
struct CacheEntry {
    std::string build;
    EffectRequest request;
    std::vector<IncludeRecord> includes;
    EffectJobResult result;
};
std::string EncodeCacheEntry(const CacheEntry& entry);
bool DecodeCacheEntry(std::string_view bytes, CacheEntry& entry);
// What follows the header and its checksum.
bool DecodeCacheEntryBody(std::string_view body, CacheEntry& entry);

}  // namespace vellmora::d3dx::effect
