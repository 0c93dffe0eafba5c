/*
 * Queries the X server over a private connection about the window manager, a window's frame and
 * the desktop's font resolution. Each query goes through Open first and gives a neutral answer
 * (false, empty or 0) when there is no connection. The answers are read from window properties,
 * whose buffers Xlib allocates and these methods free. RequestFrameExtents can hold its caller for
 * about two seconds, as it polls for the reply.
 */
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vellmora::win32 {
namespace {

constexpr auto kFrameExtentsPatience = std::chrono::seconds(2);

}  // namespace

_XDisplay* XDisplay::Open() const {
    // The flag, not the pointer, records the attempt: after a failed connection later queries
    // return at once instead of trying again.
    if (!triedToOpen_) {
        triedToOpen_ = true;
        display_ = XOpenDisplay(nullptr);
    }
    return display_;
}

XDisplay::~XDisplay() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

bool XDisplay::HasWindowManager() const {
    if (Open() == nullptr) {
        return false;
    }
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Success alone proves nothing, since a property that is absent also reads successfully, with
    // a count of 0.
    const bool present = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                            XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
                         count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return present;
}

std::optional<FrameExtents> XDisplay::RequestFrameExtents(unsigned long window) const {
    if (Open() == nullptr) {
        return std::nullopt;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens; the window in question travels inside the message.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    const Atom extentsAtom = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    const auto deadline = std::chrono::steady_clock::now() + kFrameExtentsPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        XSync(display_, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display_, window, extentsAtom, 0, 4, False, XA_CARDINAL, &type,
                                              &format, &count, &remaining, &data);
        if (status == Success && count == 4 && format == 32) {
            // Xlib delivers 32-bit items as an array of long, whatever the size of long, so an int
            // pointer would misread them on 64-bit systems. The property's order is left, right,
            // top, bottom: 4, 4, 30, 4 becomes left 4, top 30, right 4, bottom 4.
            const auto* values = reinterpret_cast<const long*>(data);
            FrameExtents extents{static_cast<int>(values[0]), static_cast<int>(values[2]),
                                 static_cast<int>(values[1]), static_cast<int>(values[3])};
            XFree(data);
            return extents;
        }
        if (data != nullptr) {
            XFree(data);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

double XDisplay::XftDpi() const {
    if (Open() == nullptr) {
        return 0.0;
    }
    // Read the resource property afresh: the desktop may change its scale while we run.
    const Atom resourceManager = XInternAtom(display_, "RESOURCE_MANAGER", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    double dpi = 0.0;
    // The length is counted in 32-bit units, so up to 256 KiB of resources are read.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), resourceManager, 0, 1 << 16, False, XA_STRING,
                           &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(reinterpret_cast<const char*>(data));
        char* valueType = nullptr;
        XrmValue value{};
        if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &valueType, &value) == True &&
            value.addr != nullptr) {
            // Parsed before the database is destroyed, since value.addr points into it. Text that
            // is not a number gives 0, the same as a missing resource.
            dpi = std::strtod(value.addr, nullptr);
        }
        if (database != nullptr) {
            XrmDestroyDatabase(database);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return dpi;
}

}  // namespace vellmora::win32
