// Creation, activation, destruction and the queue of a real window.
#include <gtest/gtest.h>

#include <SDL2/SDL_video.h>

#include <sys/resource.h>

#include <memory>

#include <windows.h>

#include <sdl_window_access.h>

#include "x_test_support.h"

namespace vellmora::win32::test {
namespace {

TEST(WindowLifecycle, ShowingActivatesFromInsideShowWindow) {
    TestWindow window(kAppStyle, kAppExStyle);
    ASSERT_NE(SdlWindowFromHandle(window.Handle()), nullptr);
    EXPECT_EQ(GetWindowLongA(window.Handle(), GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
    {
        During showing("ShowWindow");
        // ShowWindow returns whether the window was visible before, not whether the call
        // succeeded.
        EXPECT_FALSE(ShowWindow(window.Handle(), SW_SHOWNORMAL)) << "it was hidden before";
    }
    std::vector<Received> activations = Messages(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].wParam, WA_ACTIVE);
    EXPECT_EQ(activations[0].during, "ShowWindow");
    PumpQuiet();
    EXPECT_EQ(Messages(WM_ACTIVATE).size(), 1u) << "the focus event echoes no second activation";
}

TEST(WindowLifecycle, DestroyingSendsWmDestroyAndForgetsTheWindow) {
    TestWindow window(kAppStyle, kAppExStyle);
    // Kept apart because the handle is used below after its window is gone.
    const HWND hWnd = window.Handle();
    // Left in the queue on purpose: nothing pumps before DestroyWindow, so the message is still
    // pending when its window goes.
    PostMessageA(hWnd, WM_USER, 1, 2);
    {
        During destroying("DestroyWindow");
        EXPECT_TRUE(DestroyWindow(hWnd));
    }
    const auto destroys = Messages(WM_DESTROY);
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(destroys[0].during, "DestroyWindow");
    EXPECT_EQ(SdlWindowFromHandle(hWnd), nullptr);
    // A second destroy fails without sending anything more. TestWindow's destructor depends on
    // that, since it calls DestroyWindow on this same handle again.
    EXPECT_FALSE(DestroyWindow(hWnd));
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) << "its posted messages are gone";
}

TEST(WindowLifecycle, QuitPostedBehindOtherMessagesComesAfterThemAndBeforeLaterOnes) {
    TestWindow window(kAppStyle, kAppExStyle);
    PostMessageA(window.Handle(), WM_USER + 1, 0, 0);
    PostMessageA(window.Handle(), WM_USER + 2, 0, 0);
    PostQuitMessage(7);
    PostMessageA(window.Handle(), WM_USER + 3, 0, 0);
    std::vector<UINT> order;
    MSG msg{};
    // PumpUntil tries the predicate before it pumps, and the predicate itself removes one message,
    // so the queued ones are collected here rather than dispatched. Each message has its own
    // deadline, so a lost one ends the loop and the order check fails.
    while (order.size() < 4 && PumpUntil([&] { return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; })) {
        // Window events may be mixed in and are dropped. WM_QUIT lies below WM_USER and so has to
        // be named separately.
        if (msg.message == WM_QUIT || msg.message >= WM_USER) {
            order.push_back(msg.message);
            if (msg.message == WM_QUIT) {
                EXPECT_EQ(msg.wParam, 7u);
                EXPECT_EQ(msg.hwnd, nullptr);
            }
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_USER + 3}));
}

TEST(WindowLifecycle, CloseThroughDefWindowProcDestroysTheWindow) {
    TestWindow window(kAppStyle, kAppExStyle);
    ShowWindow(window.Handle(), SW_SHOWNORMAL);
    PostMessageA(window.Handle(), WM_CLOSE, 0, 0);
    // The pump dispatches WM_CLOSE to RecordingProcedure, which passes it to DefWindowProcA, and
    // that destroys the window. WM_DESTROY in the log is the sign that the whole chain ran.
    ASSERT_TRUE(PumpUntil([] { return !Messages(WM_DESTROY).empty(); }));
    EXPECT_EQ(SdlWindowFromHandle(window.Handle()), nullptr);
}

// User plus system time of the calling thread alone, so work on other threads does not count. 0 s
// and 250000 microseconds give 0.25.
double ThreadProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(WindowLifecycle, WaitMessageBlocksWithoutUsingTheProcessorUntilInputArrives) {
    TestWindow window(kAppStyle, kAppExStyle);
    ShowWindow(window.Handle(), SW_SHOWNORMAL);
    // Empties the queue first, since a leftover message would end WaitMessage before the key
    // arrives.
    PumpQuiet();
    // The trailing & puts the subshell in the background, so Shell returns at once and the key
    // press comes about a second into the wait.
    Shell("(sleep 1; xdotool key a) &");
    const double before = ThreadProcessorSeconds();
    ASSERT_TRUE(WaitMessage());
    const double used = ThreadProcessorSeconds() - before;
    // A second of waiting, spinning, would cost about a second of processor time.
    EXPECT_LT(used, 0.3) << "WaitMessage spins instead of blocking";
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    MSG again{};
    EXPECT_TRUE(PeekMessageA(&again, nullptr, 0, 0, PM_REMOVE)) << "PM_NOREMOVE left it queued";
    EXPECT_EQ(again.message, msg.message);
    EXPECT_EQ(again.hwnd, window.Handle());
}

TEST(WindowLifecycle, ClassesRegisterOnceAndStayWhileAWindowUsesThem) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VellmoraOnce";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "the name is taken";
    // A copy with a fresh name, so the refusal below comes from the null procedure and not from
    // the name already being taken.
    WNDCLASSEXA withoutProcedure = windowClass;
    withoutProcedure.lpfnWndProc = nullptr;
    withoutProcedure.lpszClassName = "VellmoraNoProcedure";
    EXPECT_EQ(RegisterClassExA(&withoutProcedure), 0);
    EXPECT_EQ(CreateWindowExA(0, "VellmoraNoSuchClass", "", kAppStyle, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);

    const HWND hWnd = CreateWindowExA(0, "vellmoraonce", "", kAppStyle, 0, 0, 100, 100, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hWnd, nullptr) << "class names are case-insensitive";
    EXPECT_FALSE(UnregisterClassA("VellmoraOnce", GetModuleHandleA(nullptr))) << "a window still uses it";
    // The class can go only after its last window, so the order of these two calls matters.
    DestroyWindow(hWnd);
    EXPECT_TRUE(UnregisterClassA("VellmoraOnce", GetModuleHandleA(nullptr)));
    EXPECT_FALSE(UnregisterClassA("VellmoraOnce", GetModuleHandleA(nullptr)));
    // No TestWindow is alive here to clear the shared log, and this window's messages went into it
    // too.
    ClearLog();
}

TEST(WindowLifecycle, DefaultProcedureClosesOnAltF4Only) {
    TestWindow window(kAppStyle, kAppExStyle);
    ClearLog();
    // Bit 29 of a key message's lParam says that Alt is down. The 1 in the low word is the repeat
    // count.
    constexpr LPARAM kAltHeld = LPARAM{1} << 29;
    // Calling DefWindowProcA directly bypasses the recorder, so the log holds only what the
    // default procedure sends on.
    EXPECT_EQ(DefWindowProcA(window.Handle(), WM_SYSKEYDOWN, VK_F4, 1), 0);
    EXPECT_EQ(DefWindowProcA(window.Handle(), WM_SYSKEYDOWN, VK_RETURN, 1 | kAltHeld), 0);
    EXPECT_EQ(DefWindowProcA(window.Handle(), WM_USER, 0, 0), 0);
    EXPECT_TRUE(Log().empty()) << "F4 without Alt, Alt+Enter and other messages do nothing by default";

    DefWindowProcA(window.Handle(), WM_SYSKEYDOWN, VK_F4, 1 | kAltHeld);
    std::vector<UINT> sent;
    for (const Received& received : Log()) {
        sent.push_back(received.message);
    }
    // Each step is sent from inside the one before: WM_SYSCOMMAND leads to WM_CLOSE, which leads
    // to WM_DESTROY. No pump runs, so all three must arrive before the call returns.
    EXPECT_EQ(sent, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(Messages(WM_SYSCOMMAND).at(0).wParam, SC_CLOSE);
    EXPECT_EQ(SdlWindowFromHandle(window.Handle()), nullptr);
}

}  // namespace
}  // namespace vellmora::win32::test
