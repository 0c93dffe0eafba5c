#include "egl_context.h"

#include <driver_shader_cache.h>

#include <cstring>

namespace vellmora::d3d9 {

namespace {

bool HasClientExtension(const char* name)
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p != nullptr; p = std::strstr(p + length, name)) {
        const bool startsWord = p == extensions || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

EGLContext CreateCoreContext(EGLDisplay display, EGLint major, EGLint minor)
{
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 major,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 minor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

EGLDisplay InitialiseSurfacelessDisplay()
{
    vellmora::KeepDriverShaderCacheSafe();
    if (!HasClientExtension("EGL_EXT_platform_base") || !HasClientExtension("EGL_MESA_platform_surfaceless")) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return EGL_NO_DISPLAY;
    }
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) {
        return EGL_NO_DISPLAY;
    }
    return display;
}

}  // namespace

EGLDisplay SurfacelessDisplay()
{
    static const EGLDisplay display = InitialiseSurfacelessDisplay();
    return display;
}

std::unique_ptr<EglContext> EglContext::Create(EGLDisplay display, UINT width, UINT height)
{
    if (display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return nullptr;
    }
    // Ask for 4.5 first so that clip control is core; 3.3 is the floor.
    EGLContext context = CreateCoreContext(display, 4, 5);
    if (context == EGL_NO_CONTEXT) {
        context = CreateCoreContext(display, 3, 3);
    }
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    return std::unique_ptr<EglContext>(new EglContext(display, context, width, height));
}

EglContext::~EglContext()
{
    if (eglGetCurrentContext() == context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
}

bool EglContext::MakeCurrent()
{
    // libglvnd's EGL calls each make a getpid system call, its check for a fork, before they
    // look at the thread's current context; the device calls this dozens of times a frame. A GL
    // call reaches the current context without one: a sync object is known only in its own
    // share group, so it says whether this context is current, whoever made another one current
    // since (with no context current the call does nothing and answers false). The entry point
    // comes from EGL because epoxy resolves its own on first use, which needs a current context.
    if (marker_ != nullptr && isSync_(marker_) == GL_TRUE) {
        return true;
    }
    if (eglGetCurrentContext() != context_ &&
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) != EGL_TRUE) {
        return false;
    }
    // The context shares with no other, and the sync goes with it when it is destroyed.
    if (marker_ == nullptr && isSync_ != nullptr) {
        marker_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    return true;
}

void EglContext::DrawableSize(UINT& width, UINT& height)
{
    width = width_;
    height = height_;
}

}  // namespace vellmora::d3d9
