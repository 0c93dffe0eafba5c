// An OpenGL 3.3+ core context on an SDL window made by the Win32 layer. The program may destroy
// that window before it releases the device, so the context also owns a hidden window of the
// same kind to stay current on while it frees its objects.
#pragma once

#include "gl_context.h"

#include <SDL.h>

#include <functional>
#include <memory>

namespace vellmora::d3d9 {

class SdlGlContext final : public GlContext {
public:
    // Null when the window cannot carry an OpenGL 3.3 core context.
    static std::unique_ptr<SdlGlContext> Create(SDL_Window* window);
    ~SdlGlContext() override;

    bool MakeCurrent() override;
    void DrawableSize(UINT& width, UINT& height) override;
    void Swap() override;
    void SetSwapInterval(int interval) override;
    bool HasWindow() const override { return true; }
    SDL_Window* Window() override;
    void OnExposed(std::function<void()> repaint) override;

private:
    struct WindowDestroyer {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    };
    using OwnedWindow = std::unique_ptr<SDL_Window, WindowDestroyer>;

    SdlGlContext(SDL_Window* window, OwnedWindow fallback, SDL_GLContext context);
    // The device window while it lives, else the hidden one.
    SDL_Window* Drawable();
    static int SDLCALL WatchExposures(void* self, SDL_Event* event);

    SDL_Window* window_;
    Uint32 windowId_;
    OwnedWindow fallback_;
    SDL_GLContext context_;
    std::function<void()> repaint_;
};

}  // namespace vellmora::d3d9
