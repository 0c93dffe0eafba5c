/*
 * Translates SDL's view of the keyboard, mouse and typed text into the numbers that Win32 messages
 * carry. A key yields a virtual-key code for the wParam and, from its scan code and state, a
 * packed lParam. Typed UTF-8 becomes one character value per code point, while a few keys that
 * type no text get their control character from their virtual key. The functions keep no state and
 * depend on their arguments alone, so they can be called in any order.
 */
#include "message_packing.h"

#include <SDL2/SDL_mouse.h>

namespace vellmora::win32 {

LPARAM PackPoint(int x, int y) {
    // Going through short and WORD keeps the low 16 bits in two's complement, which GET_X_LPARAM
    // and GET_Y_LPARAM undo: (-1, 2) packs to 0x0002FFFF. Coordinates outside -32768 to 32767 do
    // not survive.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Releasing the left arrow (scan code 0x4B, extended) without Alt gives 0x00000001 | 0x004B0000 |
// 0x01000000 | 0x40000000 | 0x80000000 = 0xC14B0001.
LPARAM PackKeyLParam(const KeyStroke& stroke) {
    DWORD bits = 1;  // repeat count
    bits |= static_cast<DWORD>(stroke.scan.code) << 16;
    if (stroke.scan.extended) {
        bits |= 1u << 24;
    }
    if (stroke.altHeld) {
        bits |= 1u << 29;
    }
    // Bit 30 says that the key was already down before this message, which holds for an
    // auto-repeated press and for a release.
    if (stroke.repeat || !stroke.down) {
        bits |= 1u << 30;
    }
    if (!stroke.down) {
        bits |= 1u << 31;
    }
    // The bits are unsigned, so on a 64-bit system a release, with bit 31 set, stays a positive
    // lParam.
    return static_cast<LPARAM>(bits);
}

WPARAM MouseKeyFlags(Uint32 sdlButtons, SDL_Keymod modifiers) {
    WPARAM flags = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) {
        flags |= MK_LBUTTON;
    }
    if (sdlButtons & SDL_BUTTON_RMASK) {
        flags |= MK_RBUTTON;
    }
    if (sdlButtons & SDL_BUTTON_MMASK) {
        flags |= MK_MBUTTON;
    }
    if (modifiers & KMOD_SHIFT) {
        flags |= MK_SHIFT;
    }
    if (modifiers & KMOD_CTRL) {
        flags |= MK_CONTROL;
    }
    return flags;
}

namespace {

// The keypad's digit and point keys without Num Lock: 0 to 9, then the point.
constexpr WPARAM kKeypadNavigation[] = {VK_INSERT, VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT, VK_CLEAR,
                                        VK_RIGHT,  VK_HOME, VK_UP,   VK_PRIOR, VK_DELETE};

// SDL_Keycode's keypad digits run 1 to 9, then 0.
int KeypadDigit(SDL_Keycode key) {
    // Keypad 7 gives 1 + 6 = 7. Other keys give -1 because 0 is itself a digit.
    return key == SDLK_KP_0 ? 0 : key >= SDLK_KP_1 && key <= SDLK_KP_9 ? 1 + static_cast<int>(key - SDLK_KP_1) : -1;
}

}  // namespace

WPARAM VirtualKeyFromSdl(SDL_Keycode key, bool numLock) {
    if (key >= SDLK_a && key <= SDLK_z) {
        // SDL names letter keys by their lower-case character, whereas virtual keys are the
        // upper-case ones: 'c' becomes 'A' + 2 = 'C'.
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<WPARAM>(key);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    }
    const int digit = KeypadDigit(key);
    if (digit >= 0) {
        // The digit is also the index into the navigation table: keypad 7 is 0x67 with Num Lock
        // and VK_HOME without.
        return numLock ? VK_NUMPAD0 + static_cast<WPARAM>(digit) : kKeypadNavigation[digit];
    }
    switch (key) {
    case SDLK_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    // Layouts differ in whether this key's unshifted character is = or +, and both lead to the
    // same virtual key.
    case SDLK_EQUALS:
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_MINUS: return VK_OEM_MINUS;
    // The remaining punctuation uses Win32's codes as numbers, since windows.h here has no names
    // for them.
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_COMMA: return 0xBC;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

WPARAM ControlCharacterForKey(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_ESCAPE: return 27;
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    default: return 0;
    }
}

// The lead byte tells how many bytes a character takes, and its remaining bits start the code
// point. Empty text gives an empty list.
std::vector<WPARAM> AnsiCharacters(std::string_view utf8) {
    std::vector<WPARAM> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        unsigned codePoint = lead;
        if (lead >= 0xF0) {
            length = 4;
            codePoint = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            codePoint = lead & 0x1Fu;
        }
        // A sequence cut off at the end of the text stops the decoding, which keeps the next loop
        // from reading past the view. The characters before it are still returned.
        if (i + length > utf8.size()) {
            break;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // Each following byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9,
            // the letter é.
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        // One entry per code point and not per byte: the euro sign, three bytes for U+20AC,
        // becomes a single '?'.
        characters.push_back(codePoint <= 0xFF ? codePoint : static_cast<WPARAM>('?'));
        i += length;
    }
    return characters;
}

bool IsSystemKey(SDL_Keymod modifiers) {
    // KMOD_ALT and KMOD_CTRL each cover the left and the right key, so either side counts.
    return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_CTRL) == 0;
}

}  // namespace vellmora::win32
