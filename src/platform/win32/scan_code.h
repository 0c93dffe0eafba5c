// The scan codes Windows puts in bits 16 to 24 of a key message's lParam.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <windows.h>

namespace vellmora::win32 {

// A key's scan code in the PC keyboard's set 1, and whether Windows calls it extended: the keys
// the keyboard sends after an 0xE0 prefix (the navigation block, the arrows, right Ctrl and Alt,
// keypad Enter and /, Print Screen, the Windows and menu keys), and Num Lock. Code 0 for a key
// the PC keyboard does not have.
struct ScanCode {
    BYTE code = 0;
    bool extended = false;
};
ScanCode ScanCodeFromSdl(SDL_Scancode key);

}  // namespace vellmora::win32
