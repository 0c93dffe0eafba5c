#include "include_scan.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace vellmora::d3dx::effect {
namespace {

void Scan(const std::filesystem::path& file, std::size_t depth, IncludeBudget& budget, std::set<std::string>& seen,
          std::vector<std::string>& found) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || (depth > 0 && !budget.Add(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kIncludedBytesLimit + 1))))) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const std::string name = IncludedName(line);
        if (name.empty() || !budget.Enter(depth + 1)) continue;
        const std::string included = ResolveInclude(file.generic_string(), name).generic_string();
        if (!seen.insert(included).second) continue;
        found.push_back(included);
        Scan(included, depth + 1, budget, seen, found);
    }
}

}  // namespace

std::filesystem::path ResolveInclude(const std::string& includer, const std::string& name) {
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    return (std::filesystem::path(includer).parent_path() / portable).lexically_normal();
}

bool IncludeBudget::Enter(std::size_t depth) {
    if (!limit_.empty()) return false;
    if (depth > kIncludeDepthLimit) {
        limit_ = "#include nested more than " + std::to_string(kIncludeDepthLimit) + " deep";
    } else if (++count_ > kIncludeCountLimit) {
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
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

std::vector<std::string> ScanIncludes(const std::filesystem::path& file) {
    IncludeBudget budget;
    std::set<std::string> seen{file.lexically_normal().generic_string()};
    std::vector<std::string> found;
    Scan(file, 0, budget, seen, found);
    return found;
}

}  // namespace vellmora::d3dx::effect
