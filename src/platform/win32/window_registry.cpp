/*
 * Keeps one map from handle to window, which lookups by handle, SDL id and class atom all read.
 * NextHandle only issues a number; a window enters the map when Add files it under the handle it
 * reports, and leaves through Remove.
 */
#include "window_registry.h"

#include <SDL2/SDL_video.h>

#include <algorithm>

namespace vellmora::win32 {

HWND WindowRegistry::NextHandle() {
    // Counts up from 0x100, so the first handle is 0x110, the next 0x120; Remove gives none back.
    lastHandle_ += 0x10;
    return reinterpret_cast<HWND>(lastHandle_);
}

void WindowRegistry::Add(std::shared_ptr<Window> window) {
    const HWND handle = window->Handle();
    windows_.emplace(handle, std::move(window));
}

std::shared_ptr<Window> WindowRegistry::Remove(HWND handle) {
    const auto found = windows_.find(handle);
    if (found == windows_.end()) {
        return nullptr;
    }
    // Moved out before the erase, so the map's reference passes to the caller.
    auto window = std::move(found->second);
    windows_.erase(found);
    return window;
}

std::shared_ptr<Window> WindowRegistry::Find(HWND handle) const {
    const auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : found->second;
}

std::shared_ptr<Window> WindowRegistry::FindBySdlId(Uint32 id) const {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const auto& entry) { return SDL_GetWindowID(entry.second->Sdl()) == id; });
    return found == windows_.end() ? nullptr : found->second;
}

bool WindowRegistry::AnyOfClass(ATOM atom) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const auto& entry) { return entry.second->ClassAtom() == atom; });
}

}  // namespace vellmora::win32
