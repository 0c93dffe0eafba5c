// Shared set-up of the program tests: every fake and every process-wide variable back at its
// start value, stand-in effects with the parameters and techniques of the real files, and a
// merged, readable trace of the calls made on the device, the D3DX objects and the effects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effect_techniques.h"
#include "fake_d3d9.h"
#include "fake_win32.h"
#include "recording_effect.h"

namespace vellmora::test {

constexpr const char* AMBIENT_PATH = "Content/Shaders/ambient.fx";
constexpr const char* SM20_PATH = "Content/Shaders/blinn_phong_sm20.fx";
constexpr const char* SM30_PATH = "Content/Shaders/blinn_phong_sm30.fx";
inline const UINT MULTI_PASS_PASSES = fakes::SM20_TECHNIQUES.at(1).second;

std::unique_ptr<fakes::RecordingEffect> MakeAmbientEffect();
std::unique_ptr<fakes::RecordingEffect> MakeBlinnPhongEffect(bool shaderModel30);

// A fresh empty folder as the working directory while it lives, so that what the program says
// about files under it does not depend on where the test runs; removed afterwards.
class InEmptyFolder {
public:
    InEmptyFolder();
    ~InEmptyFolder();
    InEmptyFolder(const InEmptyFolder&) = delete;
    InEmptyFolder& operator=(const InEmptyFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The three effect files found by the fake loader.
    void ProvideEffectFiles();
    // InitD3D and InitApp against the fakes; fails the test on an exception.
    void StartUp();
    // Calls from now on are what Trace returns.
    void MarkTrace();
    // "object.Method detail" for every call since MarkTrace, in call order, over the device
    // fakes and the three effects (named "ambient", "sm20", "sm30"). AddRef and Release are left out.
    std::vector<std::string> Trace() const;
    // Objects not released exactly once: fakes still holding references or released too often,
    // effects handed out by the loader and not released once (or released without being handed out).
    std::vector<std::string> ReleaseProblems() const;

    std::unique_ptr<fakes::RecordingEffect> ambient_ = MakeAmbientEffect();
    std::unique_ptr<fakes::RecordingEffect> sm20_ = MakeBlinnPhongEffect(false);
    std::unique_ptr<fakes::RecordingEffect> sm30_ = MakeBlinnPhongEffect(true);
    std::uint64_t traceStart_ = 0;
};

}  // namespace vellmora::test
