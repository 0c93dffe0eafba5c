// Headless OpenGL through EGL's Mesa surfaceless platform: no window, no default framebuffer.
#pragma once

#include "gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <memory>

namespace vellmora::d3d9 {

// The process's surfaceless EGL display; EGL_NO_DISPLAY when unavailable. EGL hands out one
// display per platform and eglTerminate would end it for every user (and unload the driver), so
// it is initialised once and stays for the life of the process.
EGLDisplay SurfacelessDisplay();

class EglContext final : public GlContext {
public:
    // Null when no OpenGL 3.3 core context can be made.
    static std::unique_ptr<EglContext> Create(EGLDisplay display, UINT width, UINT height);
    ~EglContext() override;

    bool MakeCurrent() override;
    void DrawableSize(UINT& width, UINT& height) override;
    void Swap() override {}
    void SetSwapInterval(int) override {}
    bool HasWindow() const override { return false; }
    SDL_Window* Window() override { return nullptr; }
    void OnExposed(std::function<void()>) override {}

private:
    EglContext(EGLDisplay display, EGLContext context, UINT width, UINT height)
        : display_(display), context_(context), width_(width), height_(height)
    {
    }

    EGLDisplay display_;
    EGLContext context_;
    UINT width_;
    UINT height_;
    const PFNGLISSYNCPROC isSync_ = reinterpret_cast<PFNGLISSYNCPROC>(eglGetProcAddress("glIsSync"));
    GLsync marker_ = nullptr;  // made in this context, so found only while it is current
};

}  // namespace vellmora::d3d9
