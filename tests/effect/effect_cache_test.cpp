// The effect cache in a folder of the test's own: a compile stores an entry that the next
// lookup uses; a changed effect text, include or macro, a corrupt entry or a rebuilt entry all
// miss and compile afresh; without any cache folder effects still compile; writers and readers
// of one entry at the same time see whole entries only. And the checks every block layout read
// back passes: the decoder's, and the parameter table's against the declared parameters.
#include "block_layout.h"
#include "compile_messages.h"
#include "effect_build.h"
#include "effect_cache.h"
#include "fx_parser.h"
#include "parameter_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace vellmora::d3dx::effect {
namespace {

namespace fs = std::filesystem;

// Exercises the compiled-effect cache through the ordinary compile call and through its load,
// store and decode functions, then checks the rules for block layouts. The fixture points
// XDG_CACHE_HOME into a temporary folder, writes main.fx with the header it includes, and puts the
// variable back afterwards, so each test starts with an empty cache. Tests compile first to make
// an entry and only then change inputs or read it back. The layout tests need no files: they
// damage a known block and compare the verdicts of the layout check, the outcome decoder and the
// parameter table.
constexpr const char* kEffect =
    "#include \"colour.fxh\"\n"
    "float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
    "float4 PS() : COLOR0 { return COLOUR * SCALE; }\n"
    "technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";
// The numbers stand only here and not in kEffect, so finding them in the preprocessed text shows
// that the include was expanded.
constexpr const char* kInclude = "#define COLOUR float4(0.5, 0.25, 1.0, 1.0)\n";

// A path that cannot be opened gives an empty string, because the iterators meet the end of the
// stream at once. Binary mode keeps entry bytes exactly as stored, which decoding them needs.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Opening truncates, so the text replaces the whole file. The temporary stream is closed at the
// end of the statement, before the next step reads the path.
void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Includes as files next to the includer, as the framework serves them without an ID3DXInclude.
class FolderIncludes final : public IncludeSource {
public:
    bool Open(bool, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        // Joins the name to the includer's folder: includer /t/effect/main.fx and name colour.fxh
        // give /t/effect/colour.fxh. The first argument is ignored, so both forms of include
        // resolve alike.
        const fs::path path = fs::path(includer).parent_path() / name;
        // A missing file has to be reported here, because ReadAll would return an empty text that
        // looks like an include that succeeded. The output strings stay untouched in that case.
        if (!fs::exists(path)) return false;
        resolvedName = path.generic_string();
        contents = ReadAll(path);
        return true;
    }
};

// The members are public because the change functions in the staleness test receive an EffectCache
// reference, through which a derived test class could not reach protected members.
class EffectCache : public ::testing::Test {
public:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Within one process the
        // tests run in turn, so they can share the path.
        root_ = fs::temp_directory_path() / ("vellmora-effect-cache-" + std::to_string(getpid()));
        // A run that ended early can leave its folder behind, and an old entry in it would turn an
        // expected miss into a hit.
        fs::remove_all(root_);
        fs::create_directories(root_ / "effect");
        // The value is copied before setenv, which may invalidate the pointer. hadCache_ tells an
        // unset variable from an empty one, so that TearDown restores whichever it was.
        const char* cache = std::getenv("XDG_CACHE_HOME");
        savedCache_ = cache != nullptr ? cache : "";
        hadCache_ = cache != nullptr;
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        WriteAll(EffectPath(), kEffect);
        WriteAll(root_ / "effect" / "colour.fxh", kInclude);
    }
    // Runs even when an assertion ended the test body early, so the changed variable does not leak
    // into later tests.
    void TearDown() override {
        if (hadCache_) {
            setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        fs::remove_all(root_);
    }

    fs::path EffectPath() const { return root_ / "effect" / "main.fx"; }
    // Has to agree with the folder the compile derives from XDG_CACHE_HOME: Compile finds it by
    // itself, while Cached and Entries look here.
    fs::path Folder() const { return root_ / "cache" / "vellmora" / "effects"; }
    // kEffect uses SCALE without defining it, so the effect compiles only with this list. A
    // different value changes the request without touching a file.
    MacroList Macros(const char* scale = "0.5") const { return {{"SCALE", scale}}; }

    // Takes the route callers take, with no cache folder named, so a hit and a fresh compile look
    // the same from here. Cached and Entries tell them apart.
    bool Compile(const MacroList& macros) {
        EffectArtefact artefact;
        std::vector<Diagnostic> errors;
        const HRESULT hr = CompileEffectFile(EffectPath().string(), macros, nullptr, {}, artefact, errors);
        // The streamed message is evaluated only when the expectation fails, which is when the
        // list has a first element.
        EXPECT_TRUE(errors.empty()) << errors.front().message;
        return SUCCEEDED(hr) && !artefact.stages.empty();
    }

    // Asks the cache directly and never compiles. The effect text is read again on each call, so
    // an edit of main.fx reaches the lookup.
    bool Cached(const MacroList& macros, EffectJobResult& result) {
        FolderIncludes includes;
        const EffectRequest request{EffectPath().string(), ReadAll(EffectPath()), macros};
        return LoadCachedJob(Folder(), request, includes, result);
    }

    // Lists every file whatever its extension, so a temporary file left by a store would be
    // counted too. The existence check is needed because iterating a missing folder throws.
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
    // One technique with one pass that names a vertex and a pixel shader makes two stages.
    EXPECT_EQ(result.stages.size(), 2u);
    ASSERT_TRUE(Compile(Macros()));
    EXPECT_EQ(Entries().size(), 1u) << "a hit stores nothing new";
}

TEST_F(EffectCache, ChangesMakeTheEntryStaleAndCompileAfresh) {
    const struct {
        const char* name;
        std::function<void(EffectCache&)> change;
        // The SCALE value asked for after the change. Entries are stored with 0.5, so the row with
        // 0.25 misses although no file changed.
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
             // Half an entry keeps its beginning intact, so the miss has to come from noticing
             // that the end is gone.
             for (const fs::path& e : t.Entries()) fs::resize_file(e, fs::file_size(e) / 2);
         },
         "0.5"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Each row starts from the original files, because the row before may have edited the
        // effect or removed the header.
        WriteAll(EffectPath(), kEffect);
        WriteAll(root_ / "effect" / "colour.fxh", kInclude);
        // An entry left from an earlier row could answer the compile below, which then would not
        // store one of its own.
        fs::remove_all(Folder());
        ASSERT_TRUE(Compile(Macros()));
        c.change(*this);
        EffectJobResult result;
        EXPECT_FALSE(Cached(Macros(c.scale), result));
        // Without its header the effect cannot compile, so the row that removes it checks the miss
        // alone.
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
    // Writes all three headers each time. The one at index changed gets 0.75; passing -1 matches
    // no index, so all get 0.25.
    const auto writeIncludes = [&](int changed) {
        for (int i = 0; i < 3; ++i) {
            const char* macro[] = {"FIRST", "SECOND", "THIRD"};
            WriteAll(root_ / "effect" / names[i],
                     "#define " + std::string(macro[i]) + (i == changed ? " 0.75" : " 0.25") + "\n");
        }
    };
    // Compiles through the cache and returns the text after macro replacement, where 0.75 can
    // appear only if the changed header was read.
    const auto preprocessed = [&] {
        EffectArtefact artefact;
        std::vector<Diagnostic> errors;
        EXPECT_EQ(CompileEffectFile(EffectPath().string(), {}, nullptr, {}, artefact, errors), D3D_OK)
            << (errors.empty() ? "" : errors.front().message);
        return artefact.source.hlsl;
    };
    // Each header has its own round, so a lookup that compared only the first or the last include
    // would fail in one of them.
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
    // HOME is copied before unsetenv, which may invalidate the pointer. The fixture does not save
    // it, so this test puts it back itself; XDG_CACHE_HOME is left to TearDown.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    // These are EXPECT checks because a fatal one would return before HOME is restored.
    EXPECT_TRUE(EffectCacheFolder().empty());
    EXPECT_TRUE(Compile(Macros()));
    if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
    EXPECT_TRUE(Entries().empty());
}

// Stores of two results of one request, of the same size, alternate from several threads while
// others load: every load is one result or the other, never stages of both.
TEST_F(EffectCache, ConcurrentWritersAndReadersOfOneEntrySeeWholeEntriesOnly) {
    ASSERT_TRUE(Compile(Macros()));
    EffectJobResult first;
    ASSERT_TRUE(Cached(Macros(), first));
    // With a single stage no load could be part one result and part the other, and the check below
    // would prove nothing.
    ASSERT_GE(first.stages.size(), 2u);
    EffectJobResult second = first;
    // Flipping the lowest bit of the last character keeps every length the same, so a mixed entry
    // could not be told by its size. Each stage needs a non-empty text for back().
    for (CompiledStage& stage : second.stages) stage.glsl.glsl.back() ^= 0x01;
    const EffectRequest request{EffectPath().string(), ReadAll(EffectPath()), Macros()};
    // The include as the cache noted it, from the entry the compile stored.
    CacheEntry stored;
    ASSERT_EQ(Entries().size(), 1u);
    ASSERT_TRUE(DecodeCacheEntry(ReadAll(Entries()[0]), stored));
    const std::vector<IncludeRecord> includes = stored.includes;

    // These atomics are what the threads change in common; request, includes, first and second are
    // only read once the threads run.
    std::atomic<bool> writing{true};
    std::atomic<int> loads{0}, mixed{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            // Neighbouring writers store opposite results in each round: at i = 0, writers 0 and 2
            // store second while 1 and 3 store first.
            for (int i = 0; i < 40; ++i) StoreCachedJob(Folder(), request, includes, (i + w) % 2 ? first : second);
        });
    }
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            FolderIncludes files;
            while (writing) {
                EffectJobResult result;
                // A load that finds no usable entry counts as neither success nor failure; the
                // reader just tries again.
                if (!LoadCachedJob(Folder(), request, files, result)) continue;
                ++loads;
                // Counts stages equal to those of first. Zero stands for second, the full number
                // for first, and anything between is a mix: with two stages, 1.
                int fromFirst = 0;
                for (std::size_t s = 0; s < result.stages.size(); ++s) {
                    fromFirst += result.stages[s].glsl.glsl == first.stages[s].glsl.glsl ? 1 : 0;
                }
                if (fromFirst != 0 && fromFirst != static_cast<int>(result.stages.size())) ++mixed;
            }
        });
    }
    // The writers are joined before the flag drops, so the readers overlap all of the writing.
    // Joining the readers first would wait for ever, as they stop only on the flag.
    for (std::thread& t : threads) t.join();
    writing = false;
    for (std::thread& t : readers) t.join();
    // If no load ever hit, mixed would be zero without having tested anything.
    EXPECT_GT(loads.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
    for (const fs::path& e : Entries()) EXPECT_EQ(e.extension(), ".vfx") << "no writer's file is left behind";
}

