#include "include_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vellmora::d3dx::effect {
namespace {

const std::string kCorpus = std::string(VELLMORA_EFFECT_TEST_DATA) + "/corpus";

TEST(IncludeScan, BackslashesSeparateFoldersRelativeToTheIncludingFile) {
    struct Case {
        const char* includer;
        const char* name;
        const char* resolved;
    };
    const Case cases[] = {
        {"a/b/main.fx", "..\\Common\\Lighting.fxh", "a/Common/Lighting.fxh"},
        {"a/b/main.fx", "Palette\\Colours.fxh", "a/b/Palette/Colours.fxh"},
        {"a/b/main.fx", "../x/./y.fxh", "a/x/y.fxh"},
        {"main.fx", "inc.fxh", "inc.fxh"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveInclude(c.includer, c.name).generic_string(), c.resolved) << c.name;
    }
}

TEST(IncludeScan, FindsNestedIncludesAsTheCompilerDoes) {
    const std::vector<std::string> found = ScanIncludes(kCorpus + "/Effects/backslash_include.fx");
    const std::vector<std::string> expected = {kCorpus + "/Common/Lighting.fxh", kCorpus + "/Common/Palette/Colours.fxh"};
    EXPECT_EQ(found, expected);
}

// A file including itself is not followed again; one including many files stops at the
// compiler's count limit, and the depth limit is the compiler's.
TEST(IncludeScan, StopsAtTheCompilersLimits) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "include_scan_limits";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "deep.fx") << "#include \"./deep.fx\"\n#include \"sub/../deep.fx\"\n";
    std::ofstream wide(folder / "wide.fx");
    for (std::size_t i = 0; i < kIncludeCountLimit + 10; ++i) wide << "#include \"f" << i << ".fxh\"\n";
    wide.close();
    EXPECT_TRUE(ScanIncludes(folder / "deep.fx").empty());
    EXPECT_EQ(ScanIncludes(folder / "wide.fx").size(), kIncludeCountLimit);
    IncludeBudget budget;
    EXPECT_TRUE(budget.Enter(kIncludeDepthLimit));
    EXPECT_FALSE(budget.Enter(kIncludeDepthLimit + 1));
    EXPECT_EQ(budget.LimitReached(), "#include nested more than " + std::to_string(kIncludeDepthLimit) + " deep");
}

}  // namespace
}  // namespace vellmora::d3dx::effect
