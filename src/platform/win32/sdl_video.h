// SDL's video subsystem, initialised on first use and shut down with the system object.
#pragma once

namespace vellmora::win32 {

class SdlVideo {
public:
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo();

    // Initialises SDL video if it is not yet; false when no display can be opened. On Wayland
    // the application id (what X calls the window class) is fixed when video starts, so the
    // first window's class name, when that is what starts it, becomes the id of every window.
    bool Ensure(const char* applicationId = nullptr);
    bool Initialised() const { return initialised_; }
    // True when SDL runs on X11, where the window manager is asked for frame sizes directly.
    bool IsX11() const;

private:
    // False for SDL's invisible drivers, unless SDL_VIDEODRIVER named them.
    static bool ShowsWindows();

    bool initialised_ = false;
    bool failed_ = false;
};

}  // namespace vellmora::win32
