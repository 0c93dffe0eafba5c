/*
 * Sends character codes to HandleChar and checks the globals and the Win32 calls recorded by the
 * fake. The fixture puts the effects, the light count and the camera into a known state before
 * each test, and restores the scene and camera afterwards. Most tests take a snapshot first and
 * compare the whole program state after the key, so a side effect on an unrelated variable fails
 * too. The last test guards that method itself: it searches the program's headers for globals
 * absent from the snapshot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/keyboard_commands.h"
#include "camera/orbit_camera.h"
#include "fake_win32.h"
#include "recording_effect.h"
#include "render/content_objects.h"
#include "program_values.h"
#include "scene/scene_state.h"
#include "scene_values.h"

namespace {

using vellmora::fakes::FakeWin32;
using vellmora::fakes::RecordingEffect;

// An arbitrary non-null handle; it only has to be recognisable among the arguments of the recorded
// PostMessageA call.
const HWND WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x77));

using Snapshot = vellmora::test::ProgramValues;

// Each test starts with the 3.0 effect active and its matching light count. The camera is saved
// separately because SceneValues holds no camera values.
class KeyboardCommands : public testing::Test {
protected:
    void SetUp() override {
        vellmora::fakes::ResetFakeWin32();
        saved_ = vellmora::test::SceneValues::Current();
        savedCamera_ = {g_cameraTarget, g_cameraDistance, g_cameraOrientation, g_cameraPitch};
        // A camera away from where it starts, so that a key that moved it back would show.
        g_cameraTarget = D3DXVECTOR3(10.0f, -20.0f, 30.0f);
        g_cameraDistance = 99.0f;
        g_cameraOrientation = D3DXQUATERNION(0.5f, 0.5f, 0.5f, 0.5f);
        g_cameraPitch = 12.0f;
        g_pBlinnPhongEffectSM30 = &sm30_;
        g_pBlinnPhongEffectSM20 = &sm20_;
        g_pBlinnPhongEffect = &sm30_;
        g_numLights = SM30_NUM_LIGHTS;
        g_supportsShaderModel30 = true;
    }
    void TearDown() override {
        saved_.Restore();
        g_cameraTarget = savedCamera_.target;
        g_cameraDistance = savedCamera_.distance;
        g_cameraOrientation = savedCamera_.orientation;
        g_cameraPitch = savedCamera_.pitch;
        // The effects are members of this fixture and die with it, so no global may go on pointing
        // at them.
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM20 = g_pBlinnPhongEffectSM30 = nullptr;
    }

    static void Press(WPARAM key, int times = 1) {
        // One HandleChar call per press, so a count stands for separate key strokes.
        for (int i = 0; i < times; ++i) {
            HandleChar(WINDOW, key);
        }
    }
    static void ExpectAllRadii(float radius) {
        for (const PointLight& light : g_lights) {
            EXPECT_EQ(light.radius, radius);
        }
    }
    // Nothing of the program's state differs from before.
    static void ExpectUnchanged(const Snapshot& before) {
        const Snapshot now = Snapshot::Current();
        EXPECT_TRUE(now == before) << "changed:\n" << now.Differences(before);
    }

    RecordingEffect sm30_;
    RecordingEffect sm20_;

private:
    vellmora::test::SceneValues saved_{};
    struct {
        D3DXVECTOR3 target;
        float distance;
        D3DXQUATERNION orientation;
        float pitch;
    } savedCamera_{};
};

// One key and the one global it is expected to flip.
struct ToggleCase {
    WPARAM key;
    bool* value;
};

TEST_F(KeyboardCommands, SwitchKeysFlipTheirOwnSwitchOnly) {
    const ToggleCase cases[] = {
        {' ', &g_animateLights},           {'H', &g_displayHelp},    {'h', &g_displayHelp},
        {'L', &g_renderLights},            {'l', &g_renderLights},   {'T', &g_disableColorMapTextures},
        {'t', &g_disableColorMapTextures},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        const bool before = *c.value;
        Snapshot expected = Snapshot::Current();
        Press(c.key);
        EXPECT_EQ(*c.value, !before);
        // Nothing else changed.
        const bool flipped = *c.value;
        *c.value = before;
        // With the switch back at its old value, the whole snapshot must match, and whatever still
        // differs belongs to another variable. The flipped value is then put back, so that the
        // second press tests the way back.
        ExpectUnchanged(expected);
        *c.value = flipped;
        Press(c.key);
        EXPECT_EQ(*c.value, before);
    }
    EXPECT_TRUE(FakeWin32().calls.empty());
}

TEST_F(KeyboardCommands, EscapePostsCloseToTheWindow) {
    const Snapshot before = Snapshot::Current();
    // 27 is the character code of Escape.
    Press(27);
    const auto posts = FakeWin32().CallsOf("PostMessageA");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].args, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(WINDOW), WM_CLOSE, 0, 0}));
    ExpectUnchanged(before);
}

TEST_F(KeyboardCommands, RadiusStepsOnEveryLightWithinZeroTo320) {
    // The counts below build on this start value, which comes from the program and not from SetUp:
    // 100 + 219 steps of 1 give 319, one short of the upper limit.
    ExpectAllRadii(100);
    Press('+', 219);
    ExpectAllRadii(319);
    Press('+');
    ExpectAllRadii(320);
    // '=' has to act like '+': here it is held at 320, and further down it steps from 319 to 320.
    Press('=');
    ExpectAllRadii(320);
    Press('-');
    ExpectAllRadii(319);
    Press('=');
    ExpectAllRadii(320);

    for (PointLight& light : g_lights) {
        light.radius = 100;
    }
    // 100 - 99 leaves 1, so the next press reaches zero and the one after it has to stay there.
    Press('-', 99);
    ExpectAllRadii(1);
    Press('-');
    ExpectAllRadii(0);
    Press('-');
    ExpectAllRadii(0);
    Press('+');
    ExpectAllRadii(1);
}

TEST_F(KeyboardCommands, RadiusChangesLightsBeyondTheActiveCountToo) {
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = SM20_NUM_LIGHTS;
    // Five steps from 100 give 105. The S key then raises the active count again, and the lights
    // it brings back must have followed the same steps.
    Press('+', 5);
    Press('S');
    EXPECT_EQ(g_numLights, SM30_NUM_LIGHTS);
    ExpectAllRadii(105);
}

TEST_F(KeyboardCommands, MultiPassKeyActsOnlyWithTheShaderModel20Effect) {
    for (WPARAM key : {WPARAM{'M'}, WPARAM{'m'}}) {
        g_pBlinnPhongEffect = &sm30_;
        // Taken anew for each key, because the previous round left the 2.0 effect selected.
        const Snapshot before = Snapshot::Current();
        Press(key);
        ExpectUnchanged(before);

        g_pBlinnPhongEffect = &sm20_;
        const bool multiPass = g_enableMultiPassLighting;
        Press(key);
        EXPECT_EQ(g_enableMultiPassLighting, !multiPass);
        Press(key);
        EXPECT_EQ(g_enableMultiPassLighting, multiPass);
    }
}

TEST_F(KeyboardCommands, ShaderModelKeySwapsEffectAndLightCountTogether) {
    for (WPARAM key : {WPARAM{'S'}, WPARAM{'s'}}) {
        SCOPED_TRACE(static_cast<char>(key));
        // Switched on beforehand, so that a swap which cleared it would show.
        g_enableMultiPassLighting = true;
        Press(key);
        EXPECT_EQ(g_pBlinnPhongEffect, &sm20_);
        EXPECT_EQ(g_numLights, SM20_NUM_LIGHTS);
        EXPECT_TRUE(g_enableMultiPassLighting);
        Press(key);
        EXPECT_EQ(g_pBlinnPhongEffect, &sm30_);
        EXPECT_EQ(g_numLights, SM30_NUM_LIGHTS);
        EXPECT_TRUE(g_enableMultiPassLighting);
    }
    // Starting from the 2.0 effect, twice also restores it.
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = 2;
    // Two presses pass through the 3.0 effect and back, so both the pointer and the count have to
    // return.
    Press('S', 2);
    EXPECT_EQ(g_pBlinnPhongEffect, &sm20_);
    EXPECT_EQ(g_numLights, 2);
}

TEST_F(KeyboardCommands, ShaderModelKeyDoesNothingWithoutShaderModel30) {
    g_supportsShaderModel30 = false;
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = 2;
    const Snapshot before = Snapshot::Current();
    Press('S');
    Press('s');
    ExpectUnchanged(before);
}

TEST_F(KeyboardCommands, CharactersOutsideTheTableChangeNothing) {
    // Leaves out the command characters '+', '-', '=' and space, and code 27, which other tests
    // cover.
    std::string others = "0123456789\r\n\b\t\x01!\"#$%&'()*,./:;<>?@[\\]^_`{|}~";
    for (char c = 'A'; c <= 'Z'; ++c) {
        // Adds both cases of each letter that is no command: 'B' also gives 'B' - 'A' + 'a' = 'b'.
        if (std::string("HLMST").find(c) == std::string::npos) {
            others += c;
            others += static_cast<char>(c - 'A' + 'a');
        }
    }
    g_pBlinnPhongEffect = &sm20_;  // so that M would act if it were matched
    const Snapshot before = Snapshot::Current();
    for (char c : others) {
        Press(static_cast<unsigned char>(c));
    }
    // Matched on the whole code: a command letter with high bits set is no command.
    Press(0x10000 + 'h');
    // The low byte is 27, so a handler that cut the code down to a char would post a close.
    Press(0x100 + 27);
    Press(0);
    Press(127);
    ExpectUnchanged(before);
    EXPECT_TRUE(FakeWin32().calls.empty());
}

// The comparison is only as whole as its list: every process-wide variable the program's
// headers declare is in it (the members of g_options are listed by hand).
TEST(ProgramValues, NamesEveryProcessWideVariableOfTheProgram) {
    // The source tree is read at run time, so the environment has to name its root; the test fails
    // at once when it does not.
    const char* source = std::getenv("VELLMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::vector<std::string> names = Snapshot::Current().Names();
    int declared = 0;
    for (const char* folder : {"app", "camera", "device", "render", "scene"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(source) / "src" / folder)) {
            // The directory iterator does not descend, so headers count only when they lie
            // directly in one of the five folders.
            if (entry.path().extension() != ".h") continue;
            std::ifstream header(entry.path());
            for (std::string line; std::getline(header, line);) {
                const std::size_t at = line.find(" g_");
                // Takes lines that begin with "extern " and contain a space followed by g_. In
                // "extern int g_numLights;" the space is at 10 and the name starts at 11. An
                // indented declaration, or a name written directly after a '*', is not picked up.
                if (line.rfind("extern ", 0) != 0 || at == std::string::npos) continue;
                ++declared;
                std::string name;
                // Ends at the first character that cannot be part of a name, so an array
                // declaration gives the name without its bounds.
                for (std::size_t i = at + 1; i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'); ++i) {
                    name += line[i];
                }
                // A structure counts as listed when one of its members is. The added dot matters:
                // without it, g_pBlinnPhongEffectSM20 would satisfy the search for
                // g_pBlinnPhongEffect.
                const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                    return n == name || n.rfind(name + ".", 0) == 0;
                });
                EXPECT_TRUE(listed) << name << " (" << entry.path().filename().string()
                                    << ") is missing from tests/support/program_values.h";
            }
        }
    }
    // Without this, a changed folder layout or declaration style would find nothing to check and
    // the test would still pass.
    EXPECT_GT(declared, 40) << "the declarations were not found";
}

}  // namespace
