#include "sdl_gl_context.h"

#include <utility>

namespace vellmora::d3d9 {

namespace {

// Core-profile contexts of this version. Framebuffer attributes stay as they are, so every
// window (the device window, the hidden ones) keeps one compatible visual; the device renders
// into its own framebuffer object anyway.
void SetSdlGlAttributes(int major, int minor)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
}

}  // namespace

std::unique_ptr<SdlGlContext> SdlGlContext::Create(SDL_Window* window)
{
    std::unique_ptr<SdlGlContext> context = CreateHidden();
    return context && context->AttachWindow(window) ? std::move(context) : nullptr;
}

std::unique_ptr<SdlGlContext> SdlGlContext::CreateHidden()
{
    OwnedWindow hidden(SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
    if (!hidden) {
        return nullptr;
    }
    // Ask for 4.5 first so that clip control is core; 3.3 is the floor.
    SetSdlGlAttributes(4, 5);
    SDL_GLContext context = SDL_GL_CreateContext(hidden.get());
    if (context == nullptr) {
        SetSdlGlAttributes(3, 3);
        context = SDL_GL_CreateContext(hidden.get());
    }
    if (context == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<SdlGlContext>(new SdlGlContext(std::move(hidden), context));
}

bool SdlGlContext::AttachWindow(SDL_Window* window)
{
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0 ||
        SDL_GL_MakeCurrent(window, context_) != 0) {
        return false;
    }
    window_ = window;
    windowId_ = SDL_GetWindowID(window);
    return true;
}

SdlGlContext::SdlGlContext(OwnedWindow fallback, SDL_GLContext context)
    : fallback_(std::move(fallback)), context_(context)
{
}

SdlGlContext::~SdlGlContext()
{
    OnExposed(nullptr);
    if (SDL_GL_GetCurrentContext() == context_) {
        SDL_GL_MakeCurrent(fallback_.get(), nullptr);
    }
    SDL_GL_DeleteContext(context_);
}

SDL_Window* SdlGlContext::Window()
{
    // A destroyed window's pointer must not be touched; its id no longer resolves to it.
    return SDL_GetWindowFromID(windowId_) == window_ ? window_ : nullptr;
}

void SdlGlContext::OnExposed(std::function<void()> repaint)
{
    if (repaint_) {
        SDL_DelEventWatch(&SdlGlContext::WatchExposures, this);
    }
    repaint_ = std::move(repaint);
    if (repaint_) {
        SDL_AddEventWatch(&SdlGlContext::WatchExposures, this);
    }
}

// An event watch runs as SDL takes the event in, inside whichever call pumps: the Win32
// layer's message wait while the program is idle.
int SDLCALL SdlGlContext::WatchExposures(void* self, SDL_Event* event)
{
    auto* context = static_cast<SdlGlContext*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED &&
        event->window.windowID == context->windowId_) {
        context->repaint_();
    }
    return 0;
}

SDL_Window* SdlGlContext::Drawable()
{
    SDL_Window* window = Window();
    return window != nullptr ? window : fallback_.get();
}

bool SdlGlContext::MakeCurrent()
{
    SDL_Window* drawable = Drawable();
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == drawable) {
        return true;
    }
    return SDL_GL_MakeCurrent(drawable, context_) == 0;
}

void SdlGlContext::Swap()
{
    if (SDL_Window* window = Window()) {
        SDL_GL_SwapWindow(window);
    }
}

void SdlGlContext::DrawableSize(UINT& width, UINT& height)
{
    int w = 0;
    int h = 0;
    if (SDL_Window* window = Window()) {
        SDL_GL_GetDrawableSize(window, &w, &h);
    }
    width = static_cast<UINT>(w > 0 ? w : 0);
    height = static_cast<UINT>(h > 0 ? h : 0);
}

void SdlGlContext::SetSwapInterval(int interval)
{
    // Adaptive or unsupported intervals fall back silently; presentation still works.
    SDL_GL_SetSwapInterval(interval);
}

}  // namespace vellmora::d3d9
