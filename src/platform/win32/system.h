// The one object behind the Win32 functions: registered classes, live windows, the message
// queue, the mouse capture, and the SDL and X connections they run on. It lives as long as the
// process and is used from the main thread only.
#pragma once

#include <memory>
#include <optional>

#include <windows.h>

#include "event_translator.h"
#include "frame_extents.h"
#include "message_queue.h"
#include "process_affinity.h"
#include "sdl_video.h"
#include "window_class_registry.h"
#include "window_registry.h"

namespace vellmora::win32 {

class System {
public:
    static System& Instance();

    System(const System&) = delete;
    System& operator=(const System&) = delete;

    SdlVideo& Video() { return video_; }
    FrameExtentsCache& Frames() { return frames_; }
    const XDisplay& X() const { return x_; }
    WindowClassRegistry& Classes() { return classes_; }
    WindowRegistry& Windows() { return windows_; }
    MessageQueue& Queue() { return queue_; }
    const ProcessAffinity& Affinity() const { return affinity_; }

    // Calls the window procedure at once, as Win32's SendMessage.
    LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND CreateTopLevel(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& outer);
    bool Destroy(HWND hWnd);
    bool Show(HWND hWnd, int command);
    bool Position(HWND hWnd, HWND insertAfter, const RECT& requested, UINT flags);

    // Moves every pending SDL event into the queue.
    void Pump();
    bool Peek(MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax, bool remove);
    void Wait();
    bool Translate(const MSG& msg);

    HWND SetCapture(HWND hWnd);
    void ReleaseCapture();
    HWND Capture() const { return capture_; }

private:
    System();
    ~System() = default;

    void Activate(Window& window);
    void SendSize(Window& window, WPARAM kind);

    SdlVideo video_;
    XDisplay x_;
    FrameExtentsCache frames_{video_, x_};
    WindowClassRegistry classes_;
    WindowRegistry windows_;
    MessageQueue queue_;
    EventTranslator translator_{windows_, queue_};
    ProcessAffinity affinity_;
    std::optional<QueuedMessage> lastRetrieved_;
    HWND capture_ = nullptr;
};

}  // namespace vellmora::win32
