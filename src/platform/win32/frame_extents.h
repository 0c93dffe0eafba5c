// The frame the window manager draws for each kind of window (borderless, fixed, resizable),
// learnt once per kind from the window manager itself.
#pragma once

#include <SDL2/SDL_stdinc.h>

#include <map>
#include <memory>

#include "x_display.h"

namespace vellmora::win32 {

class SdlVideo;

class FrameExtentsCache {
public:
    explicit FrameExtentsCache(SdlVideo& video);
    FrameExtentsCache(const FrameExtentsCache&) = delete;
    FrameExtentsCache& operator=(const FrameExtentsCache&) = delete;
    ~FrameExtentsCache();

    // Extents for a window with these SDL flags (only BORDERLESS and RESIZABLE matter).
    FrameExtents For(Uint32 sdlFlags);
    // The X connection, opened on first need.
    XDisplay& Display();

private:
    FrameExtents Measure(Uint32 frameFlags);

    SdlVideo& video_;
    std::unique_ptr<XDisplay> display_;
    std::map<Uint32, FrameExtents> known_;
};

}  // namespace vellmora::win32
