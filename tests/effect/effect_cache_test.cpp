// The effect cache in a folder of the test's own: a compile stores an entry that the next
// lookup uses; a changed effect text, include or macro, a corrupt entry or a rebuilt entry all
// miss and compile afresh; without any cache folder effects still compile.
#include "effect_build.h"
#include "effect_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace vellmora::d3dx::effect {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEffect =
    "#include \"colour.fxh\"\n"
    "float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
    "float4 PS() : COLOR0 { return COLOUR * SCALE; }\n"
    "technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";
constexpr const char* kInclude = "#define COLOUR float4(0.5, 0.25, 1.0, 1.0)\n";

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Includes as files next to the includer, as the framework serves them without an ID3DXInclude.
class FolderIncludes final : public IncludeSource {
public:
    bool Open(bool, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        const fs::path path = fs::path(includer).parent_path() / name;
        if (!fs::exists(path)) return false;
        resolvedName = path.generic_string();
        contents = ReadAll(path);
        return true;
    }
};

class EffectCache : public ::testing::Test {
public:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vellmora-effect-cache-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "effect");
        const char* cache = std::getenv("XDG_CACHE_HOME");
        savedCache_ = cache != nullptr ? cache : "";
        hadCache_ = cache != nullptr;
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        WriteAll(EffectPath(), kEffect);
        WriteAll(root_ / "effect" / "colour.fxh", kInclude);
    }
    void TearDown() override {
        if (hadCache_) {
            setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        fs::remove_all(root_);
    }

    fs::path EffectPath() const { return root_ / "effect" / "main.fx"; }
    fs::path Folder() const { return root_ / "cache" / "vellmora" / "effects"; }
    MacroList Macros(const char* scale = "0.5") const { return {{"SCALE", scale}}; }

    bool Compile(const MacroList& macros) {
        EffectArtefact artefact;
        std::vector<Diagnostic> errors;
        const HRESULT hr = CompileEffectFile(EffectPath().string(), macros, nullptr, {}, artefact, errors);
        EXPECT_TRUE(errors.empty()) << errors.front().message;
        return SUCCEEDED(hr) && !artefact.stages.empty();
    }

    bool Cached(const MacroList& macros, EffectJobResult& result) {
        FolderIncludes includes;
        const EffectRequest request{EffectPath().string(), ReadAll(EffectPath()), macros};
        return LoadCachedJob(Folder(), request, includes, result);
    }

    std::vector<fs::path> Entries() const {
        std::vector<fs::path> entries;
        if (fs::exists(Folder())) {
            for (const auto& e : fs::directory_iterator(Folder())) entries.push_back(e.path());
        }
        return entries;
    }

    fs::path root_;
    std::string savedCache_;
    bool hadCache_ = false;
};

TEST_F(EffectCache, ACompileIsStoredAndFoundAgainWithTheSameResult) {
    EffectJobResult result;
    EXPECT_FALSE(Cached(Macros(), result)) << "an empty cache holds nothing";
    ASSERT_TRUE(Compile(Macros()));
    ASSERT_EQ(Entries().size(), 1u);
    ASSERT_TRUE(Cached(Macros(), result));
    EXPECT_NE(result.preprocessed.find("0.5, 0.25, 1.0"), std::string::npos) << "the include's text was cached";
    EXPECT_EQ(result.stages.size(), 2u);
    ASSERT_TRUE(Compile(Macros()));
    EXPECT_EQ(Entries().size(), 1u) << "a hit stores nothing new";
}

TEST_F(EffectCache, ChangesMakeTheEntryStaleAndCompileAfresh) {
    const struct {
        const char* name;
        std::function<void(EffectCache&)> change;
        const char* scale;
    } changes[] = {
        {"effect text", [](EffectCache& t) { WriteAll(t.EffectPath(), std::string(kEffect) + "// edited\n"); }, "0.5"},
        {"include", [](EffectCache& t) { WriteAll(t.root_ / "effect" / "colour.fxh", "#define COLOUR float4(1,1,1,1)\n"); },
         "0.5"},
        {"include removed", [](EffectCache& t) { fs::remove(t.root_ / "effect" / "colour.fxh"); }, "0.5"},
        {"macro", [](EffectCache&) {}, "0.25"},
        {"corrupt entry", [](EffectCache& t) { for (const fs::path& e : t.Entries()) WriteAll(e, "garbage"); }, "0.5"},
        {"truncated entry",
         [](EffectCache& t) {
             for (const fs::path& e : t.Entries()) fs::resize_file(e, fs::file_size(e) / 2);
         },
         "0.5"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        WriteAll(EffectPath(), kEffect);
        WriteAll(root_ / "effect" / "colour.fxh", kInclude);
        fs::remove_all(Folder());
        ASSERT_TRUE(Compile(Macros()));
        c.change(*this);
        EffectJobResult result;
        EXPECT_FALSE(Cached(Macros(c.scale), result));
        if (fs::exists(root_ / "effect" / "colour.fxh")) {
            EXPECT_TRUE(Compile(Macros(c.scale))) << "compiling afresh works";
            EXPECT_TRUE(Cached(Macros(c.scale), result)) << "and stores the new result";
        }
    }
}

// Through the compile alone, as callers see the cache: an effect of three includes, each changed
// in turn after a compile that stored the entry, is compiled again with the changed text.
TEST_F(EffectCache, AChangeToAnyOfSeveralIncludesIsCompiledAfresh) {
    const char* const names[] = {"first.fxh", "second.fxh", "third.fxh"};
    std::string effect;
    for (const char* name : names) effect += "#include \"" + std::string(name) + "\"\n";
    effect += "float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
              "float4 PS() : COLOR0 { return float4(FIRST, SECOND, THIRD, 1); }\n"
              "technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";
    WriteAll(EffectPath(), effect);
    const auto writeIncludes = [&](int changed) {
        for (int i = 0; i < 3; ++i) {
            const char* macro[] = {"FIRST", "SECOND", "THIRD"};
            WriteAll(root_ / "effect" / names[i],
                     "#define " + std::string(macro[i]) + (i == changed ? " 0.75" : " 0.25") + "\n");
        }
    };
    const auto preprocessed = [&] {
        EffectArtefact artefact;
        std::vector<Diagnostic> errors;
        EXPECT_EQ(CompileEffectFile(EffectPath().string(), {}, nullptr, {}, artefact, errors), D3D_OK)
            << (errors.empty() ? "" : errors.front().message);
        return artefact.source.hlsl;
    };
    for (int changed = 0; changed < 3; ++changed) {
        SCOPED_TRACE(names[changed]);
        fs::remove_all(Folder());
        writeIncludes(-1);
        ASSERT_EQ(preprocessed().find("0.75"), std::string::npos);
        ASSERT_EQ(Entries().size(), 1u) << "the first compile stores its entry";
        writeIncludes(changed);
        EXPECT_NE(preprocessed().find("0.75"), std::string::npos) << "the compile used the entry of the old include";
    }
}

TEST_F(EffectCache, WithoutAnyCacheFolderEffectsStillCompile) {
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    EXPECT_TRUE(EffectCacheFolder().empty());
    EXPECT_TRUE(Compile(Macros()));
    if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace vellmora::d3dx::effect
