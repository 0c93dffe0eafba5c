// Effect files that attack the compiler: each must end as compiler text naming the file, with
// the compiler process absorbing crashes, hangs and runaway memory of the HLSL front end.
#include "effect_build.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vellmora::d3dx::effect {
namespace {

std::string HostilePath(const char* name) { return std::string(VELLMORA_EFFECT_TEST_DATA) + "/hostile/" + name; }

struct Outcome {
    HRESULT hr = E_FAIL;
    std::string text;
};

Outcome Compile(const std::string& path, const CompilerLimits& limits = {}) {
    EffectArtefact artefact;
    std::vector<Diagnostic> errors;
    Outcome outcome;
    outcome.hr = CompileEffectFile(path, {}, nullptr, limits, artefact, errors);
    outcome.text = FormatDiagnostics(errors);
    return outcome;
}

struct HostileCase {
    const char* file;
    std::string expectedStart;  // after the file's path
    const char* expectedText;
};

class HostileEffect : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileEffect, FailsWithCompilerTextNamingTheFile) {
    const HostileCase& c = GetParam();
    const Outcome outcome = Compile(HostilePath(c.file));
    EXPECT_EQ(outcome.hr, D3DXERR_INVALIDDATA);
    EXPECT_EQ(outcome.text.rfind(HostilePath(c.file) + c.expectedStart, 0), 0u) << outcome.text;
    EXPECT_NE(outcome.text.find(c.expectedText), std::string::npos) << outcome.text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileEffect,
    testing::Values(
        // The front end dies on these; the crash is blamed on the shader call it was compiling.
        HostileCase{"front_end_crashes/matrix_cast.fx", "(3,39): error: ", "the HLSL compiler crashed (signal "},
        HostileCase{"front_end_crashes/empty_struct.fx", "(4,39): error: ", "the HLSL compiler crashed (signal "},
        HostileCase{"includes_itself_twice.fx", "(1,1): error: ", "#include nested more than 32 deep"},
        HostileCase{"many_includes.fx", "(257,1): error: ", "more than 256 files included"},
        HostileCase{"line_negative.fx", "(2,1): error: ", "line number"},
        HostileCase{"line_absurd.fx", "(3,1): error: ", "line number"}),
    [](const testing::TestParamInfo<HostileCase>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    });

// Every input known to crash the HLSL front end (found by hand or by the effect fuzz target):
// the compiler process dies of the signal, and the caller gets text naming the file.
TEST(CompilerProcess, EveryKnownFrontEndCrashComesBackAsCompilerText) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HostilePath("front_end_crashes"))) {
        ++files;
        const std::string path = entry.path().string();
        const Outcome outcome = Compile(path);
        EXPECT_EQ(outcome.hr, D3DXERR_INVALIDDATA) << path;
        EXPECT_EQ(outcome.text.rfind(path + "(", 0), 0u) << outcome.text;
        EXPECT_NE(outcome.text.find("): error: the HLSL compiler crashed (signal 11, Segmentation fault)"),
                  std::string::npos)
            << outcome.text;
    }
    EXPECT_GE(files, 4);
}

TEST(CompilerProcess, RunawayCompilationIsStoppedAtTheProcessorTimeLimit) {
    CompilerLimits limits;
    limits.processorSeconds = 1;
    limits.time = std::chrono::minutes(10);
    limits.memoryMegabytes = 16384;
    const Outcome outcome = Compile(HostilePath("unroll_runaway.fx"), limits);
    EXPECT_EQ(outcome.hr, D3DXERR_INVALIDDATA);
    // Blamed on the pixel shader's compile statement.
    EXPECT_NE(outcome.text.find("unroll_runaway.fx(8,73): error: compilation timed out after 1 s of processor time"),
              std::string::npos)
        << outcome.text;
}

// Includes served slowly, as from a hung network folder: the compiler waits for them without
// using the processor or memory, so only the time on the clock can stop it.
class SlowIncludes final : public ID3DXInclude {
public:
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID* data, UINT* bytes) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *data = kText;
        *bytes = sizeof kText - 1;
        return S_OK;
    }
    HRESULT Close(LPCVOID) override { return S_OK; }

private:
    static constexpr char kText[] = "// nothing\n";
};

TEST(CompilerProcess, ACompilerWaitingWithoutUsingTheProcessorIsStoppedAtTheClockLimit) {
    // A cache of its own, so that no compile of an earlier run answers for this one.
    const std::filesystem::path folder = testing::TempDir() + "vellmora-slow-includes-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const bool hadCache = cache != nullptr;
    const std::string savedCache = hadCache ? cache : "";
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    const std::string path = (folder / "waits_for_includes.fx").string();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "#include \"slow.fxh\"\n";  // 4 s of waiting
    text += "float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
            "float4 PS() : COLOR0 { return float4(1, 1, 1, 1); }\n"
            "technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";
    std::ofstream(path, std::ios::binary) << text;
    CompilerLimits limits;
    limits.processorSeconds = 0;
    limits.time = std::chrono::milliseconds(1500);
    SlowIncludes includes;
    EffectArtefact artefact;
    std::vector<Diagnostic> errors;
    const HRESULT hr = CompileEffectFile(path, {}, &includes, limits, artefact, errors);
    const std::string outcome = FormatDiagnostics(errors);
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << "the compile ran on past the limit on the clock: " << outcome;
    EXPECT_EQ(outcome.rfind(path + "(", 0), 0u) << outcome;
    EXPECT_NE(outcome.find("): error: compilation timed out after 1.5 s"), std::string::npos) << outcome;
    if (hadCache) {
        setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
    std::filesystem::remove_all(folder);
}

TEST(CompilerProcess, RunawayMemoryIsStoppedAtTheMemoryLimit) {
    CompilerLimits limits;
    limits.processorSeconds = 0;
    limits.time = std::chrono::minutes(10);
    limits.memoryMegabytes = 200;
    const Outcome outcome = Compile(HostilePath("macro_bomb.fx"), limits);
    EXPECT_EQ(outcome.hr, D3DXERR_INVALIDDATA);
    EXPECT_EQ(outcome.text.rfind(HostilePath("macro_bomb.fx") + "(1,1): error: ", 0), 0u) << outcome.text;
    EXPECT_NE(outcome.text.find("memory"), std::string::npos) << outcome.text;
}

}  // namespace
}  // namespace vellmora::d3dx::effect
