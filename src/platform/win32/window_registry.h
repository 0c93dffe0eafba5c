// The live windows, by handle and by SDL window id. Windows are shared so that one being
// destroyed from inside its own window procedure outlives that call.
#pragma once

#include <SDL2/SDL_stdinc.h>

#include <map>
#include <memory>

#include <windows.h>

#include "window.h"

namespace vellmora::win32 {

class WindowRegistry {
public:
    HWND NextHandle();
    void Add(std::shared_ptr<Window> window);
    std::shared_ptr<Window> Remove(HWND handle);
    std::shared_ptr<Window> Find(HWND handle) const;
    std::shared_ptr<Window> FindBySdlId(Uint32 id) const;
    bool AnyOfClass(ATOM atom) const;
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const auto& [handle, window] : windows_) {
            visit(*window);
        }
    }

private:
    std::map<HWND, std::shared_ptr<Window>> windows_;
    UINT_PTR lastHandle_ = 0x100;
};

}  // namespace vellmora::win32
