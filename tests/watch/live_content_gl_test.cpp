// Live content on the real platform, headless, over a copy of Content/ in a folder of its own:
// edited effects, included files and colour maps take the old objects' places between frames
// with their parameters and the selection; broken versions keep the last good one and say why
// in the file's own line numbers until a good one is saved; a file cut short while it is read
// is one more broken version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <d3dx9.h>
#include "jpeg_file.h"

#include "app/command_line.h"
#include "app/keyboard_commands.h"
#include "device/device_reset.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "render/live_content.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

#include "headless_program.h"

namespace vellmora::test {
namespace {

namespace fs = std::filesystem;

constexpr auto RELOAD_TIMEOUT = std::chrono::seconds(60);
// Relative paths, read against the current directory. The fixture first uses them after
// StartHeadlessProgram() has been given the folder with the copy.
const char* const AMBIENT = "Content/Shaders/ambient.fx";
const char* const SM20 = "Content/Shaders/blinn_phong_sm20.fx";
const char* const SM30 = "Content/Shaders/blinn_phong_sm30.fx";
const char* const STONE = "Content/Textures/stone_color_map.jpg";

// Binary mode keeps the bytes as they are, which the texture needs as much as the shader text. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// As editors that save by rename do: a new file next to the old one, then moved over it.
void SaveByRename(const std::string& path, const std::string& contents) {
    const std::string temporary = path + ".saving";
    // The stream is destroyed, and the file closed, before the rename puts it under its real name.
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << contents;
    fs::rename(temporary, path);
}

void SaveInPlace(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Works on its own copy of the text and changes the first occurrence. If there is none, the test
// is marked as failed and the text comes back unedited; a fatal assertion cannot be used in a
// function that returns a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class LiveContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("VELLMORA_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // The name holds just the process id, so the tests of one process share the path and each
        // starts by removing what is there.
        dir_ = fs::temp_directory_path() / ("vellmora-live-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(fs::path(source) / "Content", dir_ / "Content", fs::copy_options::recursive);
        ASSERT_EQ(StartHeadlessProgram(dir_.c_str(), 320, 240), "");
        ambientSource_ = ReadFile(AMBIENT);
        ASSERT_TRUE(StartLiveContent());
    }
    void TearDown() override {
        // Undoes SetUp() in reverse order: live content stops while the program is still running,
        // and the folder goes last.
        StopLiveContent();
        StopHeadlessProgram();
        fs::remove_all(dir_);
    }

    // Frames as the frame loop draws them, until the condition holds after one.
    bool FramesUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + RELOAD_TIMEOUT;
        while (std::chrono::steady_clock::now() < deadline) {
            ApplyLiveContent();
            UpdateFrame(0.01f);
            RenderFrame();
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    bool FramesUntilReplaced(ID3DXEffect* const& effect) {
        ID3DXEffect* const old = effect;
        return FramesUntil([&] { return effect != old; });
    }
    // Reloads without a frame in between, so that what the new effect holds is what was copied,
    // not what the next frame sets. Returns the old effect with a reference of the caller's.
    static ID3DXEffect* ReplacedWithoutAFrame(ID3DXEffect* const& effect) {
        ID3DXEffect* const old = effect;
        old->AddRef();
        const auto deadline = std::chrono::steady_clock::now() + RELOAD_TIMEOUT;
        while (effect == old && std::chrono::steady_clock::now() < deadline) {
            ApplyLiveContent();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return old;
    }
    static std::string CurrentTechnique(ID3DXEffect* effect) {
        D3DXTECHNIQUE_DESC desc{};
        return SUCCEEDED(effect->GetTechniqueDesc(effect->GetCurrentTechnique(), &desc)) ? desc.Name : "";
    }

    fs::path dir_;
    std::string ambientSource_;
};

TEST_F(LiveContentTest, AnEditedEffectReplacesTheOldOneWithItsParametersAndTechnique) {
    ASSERT_EQ(g_pAmbientEffect->SetFloat("ambientIntensity", 0.25f), D3D_OK);
    const D3DXHANDLE technique = g_pAmbientEffect->GetTechniqueByName("AmbientLighting");
    ASSERT_EQ(g_pAmbientEffect->SetTechnique(technique), D3D_OK);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(g_pAmbientEffect->SetValue("ambientColor", red, sizeof(red)), D3D_OK);

    SaveByRename(AMBIENT, Replaced(ambientSource_, "return ambientIntensity * ambientColor;",
                                   "return ambientIntensity * ambientColor * float4(0.5f, 0.5f, 0.5f, 1.0f);"));
    ID3DXEffect* const old = ReplacedWithoutAFrame(g_pAmbientEffect);
    ASSERT_NE(g_pAmbientEffect, old);
    float intensity = 0.0f;
    ASSERT_EQ(g_pAmbientEffect->GetFloat("ambientIntensity", &intensity), D3D_OK);
    EXPECT_EQ(intensity, 0.25f);
    float copied[4] = {};
    ASSERT_EQ(g_pAmbientEffect->GetValue("ambientColor", copied, sizeof(copied)), D3D_OK);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copied[i], red[i]) << i;
    }
    D3DXMATRIX oldMatrix, newMatrix;
    ASSERT_EQ(old->GetMatrix("worldViewProjectionMatrix", &oldMatrix), D3D_OK);
    ASSERT_EQ(g_pAmbientEffect->GetMatrix("worldViewProjectionMatrix", &newMatrix), D3D_OK);
    EXPECT_TRUE(oldMatrix == newMatrix);
    EXPECT_EQ(CurrentTechnique(g_pAmbientEffect), "AmbientLighting");
    // The old effect was released by its owner: only this test's reference is left.
    EXPECT_EQ(old->Release(), 0u);
    EXPECT_EQ(g_liveContentErrors, "");
}

// A new effect starts with its first technique; the one in use has to be carried over by name.
TEST_F(LiveContentTest, AReloadKeepsATechniqueOtherThanTheFirst) {
    const char* const multiPass = "PerPixelPointLightingMultiPass";
    ID3DXEffect* const effect = g_pBlinnPhongEffectSM20;
    D3DXTECHNIQUE_DESC first{};
    ASSERT_EQ(effect->GetTechniqueDesc(effect->GetTechnique(0), &first), D3D_OK);
    ASSERT_STRNE(first.Name, multiPass) << "the case needs a technique that a new effect does not start with";
    ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName(multiPass)), D3D_OK);

