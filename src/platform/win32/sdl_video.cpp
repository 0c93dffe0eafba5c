#include "sdl_video.h"

#include <SDL2/SDL.h>
#include <driver_shader_cache.h>
#include <process_environment.h>

#include <cstring>

namespace vellmora::win32 {

SdlVideo::~SdlVideo() {
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlVideo::Ensure(const char* applicationId) {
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
    // SDL's Wayland back end reads the id from its environment variable; one the user set wins.
    if (applicationId != nullptr && *applicationId != '\0') {
        vellmora::SetEnvironmentDefault("SDL_VIDEO_WAYLAND_WMCLASS", applicationId);
    }
    // No display is an ordinary failure of window creation, which the caller reports; SDL's
    // invisible drivers count as no display unless they were asked for by name.
    // SDL's X11 video loads the GL driver, whose shader cache must be safe by then.
    vellmora::KeepDriverShaderCacheSafe();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failed_ = true;
        return false;
    }
    if (!ShowsWindows()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        failed_ = true;
        return false;
    }
    SDL_StartTextInput();
    initialised_ = true;
    return true;
}

bool SdlVideo::ShowsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return false;
    }
    const bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !invisible || (asked != nullptr && std::strcmp(asked, driver) == 0);
}

bool SdlVideo::IsX11() const {
    const char* driver = initialised_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace vellmora::win32
