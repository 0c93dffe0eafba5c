/*
 * Feeds character codes to HandleChar and compares the global scene switches, light radii, active
 * effect and light count before and after. The fixture saves those globals, starts each test with
 * the 3.0 effect and its light count, and puts the scene values back afterwards. A Snapshot taken
 * before a key press is the reference for the state after it, so side effects show up as well as
 * the intended change. Calls to the window system go to a fake that records them, which lets the
 * tests see a posted message or the lack of one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/keyboard_commands.h"
#include "fake_win32.h"
#include "recording_effect.h"
#include "render/content_objects.h"
#include "scene/scene_state.h"

namespace {

using vellmora::fakes::FakeWin32;
using vellmora::fakes::RecordingEffect;

const HWND WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x77));

// Everything a command may change, to show that a command changed exactly its own part.
struct Snapshot {
    bool animate, render, help, multiPass, noTextures;
    float radii[MAX_LIGHTS];
    ID3DXEffect* effect;
    int numLights;

    // The initialisers follow the order in which the members are declared, so reordering the
    // members means reordering this list. The radii start as zeros and the loop fills them in.
    static Snapshot Take() {
        Snapshot s{g_animateLights, g_renderLights, g_displayHelp, g_enableMultiPassLighting,
                   g_disableColorMapTextures, {}, g_pBlinnPhongEffect, g_numLights};
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            s.radii[i] = g_lights[i].radius;
        }
        return s;
    }
    // Arrays have no == of their own, so the radii are compared byte by byte. That demands exact
    // equality, with no rounding tolerance.
    bool operator==(const Snapshot& o) const {
        return animate == o.animate && render == o.render && help == o.help && multiPass == o.multiPass &&
               noTextures == o.noTextures && std::memcmp(radii, o.radii, sizeof(radii)) == 0 && effect == o.effect &&
               numLights == o.numLights;
    }
};

class KeyboardCommands : public testing::Test {
protected:
    // The lights and the snapshot are saved before the effect, light count and shader model flag
    // are overwritten; otherwise TearDown would restore the test's own values.
    void SetUp() override {
        vellmora::fakes::ResetFakeWin32();
        std::memcpy(savedLights_, g_lights, sizeof(savedLights_));
        saved_ = Snapshot::Take();
        savedSupports_ = g_supportsShaderModel30;
        g_pBlinnPhongEffectSM30 = &sm30_;
        g_pBlinnPhongEffectSM20 = &sm20_;
        g_pBlinnPhongEffect = &sm30_;
        g_numLights = SM30_NUM_LIGHTS;
        g_supportsShaderModel30 = true;
    }
    // The effect pointers become null because they point at members of this fixture, which are
    // destroyed after the test. The remaining globals get their saved values back.
    void TearDown() override {
        std::memcpy(g_lights, savedLights_, sizeof(savedLights_));
        g_animateLights = saved_.animate;
        g_renderLights = saved_.render;
        g_displayHelp = saved_.help;
        g_enableMultiPassLighting = saved_.multiPass;
        g_disableColorMapTextures = saved_.noTextures;
        g_numLights = saved_.numLights;
        g_supportsShaderModel30 = savedSupports_;
        g_pBlinnPhongEffect = g_pBlinnPhongEffectSM20 = g_pBlinnPhongEffectSM30 = nullptr;
    }

    // One HandleChar call per repetition, with nothing run in between, so 219 presses are 219
    // separate steps.
    static void Press(WPARAM key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            HandleChar(WINDOW, key);
        }
    }
    static void ExpectAllRadii(float radius) {
        for (const PointLight& light : g_lights) {
            EXPECT_EQ(light.radius, radius);
        }
    }

    // Two separate objects, so comparing g_pBlinnPhongEffect with their addresses tells which
    // effect is active.
    RecordingEffect sm30_;
    RecordingEffect sm20_;

private:
    PointLight savedLights_[MAX_LIGHTS];
    Snapshot saved_{};
    bool savedSupports_ = false;
};

// Ties a key to the global it must flip. Upper and lower case get rows of their own, since each is
// a different character code.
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
        // Taken before the press, so it holds the old value of the switch under test along with
        // the rest of the state.
        Snapshot expected = Snapshot::Take();
        Press(c.key);
        EXPECT_EQ(*c.value, !before);
        // Nothing else changed.
        const bool flipped = *c.value;
        *c.value = before;
        // The switch was just set back by hand, so a difference that is left here comes from a
        // side effect of the key.
        EXPECT_TRUE(Snapshot::Take() == expected);
        *c.value = flipped;
        // The flipped value has been put back first, so this second press starts from the real
        // state and must return to the original one.
        Press(c.key);
        EXPECT_EQ(*c.value, before);
    }
    EXPECT_TRUE(FakeWin32().calls.empty());
}

TEST_F(KeyboardCommands, EscapePostsCloseToTheWindow) {
    const Snapshot before = Snapshot::Take();
    // 27 is the character code of Escape.
    Press(27);
    const auto posts = FakeWin32().CallsOf("PostMessageA");
    ASSERT_EQ(posts.size(), 1u);
    // The arguments are window, message, wParam and lParam. The close request is posted to the
    // queue, so HandleChar returns before the window handles it.
    EXPECT_EQ(posts[0].args, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(WINDOW), WM_CLOSE, 0, 0}));
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(KeyboardCommands, RadiusStepsOnAllEightLightsWithinZeroTo320) {
    ExpectAllRadii(100);
    // 100 + 219 = 319 stops one short of the limit. The next press shows that the last full step
    // is still taken, and the one after it that 320 holds.
    Press('+', 219);
    ExpectAllRadii(319);
    Press('+');
    ExpectAllRadii(320);
    // The equals sign acts as a second plus key. Here it meets the limit; further down it takes
    // 319 back to 320.
    Press('=');
    ExpectAllRadii(320);
    Press('-');
    ExpectAllRadii(319);
    Press('=');
    ExpectAllRadii(320);

    for (PointLight& light : g_lights) {
        light.radius = 100;
    }
    // 100 - 99 = 1, the mirror image of the upper end: one more step reaches 0, and the next has
    // no effect. The plus press then shows that no debt was built up below zero.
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
    // Only two lights are active during these five presses, yet 105 is expected on all eight once
    // S raises the count again.
    Press('+', 5);
    Press('S');
    EXPECT_EQ(g_numLights, 8);
    ExpectAllRadii(105);
}

TEST_F(KeyboardCommands, MultiPassKeyActsOnlyWithTheShaderModel20Effect) {
    for (WPARAM key : {WPARAM{'M'}, WPARAM{'m'}}) {
        g_pBlinnPhongEffect = &sm30_;
        const Snapshot before = Snapshot::Take();
        Press(key);
        EXPECT_TRUE(Snapshot::Take() == before);

        // The same key now toggles, which proves that the unchanged state above was due to the
        // active effect and not to an unknown key.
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
        // Set to true beforehand so that a swap which cleared the multi-pass switch would be
        // noticed in both directions.
        g_enableMultiPassLighting = true;
        Press(key);
        EXPECT_EQ(g_pBlinnPhongEffect, &sm20_);
        EXPECT_EQ(g_numLights, 2);
        EXPECT_TRUE(g_enableMultiPassLighting);
        Press(key);
        EXPECT_EQ(g_pBlinnPhongEffect, &sm30_);
        EXPECT_EQ(g_numLights, 8);
        EXPECT_TRUE(g_enableMultiPassLighting);
    }
    // Starting from the 2.0 effect, twice also restores it.
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = 2;
    Press('S', 2);
    EXPECT_EQ(g_pBlinnPhongEffect, &sm20_);
    EXPECT_EQ(g_numLights, 2);
}

TEST_F(KeyboardCommands, ShaderModelKeyDoesNothingWithoutShaderModel30) {
    g_supportsShaderModel30 = false;
    g_pBlinnPhongEffect = &sm20_;
    g_numLights = 2;
    const Snapshot before = Snapshot::Take();
    Press('S');
    Press('s');
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(KeyboardCommands, CharactersOutsideTheTableChangeNothing) {
    std::string others = "0123456789\r\n\b\t\x01!\"#$%&'()*,./:;<>?@[\\]^_`{|}~";
    for (char c = 'A'; c <= 'Z'; ++c) {
        // The five command letters are left out in both cases, because the lower-case form is
        // appended in the same branch. Space, plus, minus, equals and Escape are missing from the
        // literal above for the same reason.
        if (std::string("HLMST").find(c) == std::string::npos) {
            others += c;
            others += static_cast<char>(c - 'A' + 'a');
        }
    }
    g_pBlinnPhongEffect = &sm20_;  // so that M would act if it were matched
    const Snapshot before = Snapshot::Take();
    for (char c : others) {
        Press(static_cast<unsigned char>(c));
    }
    // Matched on the whole code: a command letter with high bits set is no command.
    Press(0x10000 + 'h');
    // Cut down to one byte, this code would be Escape and would post a close message, which the
    // empty call list below rules out.
    Press(0x100 + 27);
    Press(0);
    Press(127);
    EXPECT_TRUE(Snapshot::Take() == before);
    EXPECT_TRUE(FakeWin32().calls.empty());
}

}  // namespace
