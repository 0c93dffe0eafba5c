// Message boxes: a real dialog on the X screen, and the text on stderr.
// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <windows.h>

namespace {

// The top-level window whose title (_NET_WM_NAME, as the window manager shows it) is this,
// 0 when there is none. xdotool's name search cannot read SDL's UTF-8 WM_NAME, hence Xlib.
unsigned long WindowTitled(Display* display, ::Window from, const std::string& title) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(display, from, netWmName, 0, 256, False, utf8, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        match = title == std::string(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (match) {
        return from;
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned childCount = 0;
    unsigned long found = 0;
    if (XQueryTree(display, from, &root, &parent, &children, &childCount) != 0) {
        for (unsigned i = 0; i < childCount && found == 0; ++i) {
            found = WindowTitled(display, children[i], title);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

// Waits for the dialog titled so, as a user would see it, and presses its OK with Enter; the
// id of the window found, 0 when none appeared.
unsigned long CloseDialogTitled(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    unsigned long dialog = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dialog == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dialog = WindowTitled(display, DefaultRootWindow(display), title);
    }
    XCloseDisplay(display);
    if (dialog != 0) {
        std::system(("xdotool windowactivate --sync " + std::to_string(dialog) + " key Return").c_str());
    }
    return dialog;
}

TEST(MessageBox, AppearsTitledAsAskedAndReturnsWhenClosed) {
    unsigned long dialog = 0;
    std::thread user([&] { dialog = CloseDialogTitled("Vellmora Box Test"); });
    testing::internal::CaptureStderr();
    const int result = MessageBoxA(nullptr, "Direct3D initialization failed!", "Vellmora Box Test",
                                   MB_OK | MB_ICONERROR);
    const std::string printed = testing::internal::GetCapturedStderr();
    user.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(dialog, 0u) << "no dialog with that title appeared";
    EXPECT_NE(printed.find("Vellmora Box Test: Direct3D initialization failed!"), std::string::npos) << printed;
}

TEST(MessageBox, WithoutADisplayItPrintsAndStillReturns) {
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":9999", 1);
    testing::internal::CaptureStderr();
    const int result = MessageBoxA(nullptr, "Application initialization failed!\n\nShader model 2.0 or higher is "
                                   "required.", "Error", MB_OK | MB_ICONERROR);
    const std::string printed = testing::internal::GetCapturedStderr();
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(printed.find("Error: Application initialization failed!\n\nShader model 2.0"), std::string::npos)
        << printed;
}

}  // namespace
