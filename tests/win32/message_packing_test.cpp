// Win32's packing of input into message parameters.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>

#include <windows.h>

#include "message_packing.h"
#include "window.h"

namespace vellmora::win32 {
namespace {

// Calls the conversions from SDL's input values to Win32's message parameters directly, without
// opening a window. The tests take the parts of a message one by one: the point, a key's lParam
// and scan code, the mouse flags, the virtual key, the characters, and the choice between system
// and plain keys. The last one turns a window style into SDL frame flags. They share no state and
// can run in any order.
TEST(MessagePacking, PointsAreSignedSixteenBitHalves) {
    struct Case {
        int x, y;
    };
    // The negative points need their sign to survive in a 16-bit half, and 32767 is the largest
    // value such a half can hold.
    for (const Case c : {Case{0, 0}, Case{100, 50}, Case{-180, -70}, Case{1919, 1079}, Case{-1, 32767}}) {
        const LPARAM packed = PackPoint(c.x, c.y);
        EXPECT_EQ(GET_X_LPARAM(packed), c.x);
        EXPECT_EQ(GET_Y_LPARAM(packed), c.y);
    }
    // A negative x is cut to its own 16 bits; its sign bits must not spill over into y.
    EXPECT_EQ(PackPoint(-1, 0) & 0xFFFF, 0xFFFF);
}

// Repeat count 1 in bits 0-15, the scan code in 16-23, extended 24, Alt 29, previous state 30,
// released 31: the values Windows sends.
TEST(MessagePacking, KeyLParamBits) {
    // A stroke lists down, repeated and Alt, then the scan code with its extended flag. A released
    // key has bit 30 set although its repeated flag is false: 0xC0000000 + 0x1E0000 + 1 is
    // 0xC01E0001. Without a scan code just the repeat count is left.
    const struct {
        const char* what;
        KeyStroke stroke;
        DWORD lParam;
    } cases[] = {
        {"A down", {true, false, false, {0x1E, false}}, 0x001E0001u},
        {"A up", {false, false, false, {0x1E, false}}, 0xC01E0001u},
        {"A repeated", {true, true, false, {0x1E, false}}, 0x401E0001u},
        {"Enter with Alt", {true, false, true, {0x1C, false}}, 0x201C0001u},
        {"keypad Enter with Alt", {true, false, true, {0x1C, true}}, 0x211C0001u},
        {"right arrow down", {true, false, false, {0x4D, true}}, 0x014D0001u},
        {"right Ctrl up", {false, false, false, {0x1D, true}}, 0xC11D0001u},
        {"a key without a scan code", {true, false, false, {}}, 0x00000001u},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<DWORD>(PackKeyLParam(c.stroke)), c.lParam) << c.what;
}

// Set 1 scan codes, with Windows' extended keys.
TEST(MessagePacking, ScanCodes) {
    struct Case {
        SDL_Scancode key;
        BYTE code;
        bool extended;
    };
    // Several keys share a code and differ in the flag alone: Enter and keypad Enter are both
    // 0x1C, Home and keypad 7 both 0x47. Num Lock is extended and Pause is not, though both are
    // 0x45. The codes are not consecutive either: F10 is 0x44 but F11 is 0x57. F13 has no code
    // here and gives 0.
    for (const Case c : {Case{SDL_SCANCODE_A, 0x1E, false},
                         Case{SDL_SCANCODE_Q, 0x10, false},
                         Case{SDL_SCANCODE_M, 0x32, false},
                         Case{SDL_SCANCODE_Z, 0x2C, false},
                         Case{SDL_SCANCODE_1, 0x02, false},
                         Case{SDL_SCANCODE_0, 0x0B, false},
                         Case{SDL_SCANCODE_ESCAPE, 0x01, false},
                         Case{SDL_SCANCODE_MINUS, 0x0C, false},
                         Case{SDL_SCANCODE_EQUALS, 0x0D, false},
                         Case{SDL_SCANCODE_BACKSPACE, 0x0E, false},
                         Case{SDL_SCANCODE_TAB, 0x0F, false},
                         Case{SDL_SCANCODE_SPACE, 0x39, false},
                         Case{SDL_SCANCODE_SLASH, 0x35, false},
                         Case{SDL_SCANCODE_F1, 0x3B, false},
                         Case{SDL_SCANCODE_F10, 0x44, false},
                         Case{SDL_SCANCODE_F11, 0x57, false},
                         Case{SDL_SCANCODE_F12, 0x58, false},
                         Case{SDL_SCANCODE_RETURN, 0x1C, false},
                         Case{SDL_SCANCODE_KP_ENTER, 0x1C, true},
                         Case{SDL_SCANCODE_LCTRL, 0x1D, false},
                         Case{SDL_SCANCODE_RCTRL, 0x1D, true},
                         Case{SDL_SCANCODE_LALT, 0x38, false},
                         Case{SDL_SCANCODE_RALT, 0x38, true},
                         Case{SDL_SCANCODE_LSHIFT, 0x2A, false},
                         Case{SDL_SCANCODE_RSHIFT, 0x36, false},
                         Case{SDL_SCANCODE_UP, 0x48, true},
                         Case{SDL_SCANCODE_DOWN, 0x50, true},
                         Case{SDL_SCANCODE_LEFT, 0x4B, true},
                         Case{SDL_SCANCODE_RIGHT, 0x4D, true},
                         Case{SDL_SCANCODE_INSERT, 0x52, true},
                         Case{SDL_SCANCODE_DELETE, 0x53, true},
                         Case{SDL_SCANCODE_HOME, 0x47, true},
                         Case{SDL_SCANCODE_END, 0x4F, true},
                         Case{SDL_SCANCODE_PAGEUP, 0x49, true},
                         Case{SDL_SCANCODE_PAGEDOWN, 0x51, true},
                         Case{SDL_SCANCODE_KP_7, 0x47, false},
                         Case{SDL_SCANCODE_KP_5, 0x4C, false},
                         Case{SDL_SCANCODE_KP_0, 0x52, false},
                         Case{SDL_SCANCODE_KP_PERIOD, 0x53, false},
                         Case{SDL_SCANCODE_KP_PLUS, 0x4E, false},
                         Case{SDL_SCANCODE_KP_MINUS, 0x4A, false},
                         Case{SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
                         Case{SDL_SCANCODE_KP_DIVIDE, 0x35, true},
                         Case{SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},
                         Case{SDL_SCANCODE_PAUSE, 0x45, false},
                         Case{SDL_SCANCODE_PRINTSCREEN, 0x37, true},
                         Case{SDL_SCANCODE_LGUI, 0x5B, true},
                         Case{SDL_SCANCODE_APPLICATION, 0x5D, true},
                         Case{SDL_SCANCODE_F13, 0x00, false}}) {
        const ScanCode scan = ScanCodeFromSdl(c.key);
        EXPECT_EQ(scan.code, c.code) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(scan.extended, c.extended) << SDL_GetScancodeName(c.key);
    }
}

TEST(MessagePacking, MouseKeyFlags) {
    EXPECT_EQ(MouseKeyFlags(0, KMOD_NONE), 0u);
    EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_LMASK, KMOD_NONE), MK_LBUTTON);
    // The button bits cannot be passed through: SDL has middle as 2 and right as 4, Win32 has
    // right as 2 and middle as 0x10, so 6 has to become 0x12.
    EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, KMOD_NONE), MK_RBUTTON | MK_MBUTTON);
    EXPECT_EQ(MouseKeyFlags(0, KMOD_LSHIFT), MK_SHIFT);
    // Left and right modifiers give the same kind of flag. Joining two SDL_Keymod values yields an
    // int, which C++ does not turn back into the enum without the cast.
    EXPECT_EQ(MouseKeyFlags(SDL_BUTTON_LMASK, static_cast<SDL_Keymod>(KMOD_RCTRL | KMOD_LSHIFT)),
              MK_LBUTTON | MK_CONTROL | MK_SHIFT);
}

