#include "frame_extents.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <utility>

#include "sdl_video.h"

namespace vellmora::win32 {
namespace {

constexpr Uint32 kFrameFlags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE;

}  // namespace

FrameExtentsCache::FrameExtentsCache(SdlVideo& video, const XDisplay& display) : video_(video), display_(display) {}

FrameExtents FrameExtentsCache::For(Uint32 sdlFlags) {
    const Uint32 frameFlags = sdlFlags & kFrameFlags;
    if (frameFlags & SDL_WINDOW_BORDERLESS) {
        return {};
    }
    const auto found = known_.find(frameFlags);
    if (found != known_.end()) {
        return found->second;
    }
    const FrameExtents measured = Measure(frameFlags);
    known_.emplace(frameFlags, measured);
    return measured;
}

FrameExtents FrameExtentsCache::Measure(Uint32 frameFlags) {
    // Without a window manager nobody draws a frame. Elsewhere than X11 we cannot ask before
    // mapping and assume none.
    if (!video_.IsX11() || !display_.HasWindowManager()) {
        return {};
    }
    // A hidden probe with the same hints as the real window: the window manager computes the
    // frame it would give it without ever showing it. It is kept for the window that asked
    // (or the next one created), which saves making a second.
    measured_ = AdoptSdlWindow(SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | frameFlags));
    measuredFlags_ = frameFlags;
    SdlWindowPtr probe = measured_;
    if (!probe) {
        return {};
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(probe.get(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    const auto extents = display_.RequestFrameExtents(info.info.x11.window);
    if (!extents) {
        std::fprintf(stderr, "win32: the window manager did not report its frame size\n");
        return {};
    }
    return *extents;
}

SdlWindowPtr FrameExtentsCache::TakeMeasured(Uint32 sdlFlags) {
    SdlWindowPtr taken = std::exchange(measured_, nullptr);
    return measuredFlags_ == (sdlFlags & kFrameFlags) ? taken : nullptr;
}

}  // namespace vellmora::win32
