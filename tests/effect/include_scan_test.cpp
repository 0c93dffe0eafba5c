/*
 * Checks how include names become paths and which files a scan of an effect reports.
 * ResolveInclude is tried on plain paths first and then on a small tree built in the temporary
 * folder, where upper and lower case differ. ScanIncludes is run over the corpus and over
 * generated files that include themselves or too many others, and IncludeBudget is asked directly
 * about depth.
 */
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
    // The includer's own file name is dropped, the rest is joined to the name, and . and .. are
    // folded: a/b with ..\Common\Lighting.fxh gives a/Common/Lighting.fxh.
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
    // The scanned file is not in its own list, and the order of the files found is part of the
    // check.
    const std::vector<std::string> found = ScanIncludes(kCorpus + "/Effects/backslash_include.fx");
    const std::vector<std::string> expected = {kCorpus + "/Common/Lighting.fxh", kCorpus + "/Common/Palette/Colours.fxh"};
    EXPECT_EQ(found, expected);
}

// Names are found as on Windows: exact first, else the one entry that matches ignoring case.
TEST(IncludeScan, NamesNotFoundAsWrittenMatchOneEntryIgnoringCase) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "include_scan_case";
    std::filesystem::create_directories(folder / "Common");
    std::filesystem::create_directories(folder / "Twin");
    std::filesystem::create_directories(folder / "Effects");
    // Twin needs a file system that tells case apart; elsewhere a.fxh and A.fxh would be one file
    // and nothing would be ambiguous.
    for (const char* file : {"Common/Lighting.fxh", "Twin/a.fxh", "Twin/A.fxh"}) std::ofstream(folder / file) << "\n";
    std::ofstream(folder / "Effects/main.fx") << "#include \"..\\common\\LIGHTING.fxh\"\n";
    const std::string includer = (folder / "Effects/main.fx").generic_string();
    const std::string root = folder.generic_string();
    struct Case {
        const char* name;
        std::string resolved;
        std::string ambiguity;
    };
    // Folders are matched like files: twin finds Twin, and A.fxh is then exact, so there is no
    // ambiguity. For a.FXH two files match, so the path comes back as written and the message
    // lists both. A name with no match also comes back as written, but without a message.
    const Case cases[] = {
        {"..\\COMMON\\lighting.FXH", root + "/Common/Lighting.fxh", ""},
        {"../Common/Lighting.fxh", root + "/Common/Lighting.fxh", ""},
        {"../Twin/a.fxh", root + "/Twin/a.fxh", ""},
        {"../twin/A.fxh", root + "/Twin/A.fxh", ""},
        {"../twin/a.FXH", root + "/twin/a.FXH",
         "\"../twin/a.FXH\" matches more than one file ignoring case: " + root + "/Twin/A.fxh, " + root + "/Twin/a.fxh"},
        {"../Nowhere/x.fxh", root + "/Nowhere/x.fxh", ""},
    };
    for (const Case& c : cases) {
        std::string ambiguity;
        EXPECT_EQ(ResolveInclude(includer, c.name, &ambiguity).generic_string(), c.resolved) << c.name;
        EXPECT_EQ(ambiguity, c.ambiguity) << c.name;
    }
    // The watcher's list names the file the compiler reads.
    EXPECT_EQ(ScanIncludes(folder / "Effects/main.fx"), std::vector<std::string>{root + "/Common/Lighting.fxh"});
}

// A file including itself is not followed again; one including many files stops at the
// compiler's count limit, and the depth limit is the compiler's.
TEST(IncludeScan, StopsAtTheCompilersLimits) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "include_scan_limits";
    std::filesystem::create_directories(folder);
    // Two spellings of the same file, so the scan has to compare resolved paths rather than the
    // text of the names.
    std::ofstream(folder / "deep.fx") << "#include \"./deep.fx\"\n#include \"sub/../deep.fx\"\n";
    std::ofstream wide(folder / "wide.fx");
    for (std::size_t i = 0; i < kIncludeCountLimit + 10; ++i) wide << "#include \"f" << i << ".fxh\"\n";
    // Closing flushes the buffered lines before the scan reads the file; the unnamed streams above
    // do so at the end of their statement.
    wide.close();
    // The f files are not created by this test, yet they are expected in the list up to the limit.
    EXPECT_TRUE(ScanIncludes(folder / "deep.fx").empty());
    EXPECT_EQ(ScanIncludes(folder / "wide.fx").size(), kIncludeCountLimit);
    IncludeBudget budget;
    // The limit itself is still allowed and one more is refused, after which the budget holds the
    // reason.
    EXPECT_TRUE(budget.Enter(kIncludeDepthLimit));
    EXPECT_FALSE(budget.Enter(kIncludeDepthLimit + 1));
    EXPECT_EQ(budget.LimitReached(), "#include nested more than " + std::to_string(kIncludeDepthLimit) + " deep");
}

}  // namespace
}  // namespace vellmora::d3dx::effect