TEST(MessagePacking, VirtualKeys) {
    struct Case {
        SDL_Keycode key;
        WPARAM vk;
    };
    // SDL's key codes for letters are lower case, the virtual keys upper case. The = key gives
    // VK_OEM_PLUS, which is not the keypad's VK_ADD. Both Enter keys give VK_RETURN, so the
    // extended bit of the lParam has to tell them apart. An unknown key gives 0.
    for (const Case c : {Case{SDLK_a, 'A'}, Case{SDLK_z, 'Z'}, Case{SDLK_0, '0'}, Case{SDLK_RETURN, VK_RETURN},
                         Case{SDLK_KP_ENTER, VK_RETURN}, Case{SDLK_ESCAPE, VK_ESCAPE}, Case{SDLK_F4, VK_F4},
                         Case{SDLK_F12, VK_F12}, Case{SDLK_SPACE, VK_SPACE}, Case{SDLK_EQUALS, VK_OEM_PLUS},
                         Case{SDLK_MINUS, VK_OEM_MINUS}, Case{SDLK_KP_PLUS, VK_ADD}, Case{SDLK_KP_MINUS, VK_SUBTRACT},
                         Case{SDLK_KP_MULTIPLY, VK_MULTIPLY}, Case{SDLK_KP_DIVIDE, VK_DIVIDE}, Case{SDLK_LALT, VK_MENU},
                         Case{SDLK_RCTRL, VK_CONTROL}, Case{SDLK_INSERT, VK_INSERT}, Case{SDLK_DELETE, VK_DELETE},
                         Case{SDLK_HOME, VK_HOME}, Case{SDLK_END, VK_END}, Case{SDLK_PAGEUP, VK_PRIOR},
                         Case{SDLK_PAGEDOWN, VK_NEXT}, Case{SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
                         Case{SDLK_CAPSLOCK, VK_CAPITAL}, Case{SDLK_PAUSE, VK_PAUSE},
                         Case{SDLK_PRINTSCREEN, VK_SNAPSHOT}, Case{SDLK_LGUI, VK_LWIN}, Case{SDLK_UNKNOWN, 0}}) {
        // These keys must give the same result in both Num Lock states.
        EXPECT_EQ(VirtualKeyFromSdl(c.key, true), c.vk) << SDL_GetKeyName(c.key);
        EXPECT_EQ(VirtualKeyFromSdl(c.key, false), c.vk) << SDL_GetKeyName(c.key) << " without Num Lock";
    }
}

// The keypad's digits and point are digits with Num Lock and the navigation keys without it.
TEST(MessagePacking, KeypadKeysFollowNumLock) {
    struct Case {
        SDL_Keycode key;
        WPARAM withNumLock, without;
    };
    // Win32 numbers the keypad digits from 0 upwards while SDL puts 0 after 9, so a plain offset
    // from SDLK_KP_0 would not do. The 5 has no arrow and becomes VK_CLEAR.
    for (const Case c : {Case{SDLK_KP_0, VK_NUMPAD0, VK_INSERT}, Case{SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
                         Case{SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN}, Case{SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
                         Case{SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT}, Case{SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
                         Case{SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT}, Case{SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
                         Case{SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP}, Case{SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
                         Case{SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE}}) {
        EXPECT_EQ(VirtualKeyFromSdl(c.key, true), c.withNumLock) << SDL_GetKeyName(c.key);
        EXPECT_EQ(VirtualKeyFromSdl(c.key, false), c.without) << SDL_GetKeyName(c.key);
    }
}

TEST(MessagePacking, ControlCharactersAndText) {
    EXPECT_EQ(ControlCharacterForKey(VK_ESCAPE), 27u);
    EXPECT_EQ(ControlCharacterForKey(VK_RETURN), 13u);
    EXPECT_EQ(ControlCharacterForKey(VK_BACK), 8u);
    // Zero means that the key has no control character.
    EXPECT_EQ(ControlCharacterForKey('A'), 0u) << "letters come from the typed text";
    EXPECT_EQ(AnsiCharacters("+=-aA "), (std::vector<WPARAM>{'+', '=', '-', 'a', 'A', ' '}));
    // C3 A9 decodes to U+00E9, which fits in one byte. E2 82 AC is U+20AC, above 0xFF, and becomes
    // one question mark, not one per byte.
    EXPECT_EQ(AnsiCharacters("\xC3\xA9\xE2\x82\xAC"), (std::vector<WPARAM>{0xE9, '?'})) << "é fits, € does not";
    // E2 opens a three-byte sequence, but the text ends after two bytes. The result is empty,
    // without even a question mark.
    EXPECT_TRUE(AnsiCharacters("\xE2\x82").empty()) << "a cut sequence is dropped";
}

TEST(MessagePacking, SystemKeysNeedAltWithoutCtrl) {
    EXPECT_TRUE(IsSystemKey(KMOD_LALT));
    // Ctrl and Alt together send plain key messages on Windows, which is also how AltGr arrives
    // there.
    EXPECT_FALSE(IsSystemKey(static_cast<SDL_Keymod>(KMOD_LALT | KMOD_LCTRL)));
    EXPECT_FALSE(IsSystemKey(KMOD_LSHIFT));
}

TEST(MessagePacking, FramesFollowTheStyle) {
    constexpr DWORD kCaption = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    EXPECT_EQ(SdlFrameFlagsForStyle(WS_POPUP), static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
    EXPECT_EQ(SdlFrameFlagsForStyle(kCaption), 0u);
    // The caption outweighs WS_POPUP: a pop-up that has one keeps its frame and must not become
    // borderless.
    EXPECT_EQ(SdlFrameFlagsForStyle(WS_POPUP | WS_CAPTION), 0u);
    // WS_OVERLAPPEDWINDOW adds a sizing border and a maximise box to the styles in kCaption, and
    // the window becomes resizable.
    EXPECT_EQ(SdlFrameFlagsForStyle(WS_OVERLAPPEDWINDOW), static_cast<Uint32>(SDL_WINDOW_RESIZABLE));
}

}  // namespace
}  // namespace vellmora::win32
