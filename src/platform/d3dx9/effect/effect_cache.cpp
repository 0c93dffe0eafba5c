/*
 * Finds, stores and removes compiled effect jobs, one file per request. Loading, storing and
 * removing derive an entry's path the same way from the build and the request, so no index is
 * needed. The include records collected during a recorded run go into the entry, and a later load
 * repeats those requests in order, giving up at the first difference. The stored body uses the
 * wire format of the compiler process, behind a header of magic, version and checksum. Failures of
 * the cache itself are not reported: a load becomes a miss and a store is dropped.
 */
#include "effect_cache.h"

#include "compile_messages.h"

#include <bounded_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vellmora::d3dx::effect {
namespace {

constexpr char kMagic[4] = {'V', 'F', 'X', 'C'};
// Change this with the layout of the body. It stands in the header, where a mismatch fails
// decoding, and in the build identity, where it changes the entries' file names.
constexpr std::uint32_t kFormatVersion = 3;
// Magic, version and the checksum's two halves.
constexpr std::size_t kHeaderBytes = 16;

// FNV-1a, 64 bits, over several pieces; each piece ends with a zero byte so that pieces cannot
// run into each other.
class Fingerprint {
public:
    // Adding "ab" and "c" mixes a, b, 0, c, 0, while "a" and "bc" mixes a, 0, b, c, 0, so the two
    // differ.
    Fingerprint& Add(std::string_view piece) {
        for (const char c : piece) Mix(static_cast<unsigned char>(c));
        Mix(0);
        return *this;
    }
    std::uint64_t Value() const { return hash_; }
    // Padded with zeros to 16 digits, so names and stored hashes have one length; the 17th char is
    // the terminator.
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    // XOR before the multiplication is what makes this FNV-1a; the unsigned product wraps at 64
    // bits by design.
    void Mix(unsigned char byte) { hash_ = (hash_ ^ byte) * 0x100000001B3ull; }
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Empty when the file cannot be examined. stat follows links, so size, time and inode are those of
// the target while the path stays as given.
std::string FileIdentity(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return {};
    return path + ":" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// Which build writes and reads entries: a rebuilt compiler or program makes every entry stale.
std::string BuildIdentity() {
    // Linux appends " (deleted)" to this link once the running program's file is replaced or
    // unlinked; stat then fails and the identity comes back empty.
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::string compiler = FileIdentity(FindCompilerExecutable());
    const std::string program = error ? std::string() : FileIdentity(self);
    // Without both identities a stale entry could not be told from a current one, so the empty
    // string makes load, store and remove do nothing.
    if (compiler.empty() || program.empty()) return {};
    return "v" + std::to_string(kFormatVersion) + ";" + compiler + ";" + program;
}

// Macros are hashed in list order, so the same macros in another order name another entry. Two
// requests may still share a 64-bit key, which is why the entry repeats build and request for
// LoadCachedJob to compare.
std::filesystem::path EntryPath(const std::filesystem::path& folder, const std::string& build,
                                const EffectRequest& request) {
    Fingerprint key;
    key.Add(build).Add(request.path).Add(request.text);
    for (const auto& [name, value] : request.macros) key.Add(name).Add(value);
    return folder / (key.Hex() + ".vfx");
}

// Passes includes through and notes what each request found.
class RecordingIncludes final : public IncludeSource {
public:
    RecordingIncludes(IncludeSource& inner, std::vector<IncludeRecord>& records) : inner_(inner), records_(records) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        // Requests that found nothing are recorded too: if such a file appears later, the compiler
        // would read something else, and StillTheSame has to notice.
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

private:
    IncludeSource& inner_;
    std::vector<IncludeRecord>& records_;
};

// Repeats one recorded request. Not found both times counts as unchanged; equal contents under
// another resolved name count as a change.
bool StillTheSame(const IncludeRecord& record, IncludeSource& includes) {
    std::string resolved, contents;
    const bool found = includes.Open(record.system, record.name, record.includer, resolved, contents);
    if (found != record.found) return false;
    return !found || (resolved == record.resolvedName && Fingerprint().Add(contents).Hex() == record.contentHash);
}

bool SameRequest(const EffectRequest& a, const EffectRequest& b) {
    return a.path == b.path && a.text == b.text && a.macros == b.macros;
}

// Lowest byte first on every host: 3 is stored as 03 00 00 00.
void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The caller makes sure that four bytes exist from at. The cast matters where char is signed: a
// byte 0x80 would otherwise widen to 0xFFFFFF80 and overwrite the higher bytes.
std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

enum class Found { Nothing, Entry, Other };

// What stands at an entry's path, not following a link.
Found Examine(const std::filesystem::path& path) {
    struct stat info {};
    // Only ENOENT counts as an empty place; another lstat failure gives Other, which callers try
    // to remove.
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Found::Nothing : Found::Other;
    return S_ISREG(info.st_mode) ? Found::Entry : Found::Other;
}

// Takes a folder with all its contents, but of a symbolic link only the link. Errors are dropped,
// and a path that is already gone is none.
void Remove(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

// Written whole to a file of this writer's own (no other thread or process can open it), then
// renamed over the entry: a reader sees the old entry or the new one, never a mixture.
bool WriteAside(const std::filesystem::path& entry, const std::string& bytes, std::filesystem::path& written) {
    // The name is built beside the entry so that the later rename stays within one file system;
    // mkostemp fills in the X's in place.
    std::string name = entry.string() + ".XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Set as soon as the file exists, so after a failure the caller knows whether there is
    // something to delete.
    written = name;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so each turn continues at done; an interrupted
        // call is repeated, and any other failure shows as done falling short of the size.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // close can report a delayed write error, so its result counts; it also runs after a short
    // write, so the descriptor is not leaked.
    const bool closed = close(fd) == 0;
    return closed && done == bytes.size();
}

}  // namespace

// A relative path in either variable is passed over as if unset. An empty result turns the cache
// off, since load, store and remove return early on it.
std::filesystem::path EffectCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return std::filesystem::path(cache) / "vellmora" / "effects";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".cache" / "vellmora" / "effects";
    }
    return {};
}

std::string EncodeCacheEntry(const CacheEntry& entry) {
    WireWriter w;
    w.Text(entry.build);
    w.Text(entry.request.path);
    w.Text(entry.request.text);
    w.U32(static_cast<std::uint32_t>(entry.request.macros.size()));
    for (const auto& [name, value] : entry.request.macros) {
        w.Text(name);
        w.Text(value);
    }
    w.U32(static_cast<std::uint32_t>(entry.includes.size()));
    for (const IncludeRecord& record : entry.includes) {
        w.U32(record.system ? 1 : 0);
        w.Text(record.name);
        w.Text(record.includer);
        w.U32(record.found ? 1 : 0);
        w.Text(record.resolvedName);
        w.Text(record.contentHash);
    }
    // The result is nested as a complete frame of its own, marked ok and without errors;
    // DecodeCacheEntryBody insists on exactly that.
    w.Text(EncodeOutcome(JobOutcome{true, entry.result, {}}));
    const std::string frame = w.Frame(FrameKind::Result);
    // The view points into frame, which has to live until the append below. Without the first 5
    // bytes the body begins at the build text, where decoding starts.
    const std::string_view body = std::string_view(frame).substr(5);
    const std::uint64_t checksum = Fingerprint().Add(body).Value();
    std::string bytes(kMagic, sizeof kMagic);
    // Version at offset 4, checksum halves at 8 and 12, body at 16: DecodeCacheEntry reads these
    // same offsets.
    PutU32(bytes, kFormatVersion);
    PutU32(bytes, static_cast<std::uint32_t>(checksum));
    PutU32(bytes, static_cast<std::uint32_t>(checksum >> 32));
    bytes.append(body);
    return bytes;
}

bool DecodeCacheEntry(std::string_view bytes, CacheEntry& entry) {
    // The length test comes first: it keeps the subtraction from wrapping for a 10-byte file and
    // the header reads within bounds.
    if (bytes.size() < kHeaderBytes || bytes.size() - kHeaderBytes > kMaxFrameBytes ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || GetU32(bytes, 4) != kFormatVersion) {
        return false;
    }
    const std::string_view body = bytes.substr(kHeaderBytes);
    // The upper half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const std::uint64_t checksum = GetU32(bytes, 8) | std::uint64_t{GetU32(bytes, 12)} << 32;
    return Fingerprint().Add(body).Value() == checksum && DecodeCacheEntryBody(body, entry);
}

// Appends to the lists of entry and fills it while reading, so pass a fresh one and discard it
// when this returns false.
bool DecodeCacheEntryBody(std::string_view body, CacheEntry& entry) {
    WireReader r(body);
    entry.build = r.Text();
    entry.request.path = r.Text();
    entry.request.text = r.Text();
    const std::uint32_t macros = r.U32();
    // Testing the reader on each turn keeps a damaged count in the billions from looping on after
    // the bytes have run out.
    for (std::uint32_t i = 0; r.Ok() && i < macros; ++i) {
        std::string name = r.Text();
        std::string value = r.Text();
        entry.request.macros.emplace_back(std::move(name), std::move(value));
    }
    const std::uint32_t includes = r.U32();
    for (std::uint32_t i = 0; r.Ok() && i < includes; ++i) {
        IncludeRecord record;
        record.system = r.U32() != 0;
        record.name = r.Text();
        record.includer = r.Text();
        record.found = r.U32() != 0;
        record.resolvedName = r.Text();
        record.contentHash = r.Text();
        entry.includes.push_back(std::move(record));
    }
    const std::string outcomeFrame = r.Text();
    if (!r.AtEnd()) return false;
    FrameBuffer frames;
    frames.Append(outcomeFrame.data(), outcomeFrame.size());
    FrameKind kind{};
    std::string payload;
    JobOutcome outcome;
    // Exactly one Result frame has to be there, with nothing after it, holding a successful
    // outcome without errors.
    if (!frames.Next(kind, payload) || kind != FrameKind::Result || !frames.Empty() ||
        !DecodeOutcome(payload, outcome) || !outcome.ok || !outcome.errors.empty()) {
        return false;
    }
    entry.result = std::move(outcome.result);
    return true;
}

// Records are appended, also when the job fails, so the caller passes an empty list and stores it
// only after success.
bool RunEffectJobRecorded(const EffectRequest& request, IncludeSource& includes, const CompilerLimits& limits,
                          EffectJobResult& result, std::vector<IncludeRecord>& records,
                          std::vector<Diagnostic>& errors) {
    RecordingIncludes recording(includes, records);
    return RunEffectJobInCompilerProcess(request, recording, limits, result, errors);
}

bool LoadCachedJob(const std::filesystem::path& folder, const EffectRequest& request, IncludeSource& includes,
                   EffectJobResult& result) {
    const std::string build = BuildIdentity();
    if (folder.empty() || build.empty()) return false;
    const std::filesystem::path path = EntryPath(folder, build, request);
    switch (Examine(path)) {
        case Found::Nothing: return false;
        case Found::Other: Remove(path); return false;
        case Found::Entry: break;
    }
    std::string bytes;
    CacheEntry entry;
    // The file name is only a hash, so the build and request inside are compared in full; a
    // mismatch removes the entry like damage does.
    if (ReadBoundedFile(path.c_str(), kHeaderBytes + kMaxFrameBytes, bytes) != FileRead::Ok ||
        !DecodeCacheEntry(bytes, entry) || entry.build != build || !SameRequest(entry.request, request)) {
        Remove(path);
        return false;
    }
    for (const IncludeRecord& record : entry.includes) {
        // An entry with changed includes stays on disk; the next store for this request renames
        // over it. result is untouched on every miss.
        if (!StillTheSame(record, includes)) return false;
    }
    result = std::move(entry.result);
    return true;
}

void StoreCachedJob(const std::filesystem::path& folder, const EffectRequest& request,
                    const std::vector<IncludeRecord>& includes, const EffectJobResult& result) {
    const std::string build = BuildIdentity();
    std::error_code error;
    if (folder.empty() || build.empty()) return;
    std::filesystem::create_directories(folder, error);
    if (error) return;
    const std::filesystem::path entry = EntryPath(folder, build, request);
    std::filesystem::path written;
    if (!WriteAside(entry, EncodeCacheEntry({build, request, includes, result}), written)) {
        if (!written.empty()) Remove(written);
        return;
    }
    // A folder or anything else in the entry's place would make every start compile again.
    if (Examine(entry) == Found::Other) Remove(entry);
    if (rename(written.c_str(), entry.c_str()) != 0) Remove(written);
}

// The path does not depend on includes, so the entry is found even when they have changed since it
// was stored.
void RemoveCachedJob(const std::filesystem::path& folder, const EffectRequest& request) {
    const std::string build = BuildIdentity();
    if (!folder.empty() && !build.empty()) Remove(EntryPath(folder, build, request));
}

}  // namespace vellmora::d3dx::effect
