/*
 * Puts the program's globals and the fakes into a known state around each test, builds the
 * recording effects, and turns the recorded calls into readable text. StartUp hands the effects to
 * the fake loader first and then runs InitD3D before InitApp. The device fakes and the effects
 * keep separate call lists, and Trace merges them by sequence number, starting after the mark that
 * MarkTrace took. ReleaseProblems reads the same records, so it has to run before TearDown clears
 * them.
 */
#include "program_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/application.h"
#include "camera/orbit_camera.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_loading.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"
#include "scene/scene_state.h"
#include "scene_values.h"

namespace vellmora::test {

namespace {

const std::vector<std::string> LIGHT_MEMBERS{"pos", "ambient", "diffuse", "specular", "radius"};

// The scene's values as the process started with them (the first set-up captures them, before
// any test ran); the program's other globals as before start-up.
void ResetProgramState() {
    SceneStartValues().Restore();
    // The pointers are only set to null and nothing is released here, so a test that checks its
    // releases calls Cleanup first, as ScreenshotTest does.
    g_pDirect3D = nullptr;
    g_pDevice = nullptr;
    g_params = {};
    g_caps = {};
    g_msaaSamples = 0;
    g_maxAnisotropy = 0;
    g_pFont = nullptr;
    g_pAmbientEffect = g_pBlinnPhongEffectSM20 = g_pBlinnPhongEffectSM30 = g_pBlinnPhongEffect = nullptr;
    g_pNullTexture = g_pBrickTexture = g_pWoodTexture = g_pStoneTexture = nullptr;
    g_pRoomVertexDecl = nullptr;
    g_pRoomVertexBuffer = nullptr;
    g_pLightMesh = nullptr;
    // An arbitrary non-null value: no window is created here, the tests just pass it on as the
    // window's handle.
    g_hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4242));
    // ScreenshotTest expects its system-memory copy in exactly this size, so the two change
    // together.
    g_windowWidth = 960;
    g_windowHeight = 540;
    D3DXMatrixIdentity(&g_viewProjMatrix);
}

// " " + std::to_string(n) would do, but GCC 12 at -O3 reports a false -Wrestrict on prepending
// to a temporary string; appending to a string of our own avoids the pattern.
std::string Numbers(std::initializer_list<long long> values) {
    // Each value gets its own leading space, so {6, 2} gives " 6 2" and an empty list gives an
    // empty string. The result can follow a method name directly.
    std::string text;
    for (const long long value : values) {
        text += ' ';
        text += std::to_string(value);
    }
    return text;
}

// The part of a trace entry after the method's name, chosen per method; a method not named here
// shows its name alone.
std::string Detail(const fakes::D3DCall& call) {
    if (call.method == "DrawPrimitive") {
        return Numbers({call.args[1], call.args[2]});
    }
    if (call.method == "DrawSubset") {
        return Numbers({call.args[0]});
    }
    if (call.method == "SetVertexDeclaration" || call.method == "SetStreamSource") {
        return " " + call.text;
    }
    return {};
}

// The same for calls on an effect; the type of the record picks the overload.
std::string Detail(const fakes::EffectCall& call) {
    if (call.method == "GetTechniqueByName") {
        return " " + call.name;
    }
    if (call.method == "BeginPass") {
        return Numbers({call.index});
    }
    if (call.method == "SetTexture") {
        return " " + call.target + "=" + fakes::NameOf(call.object);
    }
    if (call.method == "Begin" || call.method == "End" || call.method == "EndPass") {
        return {};
    }
    // The remaining methods show which target they were called for but not the value, so a changed
    // matrix or colour leaves the trace as it is.
    return call.target.empty() ? std::string{} : " " + call.target;
}

std::vector<fakes::RecordingEffect::Technique> Techniques(const fakes::TechniquePasses& record) {
    std::vector<fakes::RecordingEffect::Technique> techniques;
    for (const auto& [name, passes] : record) {
        techniques.push_back({name, passes});
    }
    return techniques;
}

}  // namespace

InEmptyFolder::InEmptyFolder() : previous_(std::filesystem::current_path().string()) {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and the same string
    // then holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vellmora-folder-XXXXXX").string();
    // On failure path_ stays empty and the working directory is unchanged; the destructor takes
    // the empty path_ as nothing to remove.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    // The folder as the program will see it, with any link in the path resolved.
    path_ = std::filesystem::canonical(pattern).string();
    std::filesystem::current_path(path_);
}

InEmptyFolder::~InEmptyFolder() {
    // Back to the old folder first, so that the process is not left in a directory that has just
    // been removed.
    std::filesystem::current_path(previous_);
    if (!path_.empty()) {
        std::filesystem::remove_all(path_);
    }
}

std::unique_ptr<fakes::RecordingEffect> MakeAmbientEffect() {
    return std::make_unique<fakes::RecordingEffect>(
        std::vector<std::string>{"worldViewProjectionMatrix", "ambientIntensity", "ambientColor"},
        Techniques(fakes::AMBIENT_TECHNIQUES));
}

