/*
 * Pure conversions from SDL's keys, buttons, modifiers and UTF-8 text to the numbers that window
 * messages carry. They keep no state, so call order does not matter. EventTranslator combines
 * their results into wParam and lParam; a 0 from the key lookups means there is no equivalent.
 */
#include "message_packing.h"

#include <SDL2/SDL_mouse.h>

namespace vellmora::win32 {

// Negative coordinates keep their low 16 bits: -5, 10 packs to 0x000AFFFB, which GET_X_LPARAM
// reads back as -5.
LPARAM PackPoint(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// A first press with Alt held gives 0x20000001, and a release without Alt gives 0xC0000001.
LPARAM PackKeyLParam(const KeyStroke& stroke) {
    DWORD bits = 1;  // repeat count
    if (stroke.altHeld) {
        bits |= 1u << 29;
    }
    // Bit 30 says the key was already down before this message, which is true of a repeat and of
    // every release.
    if (stroke.repeat || !stroke.down) {
        bits |= 1u << 30;
    }
    if (!stroke.down) {
        bits |= 1u << 31;
    }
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

WPARAM VirtualKeyFromSdl(SDL_Keycode key) {
    // SDL names letter keys by lower-case codes, Win32 by upper-case ones, whatever Shift does:
    // SDLK_c gives 0x43.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<WPARAM>(key);
    }
    // F1 to F12 are consecutive on both sides, so F5 is 0x70 + 4 = 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return 0x70 + static_cast<WPARAM>(key - SDLK_F1);
    }
    switch (key) {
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
    // Both symbols lead to one code, so layouts that name the key by either symbol behave alike.
    case SDLK_EQUALS:
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_MINUS: return VK_OEM_MINUS;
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

// Code points up to 0xFF pass through as one value and higher ones become a question mark. The
// bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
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
        // A sequence cut off at the end is dropped, which keeps the loop below inside the text;
        // characters decoded before it are still returned.
        if (i + length > utf8.size()) {
            break;
        }
        for (std::size_t k = 1; k < length; ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        characters.push_back(codePoint <= 0xFF ? codePoint : static_cast<WPARAM>('?'));
        i += length;
    }
    return characters;
}

// Ctrl together with Alt counts as an ordinary key, so such combinations do not produce WM_SYS
// messages.
bool IsSystemKey(SDL_Keymod modifiers) {
    return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_CTRL) == 0;
}

}  // namespace vellmora::win32
