// Alt+Enter watched as closely as X allows: the screen is grabbed over and over while the demo
// switches to full screen and back. Whatever the new mode shows first is black or the scene,
// never white, and after leaving nothing of the full-screen picture stays around the window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "x_session.h"

namespace vellmora::e2e {
namespace {

constexpr int SCREEN_W = 1920, SCREEN_H = 1080;

// One grab of the whole screen: where the client window was and what the screen showed.
struct Grab {
    double milliseconds = 0;
    Area client{0, 0, 0, 0};
    double white = 0;       // share of pure white pixels on the screen
    double litInside = 0;   // share of pixels neither black nor white inside the client area
    double litOutside = 0;  // the same outside the given frame rectangle
};

class ScreenWatch {
public:
    ScreenWatch() : display_(XOpenDisplay(nullptr)) {}
    ~ScreenWatch() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    bool Open() const { return display_ != nullptr; }

    // The geometry first, then the picture, on one connection: the picture is at least as new.
    Grab Take(unsigned long window, const Area& frame, std::chrono::steady_clock::time_point since) {
        Grab grab;
        ::Window root = 0, child = 0;
        int x = 0, y = 0, rootX = 0, rootY = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates(display_, window, root, 0, 0, &rootX, &rootY, &child);
        grab.client = {rootX, rootY, rootX + static_cast<int>(width), rootY + static_cast<int>(height)};
        XImage* image = XGetImage(display_, root, 0, 0, SCREEN_W, SCREEN_H, AllPlanes, ZPixmap);
        grab.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
        if (image == nullptr) return grab;
        long white = 0, inside = 0, litInside = 0, outside = 0, litOutside = 0;
        // Xvfb at depth 24 keeps 32 bits a pixel; XGetPixel for anything else.
        const bool direct = image->bits_per_pixel == 32;
        for (int py = 0; py < SCREEN_H; ++py) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + py * image->bytes_per_line);
            for (int px = 0; px < SCREEN_W; ++px) {
                const unsigned long pixel = (direct ? row[px] : XGetPixel(image, px, py)) & 0xFFFFFFul;
                const bool isWhite = pixel == 0xFFFFFFul;
                white += isWhite ? 1 : 0;
                // Neither near black (the scene's darkest corners are not, the cleared window is)
                // nor pure white.
                const bool lit = !isWhite && ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) > 24;
                if (px >= grab.client.left && px < grab.client.right && py >= grab.client.top &&
                    py < grab.client.bottom) {
                    ++inside;
                    litInside += lit ? 1 : 0;
                }
                if (px < frame.left || px >= frame.right || py < frame.top || py >= frame.bottom) {
                    ++outside;
                    litOutside += lit ? 1 : 0;
                }
            }
        }
        XDestroyImage(image);
        const double all = static_cast<double>(SCREEN_W) * SCREEN_H;
        grab.white = white / all;
        grab.litInside = inside > 0 ? static_cast<double>(litInside) / inside : 0;
        grab.litOutside = outside > 0 ? static_cast<double>(litOutside) / outside : 0;
        return grab;
    }

private:
    Display* display_;
};

bool Same(const Area& a, const Area& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Presses Alt+Enter and grabs until the client window has the wanted place and shows the
// scene, and a few times more. Every grab is checked: nothing white, and between the old
// place and the new one (while the frame changes) a black window.
std::vector<Grab> Switch(ScreenWatch& watch, unsigned long window, const Area& from, const Area& wanted,
                         const Area& frame) {
    std::vector<Grab> grabs;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(XDo("key --window " + std::to_string(window) + " alt+Return"));
    int afterScene = 0;
    while (afterScene < 5 && std::chrono::steady_clock::now() - start < std::chrono::seconds(kEventSeconds)) {
        grabs.push_back(watch.Take(window, frame, start));
        const Grab& g = grabs.back();
        if (afterScene > 0 || (Same(g.client, wanted) && g.litInside > 0.3)) ++afterScene;
    }
    EXPECT_EQ(afterScene, 5) << "the scene never showed at the new place";
    for (const Grab& g : grabs) {
        EXPECT_LT(g.white, 0.01) << "white at " << g.milliseconds << " ms";
        if (!Same(g.client, from) && !Same(g.client, wanted)) {
            EXPECT_LT(g.litInside, 0.01) << "an old picture moved with the window at " << g.milliseconds << " ms";
        }
    }
    return grabs;
}

// Grabs until the scene is drawn in the client window at its place: the start of a switch.
bool SceneShows(ScreenWatch& watch, unsigned long window, const Area& place, const Area& frame) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(kEventSeconds)) {
        const Grab g = watch.Take(window, frame, start);
        if (Same(g.client, place) && g.litInside > 0.3) return true;
        Pause(50);
    }
    return false;
}

void Report(const char* what, const std::vector<Grab>& grabs) {
    double whitest = 0;
    for (const Grab& g : grabs) whitest = std::max(whitest, g.white);
    std::printf("%s: %zu grabs over %.0f ms, at most %.2f %% of the screen pure white\n", what, grabs.size(),
                grabs.empty() ? 0.0 : grabs.back().milliseconds, whitest * 100);
    for (const Grab& g : grabs) {
        std::printf("  %7.1f ms  client %d,%d-%d,%d  white %5.2f %%  lit inside %5.1f %%  lit outside %5.2f %%\n",
                    g.milliseconds, g.client.left, g.client.top, g.client.right, g.client.bottom, g.white * 100,
                    g.litInside * 100, g.litOutside * 100);
    }
}

TEST(FullScreenSwitch, TheNewModeShowsBlackOrTheSceneFirst) {
    ScreenWatch watch;
    ASSERT_TRUE(watch.Open());
    Demo demo(SourceDir());
    const unsigned long window = WaitForWindow("Vellmora Demo");
    ASSERT_NE(window, 0u) << demo.Describe();
    const Geometry placed = WaitForGeometry(window, 480, 270, 960, 540);
    const Area windowed{placed.x, placed.y, placed.x + placed.width, placed.y + placed.height};
    const Geometry frame = FrameGeometry(window);
    const Area windowFrame{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
    ASSERT_TRUE(XDo("windowactivate --sync " + std::to_string(window)));
    ASSERT_TRUE(SceneShows(watch, window, windowed, windowFrame)) << "the scene never showed in the window";

    const Area screen{0, 0, SCREEN_W, SCREEN_H};
    const std::vector<Grab> entering = Switch(watch, window, windowed, screen, screen);
    Report("entering full screen", entering);

    ASSERT_EQ(WaitForGeometry(window, 0, 0, SCREEN_W, SCREEN_H).width, SCREEN_W) << "full screen did not stay";
    const std::vector<Grab> leaving = Switch(watch, window, screen, windowed, windowFrame);
    Report("leaving full screen", leaving);
    for (const Grab& g : leaving) {
        // Back at its place, the window has nothing of the full-screen picture around it.
        if (Same(g.client, windowed)) {
            EXPECT_LT(g.litOutside, 0.01) << "the full-screen picture is left around the window at " << g.milliseconds
                                          << " ms";
        }
    }
}

}  // namespace
}  // namespace vellmora::e2e
