// The OpenGL context a device renders with: an EGL surfaceless one for headless devices or
// an SDL one on the device window.
#pragma once

#include <d3d9types.h>

#include <functional>

struct SDL_Window;

namespace vellmora::d3d9 {

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on the calling thread; cheap when it already is.
    virtual bool MakeCurrent() = 0;
    // Size of what Present shows into; the headless size for surfaceless contexts.
    virtual void DrawableSize(UINT& width, UINT& height) = 0;
    // Shows the default framebuffer; nothing for surfaceless contexts.
    virtual void Swap() = 0;
    virtual void SetSwapInterval(int interval) = 0;
    // Whether Present shows into a window (false for surfaceless contexts).
    virtual bool HasWindow() const = 0;
    // The window presented into; null when there is none or it was destroyed.
    virtual SDL_Window* Window() = 0;
    // From now on calls repaint, on the thread that pumps the window's events, each time the
    // window system reports that the window's picture was lost (an exposure: X keeps no copy
    // of a covered window without a compositor). Null stops it; surfaceless contexts never call.
    virtual void OnExposed(std::function<void()> repaint) = 0;
};

}  // namespace vellmora::d3d9