    SaveInPlace(SM20, ReadFile(SM20) + "\n// edited\n");
    ID3DXEffect* const old = ReplacedWithoutAFrame(g_pBlinnPhongEffectSM20);
    ASSERT_NE(g_pBlinnPhongEffectSM20, old);
    old->Release();
    EXPECT_EQ(CurrentTechnique(g_pBlinnPhongEffectSM20), multiPass) << "the reload went back to the first technique";
    EXPECT_EQ(g_liveContentErrors, "");
}

TEST_F(LiveContentTest, TheSelectedEffectFollowsItsReplacementAndSOrMStillSwitch) {
    if (g_pBlinnPhongEffectSM30 == nullptr) {
        GTEST_SKIP() << "a Shader Model 2.0 device";
    }
    ASSERT_EQ(g_pBlinnPhongEffect, g_pBlinnPhongEffectSM30);
    // A trailing comment changes the file but not the shader. ReadFile() runs as an argument,
    // before SaveInPlace() truncates the same file.
    SaveInPlace(SM30, ReadFile(SM30) + "\n// edited\n");
    ASSERT_TRUE(FramesUntilReplaced(g_pBlinnPhongEffectSM30));
    EXPECT_EQ(g_pBlinnPhongEffect, g_pBlinnPhongEffectSM30);

    // S selects the 2.0 effect; its replacement is then the selected one, and the 3.0 one's
    // replacement is not.
    HandleChar(nullptr, 's');
    ASSERT_EQ(g_pBlinnPhongEffect, g_pBlinnPhongEffectSM20);
    ASSERT_EQ(g_numLights, SM20_NUM_LIGHTS);
    SaveInPlace(SM20, ReadFile(SM20) + "\n// edited\n");
    ASSERT_TRUE(FramesUntilReplaced(g_pBlinnPhongEffectSM20));
    EXPECT_EQ(g_pBlinnPhongEffect, g_pBlinnPhongEffectSM20);
    SaveInPlace(SM30, ReadFile(SM30) + "\n// edited again\n");
    ASSERT_TRUE(FramesUntilReplaced(g_pBlinnPhongEffectSM30));
    EXPECT_EQ(g_pBlinnPhongEffect, g_pBlinnPhongEffectSM20);
    // After both keys the 3.0 effect and its 8 lights are selected; a selection still holding a
    // replaced pointer would fail here.
    HandleChar(nullptr, 'm');
    HandleChar(nullptr, 's');
    EXPECT_EQ(g_pBlinnPhongEffect, g_pBlinnPhongEffectSM30);
    EXPECT_EQ(g_numLights, SM30_NUM_LIGHTS);

    // The replacements are carried through a device reset as the originals were.
    EXPECT_TRUE(ResetDevice());
    // A condition that holds at once draws exactly one frame, here the first after the reset.
    EXPECT_TRUE(FramesUntil([] { return true; }));
}

