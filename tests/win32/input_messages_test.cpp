// Real X input (xdotool) arriving as Win32 messages with Win32's parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <windows.h>

#include "x_test_support.h"

namespace vellmora::win32 {
namespace test {
namespace {

// Sends real mouse and keyboard input to a window through xdotool and checks the Win32 messages it
// turns into. A test begins with a shown window and an emptied message log, runs a Shell command,
// pumps until the expected message is in the log, then compares its parameters. The log is not
// tied to one window or one step, so a test that repeats an action clears it first; otherwise an
// older message would satisfy the next wait.
constexpr RECT kClient{480, 270, 1440, 810};
constexpr LPARAM kAltHeld = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = LPARAM{1} << 31;

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<TestWindow>(kAppStyle, kAppExStyle);
        window_->PlaceClient(kClient);
        ShowWindow(hWnd(), SW_SHOWNORMAL);
        // xdotool moves the pointer in screen coordinates, so the client area has to be in place
        // before a test relies on the conversion: screen (580, 320) is client (100, 50).
        WaitForXClient(window_->XWindow(), kClient);
        PumpQuiet();
        // Creating and showing the window can log activation and size messages, which a test could
        // mistake for its own.
        ClearLog();
    }
    void TearDown() override { window_.reset(); }

    HWND hWnd() const { return window_->Handle(); }