// A block with a 4 x 4 matrix at 0 (column by column) and a float4 at 64, as the compiler lays
// them out, and the parameters that declare them.
constexpr const char* kParameters = "float4x4 m; float4 v; technique T { pass P { } }\n";

// Makes a member with a single type level and no array, leaving elements and arrayStride at their
// defaults. Offsets and strides are in bytes.
BlockMember Member(const char* name, std::size_t offset, UINT rows, UINT columns, std::size_t rowStride,
                   std::size_t columnStride) {
    BlockType t;
    t.rows = rows;
    t.columns = columns;
    t.rowStride = rowStride;
    t.columnStride = columnStride;
    return {name, offset, {t}};
}

// Row r, column c of the matrix lies at 4r + 16c, so its last element is at 12 + 48 = 60. The
// vector takes bytes 64 to 79 and ends exactly at the block's size of 80.
ReflectedBlock GoodBlock() { return {{Member("m", 0, 4, 4, 4, 16), Member("v", 64, 1, 4, 0, 4)}, 80}; }

TEST(BlockLayout, TheDecoderRefusesLayoutsThatLeaveTheBlockOrOverlap) {
    const struct {
        const char* name;
        // Changes one thing in a fresh GoodBlock. Moving v to 72 makes it end at 88, past 80;
        // moving it to 48 puts it inside the matrix's 64 bytes; 66 is no multiple of 4.
        std::function<void(ReflectedBlock&)> damage;
        bool sound;
    } cases[] = {
        {"as compiled", [](ReflectedBlock&) {}, true},
        {"an offset past the block", [](ReflectedBlock& b) { b.members[1].offset = 4096; }, false},
        {"a member running past the end", [](ReflectedBlock& b) { b.members[1].offset = 72; }, false},
        {"a block of 4 GiB", [](ReflectedBlock& b) { b.size = 0xFFFFFFF0u; }, false},
        {"overlapping members", [](ReflectedBlock& b) { b.members[1].offset = 48; }, false},
        {"a zero stride", [](ReflectedBlock& b) { b.members[0].type[0].rowStride = 0; }, false},
        {"an unaligned offset", [](ReflectedBlock& b) { b.members[1].offset = 66; }, false},
        {"five rows", [](ReflectedBlock& b) { b.members[0].type[0].rows = 5; }, false},
        {"an array of 2^31 elements",
         [](ReflectedBlock& b) {
             // 2^31 elements of 16 bytes are 2^35 bytes, which is 0 in 32-bit arithmetic, so a
             // narrow product would seem to fit the block.
             b.members[1].type[0].elements = 0x80000000u;
             b.members[1].type[0].arrayStride = 16;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReflectedBlock block = GoodBlock();
        c.damage(block);
        EXPECT_EQ(SoundBlockLayout(block), c.sound);
        // The same block also travels inside an encoded outcome. The rest of the stage is
        // ordinary, so the layout alone decides whether decoding succeeds.
        JobOutcome outcome{true, {}, {}};
        CompiledStage stage;
        stage.glsl.glsl = "void main() {}";
        stage.glsl.hasBlock = true;
        stage.glsl.block = block;
        outcome.result.stages = {stage};
        const std::string frame = EncodeOutcome(outcome);
        JobOutcome decoded;
        // The decoder is handed the frame without its first five bytes. The view points into
        // frame, which has to outlive the call.
        EXPECT_EQ(DecodeOutcome(std::string_view(frame).substr(5), decoded), c.sound) << "the answer's decoder";
    }
}

TEST(BlockLayout, TheTableWritesNothingWhenTheLayoutDoesNotFitTheDeclarations) {
    EffectSource source;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(ParseEffect(kParameters, "t.fx", source, errors));
    ParameterTable good(source, GoodBlock());
    ASSERT_TRUE(good.Sound());
    const int v = good.Find("v");
    const float value[4] = {1, 2, 3, 4};
    // Writing and reading back through the good table first shows that a table of this source
    // works, so the refusals below come from the layouts.
    good.Write(v, value, sizeof value);
    float back[4] = {};
    good.Read(v, back, sizeof back);
    EXPECT_EQ(std::memcmp(value, back, sizeof value), 0);

    const struct {
        const char* name;
        // As a scalar at 76, v ends at 80 and the layout is sound, but the declared float4 needs
        // 16 bytes and would reach 92. In the other row m has 16 bytes where the declaration needs
        // 64.
        ReflectedBlock block;
    } cases[] = {
        {"the vector laid out as a scalar at the block's end", {{Member("m", 0, 4, 4, 4, 16), Member("v", 76, 1, 1, 0, 4)}, 80}},
        {"the matrix laid out as a vector", {{Member("m", 0, 1, 4, 0, 4), Member("v", 64, 1, 4, 0, 4)}, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked first so that the refusal can only come from comparing the layout with the
        // declarations.
        ASSERT_TRUE(SoundBlockLayout(c.block)) << "each layout is sound in itself";
        EXPECT_FALSE(ParameterTable(source, c.block).Sound());
    }
}

// Parsed from text that came back from elsewhere: an array of structures of arrays would make
// tens of millions of parameter nodes.
TEST(BlockLayout, TheTableRefusesDeclarationsOfTooManyNodesBeforeMakingThem) {
    EffectSource source;
    std::vector<Diagnostic> errors;
    // 8192 structures of 8192 floats each come to 67,108,864 elements, although neither array is
    // large by itself.
    ASSERT_TRUE(ParseEffect("struct S { float a[8192]; }; S s[8192]; technique T { pass P { } }\n", "t.fx", source,
                            errors));
    // The block is empty here and in the accepted case below, so the missing members are not what
    // causes the refusal.
    EXPECT_FALSE(ParameterTable(source, ReflectedBlock{}).Sound());
    EffectSource one;
    ASSERT_TRUE(ParseEffect("float a[65536]; technique T { pass P { } }\n", "t.fx", one, errors));
    EXPECT_TRUE(ParameterTable(one, ReflectedBlock{}).Sound()) << "one unread array of the largest size";
}

}  // namespace
}  // namespace vellmora::d3dx::effect
