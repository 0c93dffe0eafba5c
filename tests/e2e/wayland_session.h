// What an end-to-end test needs from a sway session: the demo's window as sway's tree shows it,
// keys through wtype's virtual keyboard and screenshots of the output through grim.
#pragma once

#include <sys/types.h>

#include <string>

#include "x_session.h"

namespace vellmora::e2e {

// The demo's window as sway sees it: the content's place on the output, the full-screen
// state and whether the window has a picture on screen yet.
struct WaylandWindow {
    bool found = false;
    bool visible = false;
    bool focused = false;
    bool fullScreen = false;
    Area content{0, 0, 0, 0};
};

// The window whose application id is appId; not found when there is none.
WaylandWindow FindWaylandWindow(const std::string& appId);
// sway's tree, for failure messages.
std::string SwayTree();

// A keyboard on the seat, as a desktop has: a headless seat has none, and without one no
// window gets the keyboard focus that SDL reports as activation. wtype's virtual keyboard,
// held while it sleeps; it presses Shift first, which makes it the seat's active keyboard, so
// that a client starting now is sent its keymap (SDL 2.26 crashes on a seat without one).
class SeatKeyboard {
public:
    SeatKeyboard();
    ~SeatKeyboard();
    SeatKeyboard(const SeatKeyboard&) = delete;
    SeatKeyboard& operator=(const SeatKeyboard&) = delete;

private:
    pid_t pid_ = -1;
};

// Types with wtype (its arguments, e.g. "-k h" or "-M alt -k Return -m alt"); false on failure.
bool WType(const std::string& arguments);
// Runs a sway command through swaymsg, e.g. "[app_id=x] kill"; false on failure.
bool SwayMsg(const std::string& command);

// The whole output, through grim.
Screenshot TakeWaylandScreenshot();

}  // namespace vellmora::e2e
