#include "effect_cache.h"

#include "compile_messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vellmora::d3dx::effect {
namespace {

constexpr std::uint32_t kFormatVersion = 2;

// FNV-1a, 64 bits, over several pieces; each piece ends with a zero byte so that pieces cannot
// run into each other.
class Fingerprint {
public:
    Fingerprint& Add(std::string_view piece) {
        for (const char c : piece) Mix(static_cast<unsigned char>(c));
        Mix(0);
        return *this;
    }
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    void Mix(unsigned char byte) { hash_ = (hash_ ^ byte) * 0x100000001B3ull; }
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Where the compiler is and which build of it: a rebuilt compiler makes every entry stale.
std::string CompilerIdentity() {
    const std::string executable = FindCompilerExecutable();
    struct stat info {};
    if (executable.empty() || stat(executable.c_str(), &info) != 0) return {};
    return executable + ":" + std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

std::filesystem::path EntryPath(const std::filesystem::path& folder, const std::string& identity,
                                const EffectRequest& request) {
    Fingerprint key;
    key.Add(identity).Add(request.path).Add(request.text);
    for (const auto& [name, value] : request.macros) key.Add(name).Add(value);
    return folder / (key.Hex() + ".vfx");
}

// Passes includes through and notes what each request found.
class RecordingIncludes final : public IncludeSource {
public:
    explicit RecordingIncludes(IncludeSource& inner) : inner_(inner) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        IncludeRecord record{system, name, includer, false, {}, {}};
        record.found = inner_.Open(system, name, includer, resolvedName, contents);
        if (record.found) {
            record.resolvedName = resolvedName;
            record.contentHash = Fingerprint().Add(contents).Hex();
        }
        const bool found = record.found;
        records_.push_back(std::move(record));
        return found;
    }
    const std::vector<IncludeRecord>& Records() const { return records_; }

private:
    IncludeSource& inner_;
    std::vector<IncludeRecord> records_;
};

bool StillTheSame(const IncludeRecord& record, IncludeSource& includes) {
    std::string resolved, contents;
    const bool found = includes.Open(record.system, record.name, record.includer, resolved, contents);
    if (found != record.found) return false;
    return !found || (resolved == record.resolvedName && Fingerprint().Add(contents).Hex() == record.contentHash);
}

bool ReadFile(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFrameBytes) return false;
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.good() || file.eof();
}

bool Unframe(std::string_view bytes, std::string& payload) {
    FrameBuffer frames;
    frames.Append(bytes.data(), bytes.size());
    FrameKind kind{};
    return frames.Next(kind, payload) && kind == FrameKind::Result && frames.Empty();
}

}  // namespace

std::filesystem::path EffectCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return std::filesystem::path(cache) / "vellmora" / "effects";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".cache" / "vellmora" / "effects";
    }
    return {};
}

bool LoadCachedJob(const std::filesystem::path& folder, const EffectRequest& request, IncludeSource& includes,
                   EffectJobResult& result) {
    const std::string identity = CompilerIdentity();
    std::string bytes, payload;
    if (folder.empty() || identity.empty() || !ReadFile(EntryPath(folder, identity, request), bytes) ||
        !Unframe(bytes, payload)) {
        return false;
    }
    WireReader r(payload);
    if (r.U32() != kFormatVersion || r.Text() != identity || r.Text() != request.path || r.Text() != request.text) {
        return false;
    }
    const std::uint32_t macros = r.U32();
    if (!r.Ok() || macros != request.macros.size()) return false;
    for (const auto& [name, value] : request.macros) {
        if (r.Text() != name || r.Text() != value) return false;
    }
    const std::uint32_t includeCount = r.U32();
    for (std::uint32_t i = 0; r.Ok() && i < includeCount; ++i) {
        IncludeRecord record;
        record.system = r.U32() != 0;
        record.name = r.Text();
        record.includer = r.Text();
        record.found = r.U32() != 0;
        record.resolvedName = r.Text();
        record.contentHash = r.Text();
        if (!r.Ok() || !StillTheSame(record, includes)) return false;
    }
    const std::string outcomeFrame = r.Text();
    JobOutcome outcome;
    if (!r.AtEnd() || !Unframe(outcomeFrame, payload) || !DecodeOutcome(payload, outcome) || !outcome.ok) {
        return false;
    }
    result = std::move(outcome.result);
    return true;
}

void StoreCachedJob(const std::filesystem::path& folder, const EffectRequest& request,
                    const std::vector<IncludeRecord>& includes, const EffectJobResult& result) {
    const std::string identity = CompilerIdentity();
    std::error_code error;
    if (folder.empty() || identity.empty()) return;
    std::filesystem::create_directories(folder, error);
    if (error) return;
    WireWriter w;
    w.U32(kFormatVersion);
    w.Text(identity);
    w.Text(request.path);
    w.Text(request.text);
    w.U32(static_cast<std::uint32_t>(request.macros.size()));
    for (const auto& [name, value] : request.macros) {
        w.Text(name);
        w.Text(value);
    }
    w.U32(static_cast<std::uint32_t>(includes.size()));
    for (const IncludeRecord& record : includes) {
        w.U32(record.system ? 1 : 0);
        w.Text(record.name);
        w.Text(record.includer);
        w.U32(record.found ? 1 : 0);
        w.Text(record.resolvedName);
        w.Text(record.contentHash);
    }
    JobOutcome outcome{true, result, {}};
    w.Text(EncodeOutcome(outcome));
    // Written aside and renamed into place, so a reader never sees half an entry.
    const std::filesystem::path entry = EntryPath(folder, identity, request);
    std::filesystem::path temporary = entry;
    temporary += ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        const std::string frame = w.Frame(FrameKind::Result);
        file.write(frame.data(), static_cast<std::streamsize>(frame.size()));
        if (!file.good()) {
            file.close();
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    std::filesystem::rename(temporary, entry, error);
    if (error) std::filesystem::remove(temporary, error);
}

bool RunEffectJobCached(const EffectRequest& request, IncludeSource& includes, const CompilerLimits& limits,
                        EffectJobResult& result, std::vector<Diagnostic>& errors) {
    const std::filesystem::path folder = EffectCacheFolder();
    if (LoadCachedJob(folder, request, includes, result)) return true;
    RecordingIncludes recording(includes);
    if (!RunEffectJobInCompilerProcess(request, recording, limits, result, errors)) return false;
    StoreCachedJob(folder, request, recording.Records(), result);
    return true;
}

}  // namespace vellmora::d3dx::effect
