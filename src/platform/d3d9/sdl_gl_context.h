// An OpenGL 3.3+ core context on an SDL window made by the Win32 layer.
#pragma once

#include "gl_context.h"

#include <SDL.h>

#include <memory>

namespace vellmora::d3d9 {

class SdlGlContext final : public GlContext {
public:
    // Null when the window cannot carry an OpenGL 3.3 core context.
    static std::unique_ptr<SdlGlContext> Create(SDL_Window* window);
    ~SdlGlContext() override;

    bool MakeCurrent() override;
    void DrawableSize(UINT& width, UINT& height) override;
    void Swap() override { SDL_GL_SwapWindow(window_); }
    void SetSwapInterval(int interval) override;
    SDL_Window* Window() override { return window_; }

private:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

    SDL_Window* window_;
    SDL_GLContext context_;
};

// Sets the attributes of the contexts and default framebuffers the layer asks SDL for: core
// profile, no depth, stencil or multisampling on the window (the device renders into its own
// framebuffer object).
void SetSdlGlAttributes(int major, int minor);

}  // namespace vellmora::d3d9