    // Waits for a message of this kind that satisfies the check; the one found.
    Received WaitFor(UINT message, const std::function<bool(const Received&)>& check = {}) {
        // Stays zeroed if nothing arrives in time. The failed expectation below does not stop the
        // test, so the caller goes on to compare these zeros.
        Received found{};
        const bool arrived = PumpUntil([&] {
            for (const Received& received : Messages(message)) {
                // The oldest match wins. An empty check converts to false, and then the first
                // message of the kind will do.
                if (!check || check(received)) {
                    found = received;
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(arrived) << "message 0x" << std::hex << message << " did not arrive";
        return found;
    }

    Received WaitForMoveTo(int x, int y) {
        return WaitFor(WM_MOUSEMOVE, [&](const Received& r) {
            return GET_X_LPARAM(r.lParam) == x && GET_Y_LPARAM(r.lParam) == y;
        });
    }

    std::unique_ptr<TestWindow> window_;
};

// xButton is X's number: 1 left, 2 middle, 3 right. An empty modifier holds no key, and flags is
// the wParam expected while button and modifier are down.
struct ButtonCase {
    int xButton;
    const char* modifier;
    UINT down;
    UINT up;
    WPARAM flags;
};

class MouseButtons : public Input, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MouseButtons, PressDragOutsideWithCaptureAndRelease) {
    const ButtonCase c = GetParam();
    Shell("xdotool mousemove 580 320");
    EXPECT_EQ(WaitForMoveTo(100, 50).wParam, 0u);

    const std::string hold = c.modifier[0] != '\0' ? std::string("keydown ") + c.modifier + " " : "";
    // The modifier is released after the button, so the up message may still carry MK_SHIFT or
    // MK_CONTROL. That is why its check below looks at the button flags alone.
    const std::string release = c.modifier[0] != '\0' ? std::string(" keyup ") + c.modifier : "";
    Shell("xdotool " + hold + "mousedown " + std::to_string(c.xButton));
    const Received down = WaitFor(c.down);
    EXPECT_EQ(down.wParam, c.flags) << "the pressed button is among the flags";
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 100);
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 50);

    // SetCapture returns the window that had the capture before; null shows that the press alone
    // did not take it.
    EXPECT_EQ(SetCapture(hWnd()), nullptr);
    EXPECT_EQ(GetCapture(), hWnd());
    Shell("xdotool mousemove 300 200");
    const Received outside = WaitForMoveTo(300 - 480, 200 - 270);
    EXPECT_EQ(outside.wParam, c.flags) << "the drag goes on outside the window";

    Shell("xdotool mouseup " + std::to_string(c.xButton) + release);
    const Received up = WaitFor(c.up);
    EXPECT_EQ(up.wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON), 0u) << "no button is held any more";
    EXPECT_EQ(GET_X_LPARAM(up.lParam), -180) << "negative client coordinates survive the packing";
    EXPECT_EQ(GET_Y_LPARAM(up.lParam), -70);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    PumpQuiet();
}

INSTANTIATE_TEST_SUITE_P(
    EachButton, MouseButtons,
    ::testing::Values(ButtonCase{1, "", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                      ButtonCase{2, "", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                      ButtonCase{3, "", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
                      ButtonCase{1, "shift", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT},
                      ButtonCase{3, "ctrl", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON | MK_CONTROL}));

TEST_F(Input, WithoutCaptureADragEndsAtTheWindowEdge) {
    Shell("xdotool mousemove 580 320 mousedown 1");
    WaitFor(WM_LBUTTONDOWN);
    // The press has been seen inside before the pointer leaves. No message is expected from here
    // on, so PumpQuiet takes the place of a wait and gives stray ones time to show up.
    Shell("xdotool mousemove 300 200 sleep 0.2 mouseup 1");
    PumpQuiet();
    for (const Received& r : Messages(WM_MOUSEMOVE)) {
        EXPECT_GE(GET_X_LPARAM(r.lParam), 0) << "a move outside reached a window that did not capture";
        EXPECT_GE(GET_Y_LPARAM(r.lParam), 0);
    }
    EXPECT_TRUE(Messages(WM_LBUTTONUP).empty()) << "the release happened outside";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, WheelNotchesAreWheelDeltasWithScreenCoordinates) {
    // X reports the wheel as buttons: 4 is a notch away from the user, 5 one towards. In client
    // coordinates this point would be (220, 130), so the checks below tell the two apart.
    Shell("xdotool mousemove 700 400 click 4");
    const Received away = WaitFor(WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(away.wParam), WHEEL_DELTA);
    EXPECT_EQ(LOWORD(away.wParam), 0u);
    EXPECT_EQ(GET_X_LPARAM(away.lParam), 700);
    EXPECT_EQ(GET_Y_LPARAM(away.lParam), 400);
    ClearLog();
    Shell("xdotool click 5");
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(WaitFor(WM_MOUSEWHEEL).wParam), -WHEEL_DELTA);
}

TEST_F(Input, EscapeIsAKeyAndTranslatesToCharacter27) {
    Shell("xdotool key Escape");
    // The release comes last, so the press and its character are already in the log and can be
    // counted without more pumping.
    const Received up = WaitFor(WM_KEYUP);
    EXPECT_EQ(up.wParam, VK_ESCAPE);
    EXPECT_EQ(up.lParam & (kWasDown | kReleased), kWasDown | kReleased);
    const auto downs = Messages(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, VK_ESCAPE);
    EXPECT_EQ(downs[0].lParam & (kAltHeld | kWasDown | kReleased), 0);
    const auto characters = Messages(WM_CHAR);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0].wParam, 27u);
}

// A real key's lParam as Windows packs it, scan code and extended bit included. (xdotool may
// press the left-hand modifier with a right-hand one; the right-hand key's messages are sought.)
TEST_F(Input, KeyMessagesCarryTheScanCodeAndTheExtendedBit) {
    // The up value is the down value plus 0xC0000000, bits 30 and 31. For Right, 0x014D0001 is
    // repeat count 1, scan code 0x4D and the extended bit 24. Shift_R has a scan code of its own
    // and no extended bit.
    const struct {
        const char* key;
        WPARAM vk;
        DWORD down, up;
    } cases[] = {{"a", 'A', 0x001E0001u, 0xC01E0001u},
                 {"Right", VK_RIGHT, 0x014D0001u, 0xC14D0001u},
                 {"Delete", VK_DELETE, 0x01530001u, 0xC1530001u},
                 {"KP_Enter", VK_RETURN, 0x011C0001u, 0xC11C0001u},
                 {"Control_R", VK_CONTROL, 0x011D0001u, 0xC11D0001u},
                 {"Shift_R", VK_SHIFT, 0x00360001u, 0xC0360001u}};
    for (const auto& c : cases) {
        ClearLog();
        Shell(std::string("xdotool key ") + c.key);
        // The cast keeps the low 32 bits, so a wider or sign-extended lParam still compares equal
        // to the table's value.
        const Received up = WaitFor(WM_KEYUP, [&](const Received& r) { return DWORD(r.lParam) == c.up; });
        EXPECT_EQ(up.wParam, c.vk) << c.key;
        int downs = 0;
        for (const Received& r : Messages(WM_KEYDOWN)) {
            if (DWORD(r.lParam) != c.down) continue;
            ++downs;
            EXPECT_EQ(r.wParam, c.vk) << c.key;
        }
        EXPECT_EQ(downs, 1) << c.key;
    }
}

TEST_F(Input, TypedTextArrivesAsCharactersInOrder) {
    Shell("xdotool type '+=-aA '");
    Shell("xdotool key Return BackSpace");
    const std::vector<WPARAM> expected{'+', '=', '-', 'a', 'A', ' ', 13, 8};
    std::vector<WPARAM> typed;
    // The log is read from the start on each pass, hence the clear. A timeout is not checked here:
    // the comparison below then fails and shows what did arrive.
    PumpUntil([&] {
        typed.clear();
        for (const Received& r : Messages(WM_CHAR)) {
            typed.push_back(r.wParam);
        }
        return typed.size() >= expected.size();
    });
    EXPECT_EQ(typed, expected);
}

TEST_F(Input, AltEnterIsASystemKeyWithVkReturn) {
    Shell("xdotool key alt+Return");
    // Alt's own press can be a WM_SYSKEYDOWN too, so the wait looks for Enter.
    const Received sys = WaitFor(WM_SYSKEYDOWN, [](const Received& r) { return r.wParam == VK_RETURN; });
    EXPECT_EQ(sys.lParam & kAltHeld, kAltHeld);
    PumpQuiet();
    for (const Received& r : Messages(WM_KEYDOWN)) {
        EXPECT_NE(r.wParam, VK_RETURN) << "Enter with Alt held is no plain key";
    }
    EXPECT_TRUE(Messages(WM_CHAR).empty());
}

TEST_F(Input, HeldKeyRepeatsWithThePreviousStateBit) {
    // The hold has to outlast the X server's delay before it starts repeating a key.
    Shell("xdotool keydown a sleep 1.2 keyup a");
    WaitFor(WM_KEYUP);
    const auto downs = Messages(WM_KEYDOWN);
    ASSERT_GE(downs.size(), 2u) << "the X server repeats a held key";
    EXPECT_EQ(downs.front().lParam & kWasDown, 0);
    for (std::size_t i = 1; i < downs.size(); ++i) {
        EXPECT_EQ(downs[i].wParam, static_cast<WPARAM>('A'));
        EXPECT_EQ(downs[i].lParam & kWasDown, kWasDown);
    }
    EXPECT_EQ(Messages(WM_CHAR).size(), downs.size()) << "one character per repeat";
}

TEST_F(Input, MinimiseAndRestoreReportSizeAndActivation) {
    const std::string id = std::to_string(window_->XWindow());
    Shell("xdotool windowminimize " + id);
    const Received minimised = WaitFor(WM_SIZE, [](const Received& r) { return r.wParam == SIZE_MINIMIZED; });
    EXPECT_EQ(minimised.lParam, 0);
    // The low word is the activation state and the high word the minimised flag, so the whole
    // wParam would not equal WA_INACTIVE here.
    const Received inactive =
        WaitFor(WM_ACTIVATE, [](const Received& r) { return LOWORD(r.wParam) == WA_INACTIVE; });
    EXPECT_NE(HIWORD(inactive.wParam), 0u) << "the minimised flag";
    EXPECT_TRUE(IsIconic(hWnd()));
    RECT client{};
    GetClientRect(hWnd(), &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    // The wait for WM_SIZE below takes the first one it finds, so late messages of the minimising
    // have to be drained before the log is cleared.
    PumpQuiet();
    ClearLog();

    Shell("xdotool windowactivate " + id);
    const Received restored = WaitFor(WM_SIZE);
    EXPECT_EQ(restored.wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(restored.lParam), 960);
    EXPECT_EQ(HIWORD(restored.lParam), 540);
    WaitFor(WM_ACTIVATE, [](const Received& r) { return r.wParam == WA_ACTIVE; });
    EXPECT_FALSE(IsIconic(hWnd()));
}

TEST_F(Input, FocusMovingToAnotherWindowAndBack) {
    TestWindow other(kAppStyle, kAppExStyle, "Other");
    other.PlaceClient(RECT{100, 100, 400, 300});
    ShowWindow(other.Handle(), SW_SHOWNORMAL);
    const HWND first = hWnd();
    // Both windows' messages are read from the same log, so the handle has to be part of the
    // check.
    WaitFor(WM_ACTIVATE, [&](const Received& r) { return r.hWnd == first && r.wParam == WA_INACTIVE; });
    PumpQuiet();
    ClearLog();
    Shell("xdotool windowactivate " + std::to_string(window_->XWindow()));
    WaitFor(WM_ACTIVATE, [&](const Received& r) { return r.hWnd == first && r.wParam == WA_ACTIVE; });
    WaitFor(WM_ACTIVATE, [&](const Received& r) { return r.hWnd == other.Handle() && r.wParam == WA_INACTIVE; });
}

TEST_F(Input, AltF4ClosesThroughWmClose) {
    Shell("xdotool key alt+F4");
    // The close request comes before the destruction, so once WM_DESTROY is seen WM_CLOSE must be
    // in the log.
    WaitFor(WM_DESTROY);
    EXPECT_FALSE(Messages(WM_CLOSE).empty());
    EXPECT_EQ(Messages(WM_DESTROY).size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace vellmora::win32
