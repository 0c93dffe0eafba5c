/*
 * Queries and drives a sway session by running command-line tools through a shell and parsing what
 * they print. Screenshots share the PPM parser of the X session code. The seat's keyboard is a
 * child process that lives as long as its object, so the object has to exist before the client
 * that needs a keyboard starts, and stay until that client is done.
 */
#include "wayland_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace vellmora::e2e {

WaylandWindow FindWaylandWindow(const std::string& appId) {
    // window_rect is the content inside the container's rect, which includes sway's border.
    const std::string line = CommandOutput(
        "swaymsg -r -t get_tree 2>/dev/null | jq -r '[.. | objects | select(.app_id? == \"" + appId +
        "\")][0] // empty | \"\\(.visible) \\(.focused) \\(.fullscreen_mode) \\(.rect.x + .window_rect.x) "
        "\\(.rect.y + .window_rect.y) \\(.window_rect.width) \\(.window_rect.height)\"'");
    std::istringstream in(line);
    std::string visible, focused;
    int fullScreenMode = 0, x = 0, y = 0, width = 0, height = 0;
    WaylandWindow window;
    // Without a match jq prints nothing, the first read fails and the default window, not found,
    // goes back.
    if (!(in >> visible >> focused >> fullScreenMode >> x >> y >> width >> height)) {
        return window;
    }
    window.found = true;
    window.visible = visible == "true";
    window.focused = focused == "true";
    window.fullScreen = fullScreenMode != 0;
    // Right and bottom are exclusive: content at 2, 24 of 640 by 480 becomes {2, 24, 642, 504}.
    window.content = {x, y, x + width, y + height};
    return window;
}

std::string SwayTree() {
    return CommandOutput(
        "swaymsg -r -t get_tree 2>/dev/null | jq -c '.. | objects | select(.type? == \"con\" or .type? == "
        "\"floating_con\") | {app_id, name, visible, focused, fullscreen_mode, rect, window_rect}'");
}

SeatKeyboard::SeatKeyboard() {
    char program[] = "wtype";
    char press[] = "-k";
    char shift[] = "Shift_L";
    char sleep[] = "-s";
    char forever[] = "2000000000";
    char* argv[] = {program, press, shift, sleep, forever, nullptr};
    if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) {
        pid_ = -1;
        return;
    }
    // Once it sleeps, its keyboard is on the seat and has pressed Shift.
    const std::string wchan = "/proc/" + std::to_string(pid_) + "/wchan";
    // On a timeout the constructor still returns, and the destructor ends the child.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kEventSeconds);
    while (CommandOutput("cat " + wchan + " 2>/dev/null").find("nanosleep") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        Pause(20);
    }
}

SeatKeyboard::~SeatKeyboard() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaps the child, which would otherwise stay a zombie until the test ends.
        waitpid(pid_, nullptr, 0);
    }
}

bool WType(const std::string& arguments) { return std::system(("wtype " + arguments).c_str()) == 0; }

bool SwayMsg(const std::string& command) {
    // Single quotes keep the shell off brackets and double quotes, so the command itself must hold
    // no single quote.
    return std::system(("swaymsg -q '" + command + "'").c_str()) == 0;
}

Screenshot TakeWaylandScreenshot() { return ScreenshotFromPpm(CommandOutput("grim -t ppm - 2>/dev/null")); }

}  // namespace vellmora::e2e
