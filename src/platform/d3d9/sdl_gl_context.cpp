#include "sdl_gl_context.h"

namespace vellmora::d3d9 {

void SetSdlGlAttributes(int major, int minor)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

std::unique_ptr<SdlGlContext> SdlGlContext::Create(SDL_Window* window)
{
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
        return nullptr;
    }
    // Ask for 4.5 first so that clip control is core; 3.3 is the floor.
    SetSdlGlAttributes(4, 5);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        SetSdlGlAttributes(3, 3);
        context = SDL_GL_CreateContext(window);
    }
    if (context == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<SdlGlContext>(new SdlGlContext(window, context));
}

SdlGlContext::~SdlGlContext()
{
    if (SDL_GL_GetCurrentContext() == context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(context_);
}

bool SdlGlContext::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window_) {
        return true;
    }
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void SdlGlContext::DrawableSize(UINT& width, UINT& height)
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width = static_cast<UINT>(w > 0 ? w : 0);
    height = static_cast<UINT>(h > 0 ? h : 0);
}

void SdlGlContext::SetSwapInterval(int interval)
{
    // Adaptive or unsupported intervals fall back silently; presentation still works.
    SDL_GL_SetSwapInterval(interval);
}

}  // namespace vellmora::d3d9
