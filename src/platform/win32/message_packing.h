// Win32's packing of input into message parameters, kept free of SDL state so it can be tested
// on its own.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <string_view>
#include <vector>

#include <windows.h>

namespace vellmora::win32 {

// Client (or screen) coordinates as the two signed 16-bit halves of an lParam.
LPARAM PackPoint(int x, int y);

// The repeat count, transition and context bits of a key message's lParam.
struct KeyStroke {
    bool down = true;
    bool repeat = false;
    bool altHeld = false;
};
LPARAM PackKeyLParam(const KeyStroke& stroke);

// MK_* flags from SDL's button mask and keyboard modifiers.
WPARAM MouseKeyFlags(Uint32 sdlButtons, SDL_Keymod modifiers);

// Win32 virtual-key code of an SDL key, 0 for keys the program has no code for.
WPARAM VirtualKeyFromSdl(SDL_Keycode key);

// The character TranslateMessage makes of a key that types no text (ESC, Enter, Backspace,
// Tab), 0 for the others.
WPARAM ControlCharacterForKey(WPARAM virtualKey);

// ANSI characters of UTF-8 text: code points above 255 become '?'.
std::vector<WPARAM> AnsiCharacters(std::string_view utf8);

// A key down is a system key when Alt is held without Ctrl (Ctrl+Alt is AltGr).
bool IsSystemKey(SDL_Keymod modifiers);

}  // namespace vellmora::win32
