// #include as the effect framework does it, in one place for the compiler and for whoever
// watches an effect's files: how a name is found, and the bounds on what may be brought in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vellmora::d3dx::effect {

// A file that includes itself twice would otherwise double the text at every level.
inline constexpr std::size_t kIncludeDepthLimit = 32;
inline constexpr std::size_t kIncludeCountLimit = 256;
inline constexpr std::size_t kIncludedBytesLimit = 16u << 20;

// name next to the including file, as on Windows: backslashes separate folders, and a folder
// or file not found as written is the one entry of its folder that matches it ignoring (ASCII)
// case. Where more than one does, the name is left as written and *ambiguity (if given) says
// which entries match.
std::filesystem::path ResolveInclude(const std::string& includer, const std::string& name,
                                     std::string* ambiguity = nullptr);

// Counts what is included against the limits; once one is reached, everything after is refused.
class IncludeBudget {
public:
    // depth: 1 for a file the main file includes. False once a limit is reached.
    bool Enter(std::size_t depth);
    bool Add(std::size_t bytes);
    // Why includes are refused, or empty.
    const std::string& LimitReached() const { return limit_; }

private:
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    std::string limit_;
};

// The quoted or bracketed name of an #include line; empty for any other line.
std::string IncludedName(const std::string& line);

// Every file reached through #include from file, whether or not an #if leaves it out (a
// watcher should see it either way), resolved and bounded as the compiler does. In the order
// first found; a file that cannot be read is listed but not followed.
std::vector<std::string> ScanIncludes(const std::filesystem::path& file);

}  // namespace vellmora::d3dx::effect
