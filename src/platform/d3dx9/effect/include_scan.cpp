/*
 * Turns the names written in #include lines into paths on disk and lists the files that a source
 * file reaches through them. The walk goes depth first: a file is read line by line, a name is cut
 * out of the line, resolved against the folder of the file it stands in, and a path not met before
 * is recorded and then entered itself. One budget and one set of known paths are shared by the
 * whole recursion, so a limit hit deep down also ends the search in the files above it.
 */
#include "include_scan.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace vellmora::d3dx::effect {
namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The names in folder equal to name but for case, sorted.
std::vector<std::string> EntriesMatching(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> matches;
    std::error_code error;
    // A folder that cannot be opened or read to its end stops the loop and leaves the matches
    // found so far, possibly none.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualIgnoringCase(entry, name)) matches.push_back(std::move(entry));
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

std::string Joined(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + (folder / n).generic_string();
    return text;
}

void Scan(const std::filesystem::path& file, std::size_t depth, IncludeBudget& budget, std::set<std::string>& seen,
          std::vector<std::string>& found) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The size is capped one past the limit before it is narrowed, so a huge file still exceeds
    // the budget where size_t is 32 bits. The starting file, at depth 0, is not charged.
    if (error || (depth > 0 && !budget.Add(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kIncludedBytesLimit + 1))))) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const std::string name = IncludedName(line);
        // Counted before the duplicate check below, so a file included twice uses two of the
        // allowed includes.
        if (name.empty() || !budget.Enter(depth + 1)) continue;
        const std::string included = ResolveInclude(file.generic_string(), name).generic_string();
        // Besides dropping repeats, this ends cycles: a file that includes itself is already in
        // the set.
        if (!seen.insert(included).second) continue;
        found.push_back(included);
        Scan(included, depth + 1, budget, seen, found);
    }
}

}  // namespace

std::filesystem::path ResolveInclude(const std::string& includer, const std::string& name, std::string* ambiguity) {
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    // From "fx/main.fx", the name "..\common\x.fxh" becomes "common/x.fxh".
    const std::filesystem::path written = (std::filesystem::path(includer).parent_path() / portable).lexically_normal();
    std::error_code error;
    if (std::filesystem::exists(written, error)) return written;
    std::filesystem::path found;
    // Rebuilds the path from the left, with found holding the part already matched to real
    // entries.
    for (const std::filesystem::path& component : written) {
        const std::filesystem::path exact = found / component;
        if (component == "." || component == ".." || std::filesystem::exists(exact, error)) {
            found = exact;
            continue;
        }
        const std::vector<std::string> matches = EntriesMatching(found.empty() ? "." : found, component.string());
        if (matches.size() != 1) {
            if (matches.size() > 1 && ambiguity != nullptr) {
                *ambiguity = "\"" + name + "\" matches more than one file ignoring case: " + Joined(found, matches);
            }
            // No match and several matches end alike, with a path that did not exist when it was
            // tested above.
            return written;
        }
        found /= matches.front();
    }
    return found;
}

bool IncludeBudget::Enter(std::size_t depth) {
    if (!limit_.empty()) return false;
    if (depth > kIncludeDepthLimit) {
        limit_ = "#include nested more than " + std::to_string(kIncludeDepthLimit) + " deep";
    } else if (++count_ > kIncludeCountLimit) {
        // The 256th include still passes; the 257th sets the limit.
        limit_ = "more than " + std::to_string(kIncludeCountLimit) + " files included";
    }
    return limit_.empty();
}

bool IncludeBudget::Add(std::size_t bytes) {
    if (!limit_.empty()) return false;
    bytes_ += bytes;
    if (bytes_ > kIncludedBytesLimit) limit_ = "more than " + std::to_string(kIncludedBytesLimit >> 20) + " MB of included text";
    return limit_.empty();
}

std::string IncludedName(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
    at = line.find_first_of("\"<", at + 7);
    if (at == std::string::npos) return {};
    const std::size_t end = line.find(line[at] == '"' ? '"' : '>', at + 1);
    // A name without its closing quote or bracket counts as no include.
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

std::vector<std::string> ScanIncludes(const std::filesystem::path& file) {
    IncludeBudget budget;
    // The starting file is known from the outset, so an include leading back to it is neither
    // listed nor read again.
    std::set<std::string> seen{file.lexically_normal().generic_string()};
    std::vector<std::string> found;
    Scan(file, 0, budget, seen, found);
    return found;
}

}  // namespace vellmora::d3dx::effect