TEST_F(LiveContentTest, ABrokenEffectKeepsTheLastGoodOneAndShowsTheErrorInItsOwnLineNumbersUntilFixed) {
    ID3DXEffect* const good = g_pAmbientEffect;
    // Line 26 of the file: the pixel shader's return statement.
    const std::string broken =
        Replaced(ambientSource_, "return ambientIntensity * ambientColor;", "return ambientIntensity * ;");
    ASSERT_EQ(std::count(broken.begin(), broken.begin() + static_cast<std::ptrdiff_t>(broken.find("ambientIntensity * ;")),
                         '\n') + 1,
              26);
    SaveByRename(AMBIENT, broken);
    ASSERT_TRUE(FramesUntil([] { return !g_liveContentErrors.empty(); }));
    EXPECT_EQ(g_pAmbientEffect, good);
    // Calling rfind() with position 0 matches just at the start, so this asks whether the text
    // begins with the file and line. The column after the comma is left open.
    EXPECT_EQ(g_liveContentErrors.rfind("Content/Shaders/ambient.fx(26,", 0), 0u) << g_liveContentErrors;
    EXPECT_NE(g_liveContentErrors.find("error"), std::string::npos) << g_liveContentErrors;

    SaveByRename(AMBIENT, ambientSource_);
    // The restored text equals the first version, yet a new object is made, so waiting for a
    // changed pointer works.
    ASSERT_TRUE(FramesUntilReplaced(g_pAmbientEffect));
    EXPECT_EQ(g_liveContentErrors, "");
}

TEST_F(LiveContentTest, AChangeToAnIncludedFileReloadsTheEffectThatIncludesIt) {
    // The include is saved before the effect that names it, so that the effect does not compile
    // against a missing file.
    SaveInPlace("Content/Shaders/tint.fxh", "#define TINT float4(1.0f, 1.0f, 1.0f, 1.0f)\n");
    SaveByRename(AMBIENT, "#include \"tint.fxh\"\n" +
                              Replaced(ambientSource_, "return ambientIntensity * ambientColor;",
                                       "return ambientIntensity * ambientColor * TINT;"));
    ASSERT_TRUE(FramesUntilReplaced(g_pAmbientEffect));
    ASSERT_EQ(g_liveContentErrors, "");

    SaveByRename("Content/Shaders/tint.fxh", "#define TINT float4(0.5f, 0.5f, 0.5f, 1.0f)\n");
    // The effect file itself has not been touched since the last reload, so this one comes from
    // the include.
    ASSERT_TRUE(FramesUntilReplaced(g_pAmbientEffect));
    EXPECT_EQ(g_liveContentErrors, "");

    // A broken include is reported in the included file's own lines.
    SaveInPlace("Content/Shaders/tint.fxh", "#define TINT float4(0.5f, 0.5f, 0.5f, 1.0f)\n\nstatic const float broken = 1.0f +;\n");
    ASSERT_TRUE(FramesUntil([] { return !g_liveContentErrors.empty(); }));
    EXPECT_NE(g_liveContentErrors.find("tint.fxh(3,"), std::string::npos) << g_liveContentErrors;
}

