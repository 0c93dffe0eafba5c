/*
 * Maps SDL's physical key positions to the set 1 codes that go into a key message's lParam. Runs
 * of keys that SDL numbers consecutively are handled first, by a table or by adding an offset, and
 * a switch takes the rest. Keys that share a code are told apart by the extended flag, so the code
 * alone does not identify a key. The lookup has no state, and a key without an entry gives code 0.
 */
#include "scan_code.h"

namespace vellmora::win32 {
namespace {

// Set 1 codes of A to Z, which follow the rows of the keyboard rather than the alphabet.
constexpr BYTE kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                               0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Set 1 codes of the keypad's 1 to 9 and 0, in SDL's order.
constexpr BYTE kKeypadDigits[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52};

// These two helpers keep the choice of the extended flag visible at each entry below.
ScanCode Plain(BYTE code) { return {code, false}; }
ScanCode Extended(BYTE code) { return {code, true}; }

}  // namespace

ScanCode ScanCodeFromSdl(SDL_Scancode key) {
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        // The table is indexed by the distance from A, so its entries must stay in alphabetical
        // order: Q is index 16 and gives 0x10.
        return Plain(kLetters[key - SDL_SCANCODE_A]);
    }
    // SDL's 1 to 9 then 0 are set 1's 0x02 to 0x0B in the same order.
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) {
        // The 0 key comes last in SDL's run, at distance 9, and gives 0x02 + 9 = 0x0B.
        return Plain(static_cast<BYTE>(0x02 + (key - SDL_SCANCODE_1)));
    }
    // The run stops at F10, 0x3B + 9 = 0x44. F11 and F12 do not continue it in set 1 (0x57 and
    // 0x58) and have their own cases in the switch.
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        return Plain(static_cast<BYTE>(0x3B + (key - SDL_SCANCODE_F1)));
    }
    if (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) {
        // The keypad's 0 is the last of SDL's run, so it takes the last entry, 0x52.
        return Plain(kKeypadDigits[key - SDL_SCANCODE_KP_1]);
    }
    switch (key) {
    case SDL_SCANCODE_ESCAPE: return Plain(0x01);
    case SDL_SCANCODE_MINUS: return Plain(0x0C);
    case SDL_SCANCODE_EQUALS: return Plain(0x0D);
    case SDL_SCANCODE_BACKSPACE: return Plain(0x0E);
    case SDL_SCANCODE_TAB: return Plain(0x0F);
    case SDL_SCANCODE_LEFTBRACKET: return Plain(0x1A);
    case SDL_SCANCODE_RIGHTBRACKET: return Plain(0x1B);
    case SDL_SCANCODE_RETURN: return Plain(0x1C);
    case SDL_SCANCODE_LCTRL: return Plain(0x1D);
    case SDL_SCANCODE_SEMICOLON: return Plain(0x27);
    case SDL_SCANCODE_APOSTROPHE: return Plain(0x28);
    case SDL_SCANCODE_GRAVE: return Plain(0x29);
    case SDL_SCANCODE_LSHIFT: return Plain(0x2A);
    case SDL_SCANCODE_BACKSLASH:
    // SDL has two positions for this key, one of them for ISO keyboards, and both report the same
    // code.
    case SDL_SCANCODE_NONUSHASH: return Plain(0x2B);
    case SDL_SCANCODE_COMMA: return Plain(0x33);
    case SDL_SCANCODE_PERIOD: return Plain(0x34);
    case SDL_SCANCODE_SLASH: return Plain(0x35);
    // The right Shift has a code of its own, so unlike the right Ctrl and Alt it needs no extended
    // flag to differ from the left one.
    case SDL_SCANCODE_RSHIFT: return Plain(0x36);
    case SDL_SCANCODE_KP_MULTIPLY: return Plain(0x37);
    case SDL_SCANCODE_LALT: return Plain(0x38);
    case SDL_SCANCODE_SPACE: return Plain(0x39);
    case SDL_SCANCODE_CAPSLOCK: return Plain(0x3A);
    case SDL_SCANCODE_SCROLLLOCK: return Plain(0x46);
    case SDL_SCANCODE_KP_MINUS: return Plain(0x4A);
    case SDL_SCANCODE_KP_PLUS: return Plain(0x4E);
    // Shares 0x53 with the Delete key of the navigation block, which is marked extended.
    case SDL_SCANCODE_KP_PERIOD: return Plain(0x53);
    case SDL_SCANCODE_NONUSBACKSLASH: return Plain(0x56);
    case SDL_SCANCODE_F11: return Plain(0x57);
    case SDL_SCANCODE_F12: return Plain(0x58);
    // Pause sends E1 1D 45; Windows reports 0x45 without the extended bit, and Num Lock's own
    // 0x45 with it.
    case SDL_SCANCODE_PAUSE: return Plain(0x45);
    case SDL_SCANCODE_NUMLOCKCLEAR: return Extended(0x45);
    // The same code as the main Enter key. The extended flag is the only difference between the
    // two in the lParam.
    case SDL_SCANCODE_KP_ENTER: return Extended(0x1C);
    case SDL_SCANCODE_RCTRL: return Extended(0x1D);
    // Likewise shares its code with the main / key, as Print Screen does with the keypad's *.
    case SDL_SCANCODE_KP_DIVIDE: return Extended(0x35);
    case SDL_SCANCODE_PRINTSCREEN: return Extended(0x37);
    case SDL_SCANCODE_RALT: return Extended(0x38);
    // The navigation keys reuse the keypad's codes: Home is 0x47 like keypad 7, and Insert is 0x52
    // like keypad 0. Without the extended flag a program could not tell them from the keypad.
    case SDL_SCANCODE_HOME: return Extended(0x47);
    case SDL_SCANCODE_UP: return Extended(0x48);
    case SDL_SCANCODE_PAGEUP: return Extended(0x49);
    case SDL_SCANCODE_LEFT: return Extended(0x4B);
    case SDL_SCANCODE_RIGHT: return Extended(0x4D);
    case SDL_SCANCODE_END: return Extended(0x4F);
    case SDL_SCANCODE_DOWN: return Extended(0x50);
    case SDL_SCANCODE_PAGEDOWN: return Extended(0x51);
    case SDL_SCANCODE_INSERT: return Extended(0x52);
    case SDL_SCANCODE_DELETE: return Extended(0x53);
    case SDL_SCANCODE_LGUI: return Extended(0x5B);
    case SDL_SCANCODE_RGUI: return Extended(0x5C);
    case SDL_SCANCODE_APPLICATION: return Extended(0x5D);
    // The default ScanCode, code 0 and not extended, stands for a key that has no entry here.
    default: return {};
    }
}

}  // namespace vellmora::win32
