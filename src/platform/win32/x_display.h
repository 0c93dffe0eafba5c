// A connection of our own to the X server, opened on first use, for what SDL does not expose:
// the window manager's frame extents of a window that is not mapped yet, and the desktop's
// font resolution.
#pragma once

#include <optional>

struct _XDisplay;

namespace vellmora::win32 {

struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay();

    // True when an EWMH window manager runs on the screen.
    bool HasWindowManager() const;
    // The frame the window manager would draw around this window, asked with
    // _NET_REQUEST_FRAME_EXTENTS; empty when it does not answer.
    std::optional<FrameExtents> RequestFrameExtents(unsigned long window) const;
    // The Xft.dpi resource of the desktop, 0 when it is not set.
    double XftDpi() const;

private:
    _XDisplay* Open() const;

    mutable _XDisplay* display_ = nullptr;
    mutable bool triedToOpen_ = false;
};

}  // namespace vellmora::win32
