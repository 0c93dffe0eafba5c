// Message boxes: an SDL dialog, and the text on stderr for whoever reads the log.
#include <SDL2/SDL.h>

#include <cstdio>

#include <sdl_window_access.h>
#include <windows.h>

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char* shownCaption = caption != nullptr ? caption : "Error";
    const char* shownText = text != nullptr ? text : "";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    switch (type & 0xF0u) {
    case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
    }
    // Blocks until the user closes the dialog; without a display it fails at once.
    if (SDL_ShowSimpleMessageBox(flags, shownCaption, shownText, vellmora::win32::SdlWindowFromHandle(owner)) != 0) {
        std::fprintf(stderr, "win32: MessageBoxA: no dialog could be shown: %s\n", SDL_GetError());
    }
    return IDOK;
}