std::unique_ptr<fakes::RecordingEffect> MakeBlinnPhongEffect(bool shaderModel30) {
    std::vector<std::string> parameters{"worldMatrix", "worldInverseTransposeMatrix", "worldViewProjectionMatrix",
                                        "cameraPos",   "globalAmbient",               "colorMapTexture",
                                        "material",    "material.ambient",            "material.diffuse",
                                        "material.emissive", "material.specular",     "material.shininess"};
    // The two variants differ in the length of the lights array, and just the shader model 3.0 one
    // has numLights.
    for (const std::string& name : fakes::StructArrayNames("lights", shaderModel30 ? MAX_LIGHTS : SM20_NUM_LIGHTS, LIGHT_MEMBERS)) {
        parameters.push_back(name);
    }
    if (shaderModel30) {
        parameters.push_back("numLights");
    }
    return std::make_unique<fakes::RecordingEffect>(
        std::move(parameters), Techniques(shaderModel30 ? fakes::SM30_TECHNIQUES : fakes::SM20_TECHNIQUES));
}

// The effects need no reset: they are members, and GoogleTest makes a new fixture object for each
// test, so their call lists start empty.
void ProgramTest::SetUp() {
    fakes::ResetFakeD3D();
    fakes::ResetFakeWin32();
    ResetProgramState();
}

void ProgramTest::TearDown() {
    fakes::ResetFakeD3D();
    ResetProgramState();
}

void ProgramTest::ProvideEffectFiles() {
    // The loader gets plain pointers while the fixture keeps ownership, so the effects can still
    // be asked for their Release calls after the program has let go of them.
    fakes::FakeD3D().effectFiles[AMBIENT_PATH] = {ambient_.get(), S_OK, {}};
    fakes::FakeD3D().effectFiles[SM20_PATH] = {sm20_.get(), S_OK, {}};
    fakes::FakeD3D().effectFiles[SM30_PATH] = {sm30_.get(), S_OK, {}};
}

// A fatal failure in here leaves just StartUp; the caller runs on unless it checks for the failure
// itself.
void ProgramTest::StartUp() {
    ProvideEffectFiles();
    ASSERT_TRUE(InitD3D());
    try {
        InitApp();
    } catch (const std::exception& e) {
        FAIL() << "InitApp threw: " << e.what();
    }
}

// Trace takes calls numbered above this mark, not the mark itself.
void ProgramTest::MarkTrace() { traceStart_ = fakes::NextCallSequence(); }

std::vector<std::string> ProgramTest::Trace() const {
    // The map sorts by sequence number: device calls 7 and 9 and an effect call 8 come out as 7,
    // 8, 9. It depends on the numbers being unique across all lists, since an equal one would
    // overwrite an entry.
    std::map<std::uint64_t, std::string> merged;
    for (const fakes::D3DCall& call : fakes::FakeD3D().calls) {
        if (call.sequence > traceStart_ && call.method != "AddRef" && call.method != "Release") {
            merged[call.sequence] = call.object + "." + call.method + Detail(call);
        }
    }
    const std::pair<const char*, const fakes::RecordingEffect*> effects[] = {
        {"ambient", ambient_.get()}, {"sm20", sm20_.get()}, {"sm30", sm30_.get()}};
    for (const auto& [label, effect] : effects) {
        for (const fakes::EffectCall& call : effect->Calls()) {
            if (call.sequence > traceStart_ && call.method != "AddRef" && call.method != "Release") {
                merged[call.sequence] = std::string(label) + "." + call.method + Detail(call);
            }
        }
    }
    std::vector<std::string> trace;
    for (auto& [sequence, entry] : merged) {
        trace.push_back(std::move(entry));
    }
    return trace;
}

std::vector<std::string> ProgramTest::ReleaseProblems() const {
    std::vector<std::string> problems;
    for (const auto& object : fakes::FakeD3D().objects) {
        if (object->References() != 0) {
            problems.push_back(object->Name() + " still holds " + std::to_string(object->References()));
        }
        if (object->OverReleases() != 0) {
            problems.push_back(object->Name() + " released too often");
        }
    }
    const std::pair<const char*, const fakes::RecordingEffect*> effects[] = {
        {AMBIENT_PATH, ambient_.get()}, {SM20_PATH, sm20_.get()}, {SM30_PATH, sm30_.get()}};
    for (const auto& [path, effect] : effects) {
        const auto loads = fakes::FakeD3D().CallsOf("D3DXCreateEffectFromFileA");
        // Named in the capture: clang before 16 cannot capture a structured binding.
        const bool handedOut = std::any_of(loads.begin(), loads.end(), [&path = path](const fakes::D3DCall& call) {
            return call.text == path && SUCCEEDED(call.result) && fakes::FakeD3D().effectFiles.count(path) != 0 &&
                   SUCCEEDED(fakes::FakeD3D().effectFiles.at(path).result);
        });
        const auto releases = effect->CallsOf("Release").size();
        // A file that was never loaded, or whose load failed, must show no Release at all. Several
        // loads of one path still expect a single Release.
        if (releases != (handedOut ? 1u : 0u)) {
            problems.push_back(std::string(path) + " released " + std::to_string(releases) + " times");
        }
    }
    return problems;
}

}  // namespace vellmora::test
