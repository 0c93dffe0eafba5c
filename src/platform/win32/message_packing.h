// Win32's packing of input into message parameters, kept free of SDL state so it can be tested
// on its own.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <string_view>
#include <vector>

#include <windows.h>

#include "scan_code.h"

namespace vellmora::win32 {

// Client (or screen) coordinates as the two signed 16-bit halves of an lParam.
LPARAM PackPoint(int x, int y);

// A key message's lParam: repeat count, scan code, extended, context and transition bits.
struct KeyStroke {
    bool down = true;
    bool repeat = false;
    bool altHeld = false;
    ScanCode scan;
};
LPARAM PackKeyLParam(const KeyStroke& stroke);

// MK_* flags from SDL's button mask and keyboard modifiers.
WPARAM MouseKeyFlags(Uint32 sdlButtons, SDL_Keymod modifiers);

// Win32 virtual-key code of an SDL key, 0 for keys the program has no code for. The keypad's
// digits and point are the navigation keys while Num Lock is off.
WPARAM VirtualKeyFromSdl(SDL_Keycode key, bool numLock);

// The character TranslateMessage makes of a key that types no text (ESC, Enter, Backspace,
// Tab), 0 for the others.
WPARAM ControlCharacterForKey(WPARAM virtualKey);

// ANSI characters of UTF-8 text: code points above 255 become '?'.
std::vector<WPARAM> AnsiCharacters(std::string_view utf8);

// A key down is a system key when Alt is held without Ctrl (Ctrl+Alt is AltGr).
bool IsSystemKey(SDL_Keymod modifiers);

}  // namespace vellmora::win32
