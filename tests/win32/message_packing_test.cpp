// Win32's packing of input into message parameters.
#include <gtest/gtest.h>

#include <SDL2/SDL_mouse.h>

#include <windows.h>

#include "message_packing.h"
#include "window.h"

namespace vellmora::win32 {
namespace {

// Checks the functions that turn SDL's view of input and windows into Win32's: packed points, key
// lParam bits, mouse flags, virtual keys, characters and frame styles. The tests call them
// directly with fixed values and need neither a window nor a message loop. They share no state, so
// their order does not matter.
TEST(MessagePacking, PointsAreSignedSixteenBitHalves) {
    struct Case {
        int x, y;
    };
    for (const Case c : {Case{0, 0}, Case{100, 50}, Case{-180, -70}, Case{1919, 1079}, Case{-1, 32767}}) {
        const LPARAM packed = PackPoint(c.x, c.y);
        EXPECT_EQ(GET_X_LPARAM(packed), c.x);
        EXPECT_EQ(GET_Y_LPARAM(packed), c.y);
    }
    // Just the low half is compared: an x of -1 must fill those sixteen bits with ones.
    EXPECT_EQ(PackPoint(-1, 0) & 0xFFFF, 0xFFFF);
}

TEST(MessagePacking, KeyLParamBits) {
    constexpr LPARAM kAlt = LPARAM{1} << 29;
    constexpr LPARAM kPrevious = LPARAM{1} << 30;
    constexpr LPARAM kReleased = LPARAM{1} << 31;
    // The three values are pressed, repeated and Alt held, in that order.
    const LPARAM first = PackKeyLParam({true, false, false});
    EXPECT_EQ(first & 0xFFFF, 1) << "repeat count";
    EXPECT_EQ(first & (kAlt | kPrevious | kReleased), 0);
    EXPECT_EQ(PackKeyLParam({true, true, false}) & kPrevious, kPrevious) << "auto-repeat";
    EXPECT_EQ(PackKeyLParam({true, false, true}) & kAlt, kAlt);
    // A release sets the previous-state bit by itself, although the repeated value is false.
    EXPECT_EQ(PackKeyLParam({false, false, false}) & (kPrevious | kReleased), kPrevious | kReleased);
}

TEST(MessagePacking, MouseKeyFlags) {
    EXPECT_EQ(MouseKeyFlags(0, KMOD_NONE), 0u);
    EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_LMASK, KMOD_NONE), MK_LBUTTON);
    EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, KMOD_NONE), MK_RBUTTON | MK_MBUTTON);
    // Either side's key counts: left shift here and right ctrl below give the same flags as their
    // twins would.
    EXPECT_EQ(MouseKeyFlags(0, KMOD_LSHIFT), MK_SHIFT);
    // Joining two SDL_Keymod values with | yields an int in C++, so it is cast back.
    EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_LMASK, static_cast<SDL_Keymod>(KMOD_RCTRL | KMOD_LSHIFT)),
              MK_LBUTTON | MK_CONTROL | MK_SHIFT);
}

TEST(MessagePacking, VirtualKeys) {
    struct Case {
        SDL_Keycode key;
        WPARAM vk;
    };
    // SDL's letter keycodes are lowercase, Win32's are capitals. The key that types = is named
    // after its plus sign, the keypad's plus and minus have codes of their own, and a key without
    // a counterpart gives 0.
    for (const Case c : {Case{SDLK_a, 'A'}, Case{SDLK_z, 'Z'}, Case{SDLK_0, '0'}, Case{SDLK_RETURN, VK_RETURN},
                         Case{SDLK_ESCAPE, VK_ESCAPE}, Case{SDLK_F4, VK_F4}, Case{SDLK_SPACE, VK_SPACE},
                         Case{SDLK_EQUALS, VK_OEM_PLUS}, Case{SDLK_MINUS, VK_OEM_MINUS}, Case{SDLK_KP_PLUS, VK_ADD},
                         Case{SDLK_KP_MINUS, VK_SUBTRACT}, Case{SDLK_LALT, VK_MENU}, Case{SDLK_UNKNOWN, 0}}) {
        EXPECT_EQ(VirtualKeyFromSdl(c.key), c.vk) << c.key;
    }
}

TEST(MessagePacking, ControlCharactersAndText) {
    EXPECT_EQ(ControlCharacterForKey(VK_ESCAPE), 27u);
    EXPECT_EQ(ControlCharacterForKey(VK_RETURN), 13u);
    EXPECT_EQ(ControlCharacterForKey(VK_BACK), 8u);
    EXPECT_EQ(ControlCharacterForKey('A'), 0u) << "letters come from the typed text";
    EXPECT_EQ(AnsiCharacters("+=-aA "), (std::vector<WPARAM>{'+', '=', '-', 'a', 'A', ' '}));
    // The bytes C3 A9 are one character, U+00E9, and become the single value 0xE9. The three bytes
    // after them are also one character and become one question mark, not three.
    EXPECT_EQ(AnsiCharacters("\xC3\xA9\xE2\x82\xAC"), (std::vector<WPARAM>{0xE9, '?'})) << "é fits, € does not";
    EXPECT_TRUE(AnsiCharacters("\xE2\x82").empty()) << "a cut sequence is dropped";
}

TEST(MessagePacking, SystemKeysNeedAltWithoutCtrl) {
    EXPECT_TRUE(IsSystemKey(KMOD_LALT));
    // Ctrl together with Alt makes the key a plain one again.
    EXPECT_FALSE(IsSystemKey(static_cast<SDL_Keymod>(KMOD_LALT | KMOD_LCTRL)));
    EXPECT_FALSE(IsSystemKey(KMOD_LSHIFT));
}

TEST(MessagePacking, FramesFollowTheStyle) {
    constexpr DWORD kCaption = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    EXPECT_EQ(SdlFrameFlagsForStyle(WS_POPUP), static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
    EXPECT_EQ(SdlFrameFlagsForStyle(kCaption), 0u);
    // A caption outweighs WS_POPUP: the window keeps its frame.
    EXPECT_EQ(SdlFrameFlagsForStyle(WS_POPUP | WS_CAPTION), 0u);
    // WS_OVERLAPPEDWINDOW includes the thick frame, which is what makes the window resizable.
    EXPECT_EQ(SdlFrameFlagsForStyle(WS_OVERLAPPEDWINDOW), static_cast<Uint32>(SDL_WINDOW_RESIZABLE));
}

}  // namespace
}  // namespace vellmora::win32