TEST_F(LiveContentTest, ABrokenColourMapKeepsTheLastGoodOneUntilAGoodOneIsSaved) {
    IDirect3DTexture9* const good = g_pStoneTexture;
    SaveInPlace(STONE, "not a jpeg at all");
    ASSERT_TRUE(FramesUntil([] { return !g_liveContentErrors.empty(); }));
    EXPECT_EQ(g_pStoneTexture, good);
    EXPECT_EQ(g_liveContentErrors.rfind("Failed to load texture: stone_color_map.jpg", 0), 0u) << g_liveContentErrors;

    SaveByRename(STONE, ReadFile("Content/Textures/wood_color_map.jpg"));
    ASSERT_TRUE(FramesUntil([good] { return g_pStoneTexture != good; }));
    EXPECT_EQ(g_liveContentErrors, "");
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(g_pStoneTexture->GetLevelDesc(0, &desc), D3D_OK);
    // Managed textures survive a device reset without being created again; the replacement has to
    // be in that pool as well.
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
}

TEST_F(LiveContentTest, ErrorsOfTwoFilesAreShownTogetherAndGoOneByOne) {
    SaveInPlace(STONE, "");
    SaveInPlace(AMBIENT, "technique T { pass P { VertexShader = ; } }");
    // The two errors may arrive in different frames, so the loop waits until both names are in the
    // text.
    ASSERT_TRUE(FramesUntil([] {
        return g_liveContentErrors.find("ambient.fx") != std::string::npos &&
               g_liveContentErrors.find("stone_color_map.jpg") != std::string::npos;
    }));
    SaveInPlace(AMBIENT, ambientSource_);
    ASSERT_TRUE(FramesUntil([] { return g_liveContentErrors.find("ambient.fx") == std::string::npos; }));
    EXPECT_NE(g_liveContentErrors.find("stone_color_map.jpg"), std::string::npos);
}

// Noise at full quality: megabytes that take the loader thread a while to decode.
std::string NoiseJpeg(unsigned side) {
    unsigned state = 12345;
    return EncodeJpeg(
        side, side, 3, JCS_RGB, [](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, 100, TRUE); },
        [&](unsigned, unsigned char* row) {
            for (unsigned char* c = row; c != row + std::size_t{side} * 3; ++c) {
                *c = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 24);
            }
        });
}

// An editor saving in place truncates the file, then writes it: the loader thread, decoding
// the version before, finds it shrinking under its reads, again and again.
TEST_F(LiveContentTest, AColourMapCutShortWhileItIsReadNeverCrashesAndTheNextGoodOneIsTaken) {
    const std::string big = NoiseJpeg(2048);
    std::atomic<bool> editing{true};
    std::thread editor([&] {
        for (int i = 0; i < 40; ++i) {
            SaveInPlace(STONE, big);
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * (i % 6)));
            ASSERT_EQ(truncate(STONE, static_cast<off_t>(big.size() / (2 + i % 3))), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        editing = false;
    });
    FramesUntil([&] { return !editing; });
    editor.join();
    // Loads of versions read before the last cut may still arrive; the good one comes last.
    SaveByRename(STONE, ReadFile("Content/Textures/wood_color_map.jpg"));
    EXPECT_TRUE(FramesUntil([] {
        D3DSURFACE_DESC desc{};
        return g_liveContentErrors.empty() && SUCCEEDED(g_pStoneTexture->GetLevelDesc(0, &desc)) && desc.Width == 512;
    })) << g_liveContentErrors;
}

TEST(WatchOption, TurnsLiveContentOnAndTakesNoValue) {
    const char* const on[] = {"vellmora-demo", "--watch"};
    const char* const withValue[] = {"vellmora-demo", "--watch=yes"};
    CommandLineOptions options;
    std::string error;
    EXPECT_FALSE(options.watch);
    ASSERT_TRUE(ParseCommandLine(2, on, options, error)) << error;
    EXPECT_TRUE(options.watch);
    // A fresh object, so the refused parse does not start from the options of the accepted one.
    CommandLineOptions refused;
    EXPECT_FALSE(ParseCommandLine(2, withValue, refused, error));
    EXPECT_EQ(error, "--watch takes no value");
    EXPECT_NE(UsageLine().find("[--watch]"), std::string::npos);
}

}  // namespace
}  // namespace vellmora::test
