// Placement, frames and styles of a real window under a window manager.
#include <gtest/gtest.h>

#include <windows.h>

#include "x_test_support.h"

namespace vellmora::win32::test {
namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. A failed call is
// reported and the test goes on with the rectangle that was zeroed first.
RECT WindowRectOf(HWND hWnd) {
    RECT rect{};
    EXPECT_TRUE(GetWindowRect(hWnd, &rect));
    return rect;
}

RECT ClientOnScreen(HWND hWnd) {
    RECT client{};
    EXPECT_TRUE(GetClientRect(hWnd, &client));
    POINT origin{0, 0};
    EXPECT_TRUE(ClientToScreen(hWnd, &origin));
    // GetClientRect's origin is (0,0), so right and bottom are the width and height. An origin of
    // (480,270) with a 960 x 540 client gives (480,270)-(1440,810).
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// Matches on the During label, so a WM_SIZE dispatched later by the pump, labelled "dispatch", is
// not counted. The result is a copy and stays valid after the log changes.
std::vector<Received> SizesDuring(const std::string& call) {
    std::vector<Received> sizes;
    for (const Received& received : Messages(WM_SIZE)) {
        if (received.during == call) {
            sizes.push_back(received);
        }
    }
    return sizes;
}

// The client rectangle the program asks for: half the screen, centred.
RECT HalfScreenCentred() {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    RECT rect{};
    // The right and bottom edges add sw / 2 and sh / 2 to the left and top, which keeps the size
    // exact for odd screens too. For 1920 x 1080: left (1920 - 960) / 2 = 480, right 480 + 960 =
    // 1440, top 270, bottom 810.
    SetRect(&rect, (sw - sw / 2) / 2, (sh - sh / 2) / 2, (sw - sw / 2) / 2 + sw / 2, (sh - sh / 2) / 2 + sh / 2);
    return rect;
}

TEST(WindowGeometry, ScreenMetricsAreTheXScreen) {
    // The literal rectangles and sizes in this suite hold only on a 1920 x 1080 display, so
    // another screen size shows up here by name.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

TEST(WindowGeometry, CentredClientAreaLandsExactlyInsideTheRealFrame) {
    TestWindow window(kAppStyle, kAppExStyle);
    ASSERT_NE(window.Handle(), nullptr);
    // TestWindow creates its window with size 0 x 0 under this label, and one WM_SIZE must already
    // arrive from inside that call.
    ASSERT_EQ(SizesDuring("CreateWindowExA").size(), 1u);

    const RECT client = HalfScreenCentred();
    ASSERT_EQ(client, (RECT{480, 270, 1440, 810}));
    RECT outer = client;
    // The client rectangle goes in and the outer one comes out. The strict comparisons below
    // demand a border on all four sides without fixing its thickness, which is the window
    // manager's choice.
    ASSERT_TRUE(AdjustWindowRectEx(&outer, kAppStyle, FALSE, kAppExStyle));
    EXPECT_LT(outer.left, client.left);
    EXPECT_LT(outer.top, client.top);
    EXPECT_GT(outer.right, client.right);
    EXPECT_GT(outer.bottom, client.bottom);

    window.PlaceClient(client);
    const auto sizes = SizesDuring("MoveWindow");
    ASSERT_EQ(sizes.size(), 1u) << "WM_SIZE is sent from inside MoveWindow";
    // WM_SIZE packs the client width in the low word and the height in the high word: 1440 - 480 =
    // 960 and 810 - 270 = 540. The outer size would be larger by the frame.
    EXPECT_EQ(LOWORD(sizes[0].lParam), 960);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 540);
    EXPECT_EQ(ClientOnScreen(window.Handle()), client);
    EXPECT_EQ(WindowRectOf(window.Handle()), outer);

    {
        During showing("ShowWindow");
        ShowWindow(window.Handle(), SW_SHOWNORMAL);
    }
    // The window manager is a separate process and acts some time after ShowWindow returns, so the
    // X side has to be polled. On a timeout the last geometry comes back and the checks below
    // print it.
    const auto x = WaitForXClient(window.XWindow(), client);
    EXPECT_EQ(x.client, client) << "the X server has the client area where Win32 says";
    EXPECT_EQ(x.frame, outer) << "the window manager's frame is the outer rectangle";
    PumpQuiet();
    EXPECT_EQ(ClientOnScreen(window.Handle()), client) << "the window manager's echoes keep the place";
    EXPECT_EQ(WindowRectOf(window.Handle()), outer);
}

TEST(WindowGeometry, EveryKindOfFrameIsTheOneTheWindowManagerDraws) {
    struct Case {
        const char* name;
        DWORD style;
        bool framed;
    };
    const RECT client{200, 150, 600, 450};
    for (const Case c : {Case{"pop-up", WS_POPUP, false}, Case{"caption", kAppStyle, true},
                         Case{"resizable", WS_OVERLAPPEDWINDOW, true}}) {
        SCOPED_TRACE(c.name);
        RECT outer = client;
        ASSERT_TRUE(AdjustWindowRectEx(&outer, c.style, FALSE, 0));
        // A bare pop-up has no border, so its rectangle must come back unchanged, while both
        // captioned styles must enlarge it.
        EXPECT_EQ(c.framed, !(outer == client));
        // Lives for one round of the loop, so each style gets a fresh window and the previous one
        // is destroyed first.
        TestWindow window(c.style, 0);
        window.PlaceClient(client);
        ShowWindow(window.Handle(), SW_SHOWNORMAL);
        const auto x = WaitForXClient(window.XWindow(), client);
        EXPECT_EQ(x.client, client);
        EXPECT_EQ(x.frame, outer);
        EXPECT_EQ(WindowRectOf(window.Handle()), outer);
    }
}

TEST(WindowGeometry, PopUpCoversTheScreenAndSavedStylesRestoreTheWindowExactly) {
    TestWindow window(kAppStyle, kAppExStyle);
    const RECT client = HalfScreenCentred();
    window.PlaceClient(client);
    ShowWindow(window.Handle(), SW_SHOWNORMAL);
    WaitForXClient(window.XWindow(), client);
    PumpQuiet();
    ClearLog();

    // Going full screen, as the program's toggle does.
    const LONG savedExStyle = GetWindowLongA(window.Handle(), GWL_EXSTYLE);
    const LONG savedStyle = GetWindowLongA(window.Handle(), GWL_STYLE);
    const RECT savedRect = WindowRectOf(window.Handle());
    // ShowWindow added WS_VISIBLE to the style. The saved value carries that bit, so writing it
    // back later does not mark the window hidden.
    EXPECT_EQ(static_cast<DWORD>(savedStyle), kAppStyle | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(savedExStyle), kAppExStyle);
    // Writing the styles does not redo the frame by itself; the SetWindowPos call with
    // SWP_FRAMECHANGED does. WS_POPUP is written without WS_VISIBLE, which SWP_SHOWWINDOW brings
    // back.
    SetWindowLongA(window.Handle(), GWL_EXSTYLE, 0);
    SetWindowLongA(window.Handle(), GWL_STYLE, static_cast<LONG>(WS_POPUP));
    {
        During call("SetWindowPos#1");
        // SWP_NOSIZE and SWP_NOMOVE make the four zeros ignored. The outer rectangle stays and the
        // client area takes over the space of the vanished frame.
        SetWindowPos(window.Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    }
    EXPECT_EQ(WindowRectOf(window.Handle()), savedRect) << "a frame change keeps the outer rectangle";
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    {
        During call("SetWindowPos#2");
        SetWindowPos(window.Handle(), HWND_TOPMOST, 0, 0, sw, sh, SWP_SHOWWINDOW);
    }
    const auto fullSizes = SizesDuring("SetWindowPos#2");
    ASSERT_EQ(fullSizes.size(), 1u) << "WM_SIZE re-enters the procedure inside SetWindowPos";
    EXPECT_EQ(LOWORD(fullSizes[0].lParam), sw);
    EXPECT_EQ(HIWORD(fullSizes[0].lParam), sh);
    EXPECT_EQ(ClientOnScreen(window.Handle()), (RECT{0, 0, sw, sh}));
    EXPECT_EQ(WindowRectOf(window.Handle()), (RECT{0, 0, sw, sh}));
    // The extended style was set to 0 above, so this bit can only come from passing HWND_TOPMOST.
    EXPECT_EQ(GetWindowLongA(window.Handle(), GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST),
              static_cast<LONG>(WS_EX_TOPMOST));
    const auto full = WaitForXClient(window.XWindow(), RECT{0, 0, sw, sh});
    EXPECT_EQ(full.client, (RECT{0, 0, sw, sh}));
    EXPECT_EQ(full.frame, (RECT{0, 0, sw, sh})) << "the pop-up has no frame";
    EXPECT_TRUE(HasNetWmState(window.XWindow(), "_NET_WM_STATE_ABOVE"));
    PumpQuiet();

    // And back.
    ClearLog();
    SetWindowLongA(window.Handle(), GWL_EXSTYLE, savedExStyle);
    SetWindowLongA(window.Handle(), GWL_STYLE, savedStyle);
    // This call carries no During label, so a WM_SIZE it causes is not counted under
    // "SetWindowPos#4". It puts the frame back while the window still has its full-screen outer
    // rectangle.
    SetWindowPos(window.Handle(), HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    {
        During call("SetWindowPos#4");
        // savedRect is an outer rectangle and SetWindowPos takes outer sizes, so it needs no
        // adjustment. The frame must be back before this call for the client area to come out at
        // 960 x 540.
        SetWindowPos(window.Handle(), HWND_NOTOPMOST, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
                     savedRect.bottom - savedRect.top, SWP_SHOWWINDOW);
    }
    const auto backSizes = SizesDuring("SetWindowPos#4");
    ASSERT_EQ(backSizes.size(), 1u);
    EXPECT_EQ(LOWORD(backSizes[0].lParam), 960) << "the client size, smaller than the outer one by the frame";
    EXPECT_EQ(HIWORD(backSizes[0].lParam), 540);
    EXPECT_EQ(GetWindowLongA(window.Handle(), GWL_STYLE), savedStyle);
    // Exact equality also proves that HWND_NOTOPMOST cleared the topmost bit.
    EXPECT_EQ(GetWindowLongA(window.Handle(), GWL_EXSTYLE), savedExStyle);
    EXPECT_EQ(WindowRectOf(window.Handle()), savedRect);
    EXPECT_EQ(ClientOnScreen(window.Handle()), client);
    const auto back = WaitForXClient(window.XWindow(), client);
    EXPECT_EQ(back.client, client);
    EXPECT_EQ(back.frame, savedRect);
    EXPECT_FALSE(HasNetWmState(window.XWindow(), "_NET_WM_STATE_ABOVE"));
    PumpQuiet();
    // Checked again after the pump, because late events from the window manager could still shift
    // the restored window.
    EXPECT_EQ(WindowRectOf(window.Handle()), savedRect);
    EXPECT_EQ(ClientOnScreen(window.Handle()), client);
}

}  // namespace
}  // namespace vellmora::win32::test
