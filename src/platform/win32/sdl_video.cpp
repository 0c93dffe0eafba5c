#include "sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace vellmora::win32 {

SdlVideo::~SdlVideo() {
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlVideo::Ensure() {
    if (initialised_) {
        return true;
    }
    if (failed_) {
        return false;
    }
    // Ctrl+C must end the process as usual; a click that activates a window is also a click;
    // as in Win32, only a window that asks with SetCapture follows a drag out of itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "win32: cannot initialise SDL video: %s\n", SDL_GetError());
        failed_ = true;
        return false;
    }
    SDL_StartTextInput();
    initialised_ = true;
    return true;
}

bool SdlVideo::IsX11() const {
    const char* driver = initialised_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace vellmora::win32
