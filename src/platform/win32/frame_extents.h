// The frame the window manager draws for each kind of window (borderless, fixed, resizable),
// learnt once per kind from the window manager itself, on a hidden window that the window
// being created then becomes.
#pragma once

#include <SDL2/SDL_stdinc.h>

#include <map>

#include "window.h"
#include "x_display.h"

namespace vellmora::win32 {

class SdlVideo;

class FrameExtentsCache {
public:
    FrameExtentsCache(SdlVideo& video, const XDisplay& display);

    // Extents for a window with these SDL flags (only BORDERLESS and RESIZABLE matter).
    FrameExtents For(Uint32 sdlFlags);
    // The hidden window that extents of these flags were just measured on, once; the caller
    // makes it its window. Null when there is none.
    SdlWindowPtr TakeMeasured(Uint32 sdlFlags);

private:
    FrameExtents Measure(Uint32 frameFlags);

    SdlVideo& video_;
    const XDisplay& display_;
    std::map<Uint32, FrameExtents> known_;
    SdlWindowPtr measured_;
    Uint32 measuredFlags_ = 0;
};

}  // namespace vellmora::win32
