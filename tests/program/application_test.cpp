// The application shell against the fakes: window class and window, affinity, start-up
// failures with their message boxes and exit statuses, the message routing and activation
// rule, the frame loop's device-state table, and the full-screen toggle's calls.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/full_screen.h"
#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "program_fixture.h"
#include "render/content_objects.h"
#include "scene/scene_state.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;
using fakes::FakeWin32;

// Tests reach the program in two ways: some call one function such as SetProcessorAffinity or
// WindowProc directly, others run WinMain from start to exit. A test first sets what the fakes
// report or which calls fail, then runs the code and compares the logged calls, their arguments
// and the program's globals. WinMain blocks the test until it returns, so messages for its loop
// are queued from a hook that runs inside the Direct3D fake's calls. The fakes and the globals are
// shared, so tests that loop over cases clear the log or reset the fakes before each case.
const HINSTANCE INSTANCE = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

// Cleanup runs in TearDown whether WinMain has already released its objects, StartUp created some
// or the test created none, so it has to cope with nothing being left. ProvideEffectFiles is made
// public because the start-up table's lambdas call it through an ApplicationTest&, which protected
// access from a derived test class would not allow.
class ApplicationTest : public ProgramTest {
public:
    using ProgramTest::ProvideEffectFiles;

protected:
    void TearDown() override {
        Cleanup();
        ProgramTest::TearDown();
    }
    int RunWinMain() { return WinMain(INSTANCE, nullptr, nullptr, SW_SHOWDEFAULT); }
    // Once the device exists (the window does by then), feeds messages to the window.
    void OnDeviceCreated(std::function<void()> action) {
        // The mutable done flag lives in the stored hook, so the action runs once even if
        // CreateDevice is called again. The action reads g_hWnd when it runs; at the time
        // OnDeviceCreated is called WinMain has not yet made its window.
        FakeD3D().onCall = [action, done = false](const fakes::D3DCall& call) mutable {
            if (!done && call.method == "CreateDevice") {
                done = true;
                action();
            }
        };
    }
    std::size_t Count(const std::string& method) const { return FakeD3D().CallsOf(method).size(); }
};

// The class is registered by hand because CreateAppWindow takes a class record and is called here
// without WinMain. The test follows one rectangle through SetRect, AdjustWindowRectEx and
// MoveWindow.
TEST_F(ApplicationTest, RegistersTheClassAndCentresAClientAreaOfHalfTheScreen) {
    struct Screen {
        int width, height;
        RECT client;
    };
    // The odd height pins the rounding: half of 601 is 300, and the remaining 301 lines put the
    // top at 150 and the bottom at 450.
    const Screen screens[] = {{1920, 1080, {480, 270, 1440, 810}},
                              {1280, 1024, {320, 256, 960, 768}},
                              {800, 601, {200, 150, 600, 450}}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.width);
        // Empties the log, so that at(0) below finds this screen's call and not the first
        // screen's.
        fakes::ResetFakeWin32();
        FakeWin32().screenWidth = s.width;
        FakeWin32().screenHeight = s.height;
        // The fake keeps its client size apart from its window rectangle, so the test must supply
        // the size that GetClientRect reports after the move.
        FakeWin32().clientWidth = s.client.right - s.client.left;
        FakeWin32().clientHeight = s.client.bottom - s.client.top;
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = INSTANCE;
        windowClass.lpszClassName = "D3D9WindowClass";
        RegisterClassExA(&windowClass);
        ASSERT_NE(CreateAppWindow(windowClass), nullptr);

        const auto create = FakeWin32().CallsOf("CreateWindowExA").at(0);
        EXPECT_EQ(create.args, (std::vector<std::intptr_t>{0x300, 0x06CA0000, 0, 0, 0, 0, 0, 0, fakes::PointerArg(INSTANCE), 0}));
        EXPECT_EQ(create.strings, (std::vector<std::string>{"D3D9WindowClass", "Vellmora Demo"}));
        const auto rect = FakeWin32().CallsOf("SetRect").at(0).args;
        // The first argument is the address of a local rectangle, which has no predictable value,
        // so the comparison starts at the second. The same holds for AdjustWindowRectEx, and for
        // the window handle of MoveWindow.
        EXPECT_EQ(std::vector<std::intptr_t>(rect.begin() + 1, rect.end()),
                  (std::vector<std::intptr_t>{s.client.left, s.client.top, s.client.right, s.client.bottom}));
        const auto adjust = FakeWin32().CallsOf("AdjustWindowRectEx").at(0).args;
        EXPECT_EQ(std::vector<std::intptr_t>(adjust.begin() + 1, adjust.end()),
                  (std::vector<std::intptr_t>{0x06CA0000, FALSE, 0x300}));
        const RECT& f = FakeWin32().frameInsets;
        const auto move = FakeWin32().CallsOf("MoveWindow").at(0).args;
        // MoveWindow takes a width and height, not a right and bottom edge. For 1920 x 1080 with
        // insets 8, 31, 8, 8 the client corner (480, 270) becomes (472, 239), and 960 x 540 grows
        // to 976 x 579.
        EXPECT_EQ(std::vector<std::intptr_t>(move.begin() + 1, move.end()),
                  (std::vector<std::intptr_t>{s.client.left - f.left, s.client.top - f.top,
                                              s.client.right - s.client.left + f.left + f.right,
                                              s.client.bottom - s.client.top + f.top + f.bottom, TRUE}));
        // The globals hold the client size, without the frame.
        EXPECT_EQ(g_windowWidth, s.client.right - s.client.left);
        EXPECT_EQ(g_windowHeight, s.client.bottom - s.client.top);
    }
}

TEST_F(ApplicationTest, BindsTheThreadToTheLowestAllowedProcessor) {
    struct Case {
        DWORD_PTR mask;
        bool queryFails;
        std::intptr_t expectedThreadMask;  // -1: not set
        std::size_t closes;
    };
    // 0b1100 must give 0b100, the lowest set bit alone. An empty mask leaves the thread as it is
    // but still closes one handle. In the last row the mask would allow a processor, which shows
    // that a failed query is not followed by use of the mask.
    const Case cases[] = {{0b1100, false, 0b100, 2}, {0b1, false, 0b1, 2}, {0, false, -1, 1}, {0b11, true, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        fakes::ResetFakeWin32();
        FakeWin32().processAffinityMask = c.mask;
        if (c.queryFails) FakeWin32().failing.push_back("GetProcessAffinityMask");
        SetProcessorAffinity();
        const auto set = FakeWin32().CallsOf("SetThreadAffinityMask");
        // Argument 1 is the mask, after the thread handle; -1 stands in when the call was not
        // made.
        EXPECT_EQ(set.empty() ? -1 : set.at(0).args[1], c.expectedThreadMask);
        EXPECT_EQ(FakeWin32().CallsOf("CloseHandle").size(), c.closes);
    }
}

// The rows follow the order of start-up, so each one fails a step later than the row before. The
// class is expected to be unregistered only in the rows where the window had been created.
TEST_F(ApplicationTest, StartUpFailuresShowAtMostOneMessageAndExitWithStatusOne) {
    struct Case {
        const char* name;
        std::function<void(ApplicationTest&)> arrange;
        const char* message;  // null: no message box
        bool unregisters;
    };
    const Case cases[] = {
        {"class", [](ApplicationTest&) { FakeWin32().failing.push_back("RegisterClassExA"); }, nullptr, false},
        {"window", [](ApplicationTest&) { FakeWin32().failing.push_back("CreateWindowExA"); }, nullptr, false},
        {"device", [](ApplicationTest&) { FakeD3D().Fail("Direct3DCreate9"); }, "Direct3D initialization failed!", true},
        {"content",
         [](ApplicationTest& t) {
             // Provides the whole set and then removes one file, so that the named shader is the
             // only possible cause of the failure.
             t.ProvideEffectFiles();
             FakeD3D().effectFiles.erase(AMBIENT_PATH);
         },
         "Application initialization failed!\n\nFailed to load shader: ambient.fx.", true},
    };
    // Declared before the loop so that it covers each row; its path is the working directory that
    // the expected stderr line names.
    const InEmptyFolder emptyFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp once per test, not per row. Without this call the failures
        // arranged for one row would carry over to the next, and the exact call counts would add
        // up.
        SetUp();
        c.arrange(*this);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunWinMain(), 1);
        const std::string errors = testing::internal::GetCapturedStderr();
        const auto boxes = FakeWin32().CallsOf("MessageBoxA");
        // ASSERT rather than EXPECT, because boxes[0] is read below.
        ASSERT_EQ(boxes.size(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr) {
            // The owner window is null, and only the integer arguments are listed here; the text
            // and caption are in strings.
            EXPECT_EQ(boxes[0].args, (std::vector<std::intptr_t>{0, MB_OK | MB_ICONERROR}));
            EXPECT_EQ(boxes[0].strings, (std::vector<std::string>{c.message, "Error"}));
            // A content file that did not load is named on stderr with where it was looked for.
            const std::string& folder = emptyFolder.path();
            const std::string missing = "vellmora-demo: " + folder + "/" + AMBIENT_PATH + " was not found (working directory " + folder + ")\n";
            // rfind with position 0 matches only at the start, so the missing file must be the
            // first thing written. In the device row the same search has to fail.
            EXPECT_EQ(errors.rfind(missing, 0) == 0, std::string(c.name) == "content") << errors;
            EXPECT_EQ(errors.find("start it from the folder\nthat holds Content/") != std::string::npos,
                      std::string(c.name) == "content") << errors;
        } else {
            // Without a window there is no message box: one line on stderr instead.
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
        }
        EXPECT_EQ(FakeWin32().CallsOf("UnregisterClassA").size(), c.unregisters ? 1u : 0u);
        EXPECT_TRUE(FakeWin32().CallsOf("ShowWindow").empty());
        // Effects are loaded only after the device exists, so the first three rows must not try to
        // load one.
        EXPECT_EQ(Count("D3DXCreateEffectFromFileA") > 0, std::string(c.name) == "content");
        EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
    }
}

// The queue supplies the first three device states. Each of the two D3DERR_DEVICENOTRESET answers
// leads to one Reset, of which only the first fails.
TEST_F(ApplicationTest, FrameLoopFollowsTheDeviceStateAndEscapeEndsWithStatusZero) {
    ProvideEffectFiles();
    // Lost, reset fails, reset works, ready, ready: four frames from five updates.
    FakeD3D().cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
    FakeD3D().Fail("Reset", D3DERR_DEVICELOST, {}, 1);
    // Tells the window it is active; the loop does not draw for an inactive one.
    OnDeviceCreated([] { FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE); });
    int passes = 0;
    // Setting onCall replaces the hook from OnDeviceCreated, so the old one is kept and called
    // first. Otherwise the activation message would never be queued.
    const auto previous = FakeD3D().onCall;
    FakeD3D().onCall = [&, previous](const fakes::D3DCall& call) {
        previous(call);
        // Escape is queued in the middle of the fifth pass, so that pass still finishes and
        // presents before the loop reads the message. A sixth device check would mean the loop ran
        // on after quitting.
        if (call.method == "TestCooperativeLevel" && ++passes == 5) {
            FakeWin32().QueueMessage(g_hWnd, WM_CHAR, VK_ESCAPE);
        }
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(Count("TestCooperativeLevel"), 5u);
    // Each update sets three matrices. The effect is updated in all five passes, including the one
    // that presents nothing.
    EXPECT_EQ(sm30_->CallsOf("SetMatrix").size() / 3, 5u);  // one effect update per pass
    EXPECT_EQ(Count("Reset"), 2u);
    EXPECT_EQ(Count("Present"), 4u);
    EXPECT_EQ(FakeWin32().CallsOf("ShowWindow").at(0).args[1], SW_SHOWDEFAULT);
    EXPECT_EQ(FakeWin32().CallsOf("UpdateWindow").size(), 1u);
    EXPECT_EQ(FakeWin32().CallsOf("PostQuitMessage").at(0).args[0], 0);
    EXPECT_EQ(FakeWin32().CallsOf("UnregisterClassA").at(0).strings[0], "D3D9WindowClass");
    EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
}

TEST_F(ApplicationTest, InactiveWindowDrawsNothingAndMessagesBehindQuitAreNotDispatched) {
    ProvideEffectFiles();
    // The order in the queue matters: the activation is dispatched, WM_QUIT ends the loop with its
    // wParam 7 as exit status, and the 'h' behind it must stay unread or at least undispatched.
    OnDeviceCreated([] {
        FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_INACTIVE);
        FakeWin32().QueueMessage(nullptr, WM_QUIT, 7);
        FakeWin32().QueueMessage(g_hWnd, WM_CHAR, 'h');
    });
    EXPECT_EQ(RunWinMain(), 7);
    EXPECT_FALSE(g_displayHelp);
    EXPECT_EQ(Count("TestCooperativeLevel"), 0u);
    EXPECT_EQ(Count("Present"), 0u);
    // The one dispatched message is WM_ACTIVATE.
    EXPECT_EQ(FakeWin32().CallsOf("DispatchMessageA").size(), 1u);
}

TEST_F(ApplicationTest, WindowClassRecordHasTheFixedFields) {
    // Stops WinMain right after registration. This path does not unregister the class, so its
    // record can be read from the fake afterwards.
    FakeWin32().failing.push_back("CreateWindowExA");
    // Swallows the line that the failed start writes to stderr.
    testing::internal::CaptureStderr();
    RunWinMain();
    testing::internal::GetCapturedStderr();
    const WNDCLASSEXA& wc = FakeWin32().classes.at("D3D9WindowClass");
    EXPECT_EQ(wc.cbSize, sizeof(WNDCLASSEXA));  // 48 on 32-bit Windows; this record has 64-bit handles
    EXPECT_EQ(wc.style, 0x23u);
    EXPECT_EQ(wc.lpfnWndProc, &WindowProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hInstance, INSTANCE);
    EXPECT_NE(wc.hIcon, nullptr);
    EXPECT_NE(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    EXPECT_EQ(wc.hIconSm, nullptr);
    // Predefined icons and cursors are loaded with a null instance, not with the program's own.
    EXPECT_EQ(FakeWin32().CallsOf("LoadIconA").at(0).args, (std::vector<std::intptr_t>{0, fakes::PointerArg(IDI_APPLICATION)}));
    EXPECT_EQ(FakeWin32().CallsOf("LoadCursorA").at(0).args, (std::vector<std::intptr_t>{0, fakes::PointerArg(IDC_ARROW)}));
}

TEST_F(ApplicationTest, WindowProcRoutesEachMessageAndAppliesTheActivationRule) {
    const HWND hWnd = g_hWnd;
    // The width is the low word of lParam and must be read as unsigned: 0xFFFF gives 65535, not
    // -1.
    EXPECT_EQ(WindowProc(hWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(0xFFFF, 300)), 0);
    EXPECT_EQ(g_windowWidth, 65535);
    EXPECT_EQ(g_windowHeight, 300);

    struct Activation {
        WPARAM wParam;
        bool fullScreen, before, after, minimises;
    };
    // The low word of wParam holds the activation state and the high word is nonzero for a
    // minimised window. The last two rows set the high word to 1, and then neither the focus flag
    // nor the window may change, even in full screen. Minimising happens only when a full-screen
    // window is deactivated.
    const Activation activations[] = {{WA_INACTIVE, false, true, false, false}, {WA_INACTIVE, true, true, false, true},
                                      {WA_ACTIVE, false, false, true, false},   {WA_CLICKACTIVE, false, false, true, false},
                                      {MAKEWPARAM(WA_ACTIVE, 1), false, false, false, false},
                                      {MAKEWPARAM(WA_INACTIVE, 1), true, true, true, false}};
    for (const Activation& a : activations) {
        SCOPED_TRACE(a.wParam);
        FakeWin32().calls.clear();
        g_isFullScreen = a.fullScreen;
        g_hasFocus = a.before;
        WindowProc(hWnd, WM_ACTIVATE, a.wParam, 0);
        EXPECT_EQ(g_hasFocus, a.after);
        const auto shows = FakeWin32().CallsOf("ShowWindow");
        EXPECT_EQ(shows.size(), a.minimises ? 1u : 0u);
        if (a.minimises) {
            EXPECT_EQ(shows[0].args[1], SW_MINIMIZE);
        }
        // WM_ACTIVATE is passed on to the default procedure as well as handled.
        EXPECT_EQ(FakeWin32().CallsOf("DefWindowProcA").size(), 1u);
    }
    // The last row left this true, which would spoil the WM_SYSKEYDOWN check below.
    g_isFullScreen = false;

    FakeWin32().calls.clear();
    EXPECT_EQ(WindowProc(hWnd, WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(FakeWin32().CallsOf("PostQuitMessage").size(), 1u);
    EXPECT_TRUE(FakeWin32().CallsOf("DefWindowProcA").empty());

    WindowProc(hWnd, WM_CHAR, 'H', 0);
    EXPECT_TRUE(g_displayHelp);
    // A system key other than Return must not toggle full screen.
    WindowProc(hWnd, WM_SYSKEYDOWN, 'A', 0);
    EXPECT_FALSE(g_isFullScreen);
    WindowProc(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(FakeWin32().CallsOf("SetCapture").size(), 1u);
    // Counts the character, the system key and the mouse button since the log was cleared;
    // WM_DESTROY added none.
    EXPECT_EQ(FakeWin32().CallsOf("DefWindowProcA").size(), 3u);
}

TEST_F(ApplicationTest, ToggleFullScreenSavesTheWindowAndRestoresIt) {
    StartUp();
    // These values take the place of the real window's state, so the restore below can be checked
    // against known numbers. The rectangle is the framed window of a 1920 x 1080 screen.
    FakeWin32().windowLongs[GWL_STYLE] = 0x16CA0000;
    FakeWin32().windowLongs[GWL_EXSTYLE] = 0x300;
    FakeWin32().windowRect = {472, 239, 1448, 818};
    FakeWin32().calls.clear();
    // Only the difference is checked at the end, so resets made during start-up do not count.
    const auto resetsBefore = Count("Reset");

    WindowProc(g_hWnd, WM_SYSKEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(g_isFullScreen);
    std::vector<std::string> order;
    for (const auto& call : FakeWin32().calls) {
        // The key message is also forwarded to the default procedure, which is not part of the
        // toggle.
        if (call.function != "DefWindowProcA") order.push_back(call.function);
    }
    // Both styles and the rectangle must be read before the first SetWindowLongA, since the calls
    // after it overwrite what has to be saved.
    EXPECT_EQ(order, (std::vector<std::string>{"GetWindowLongA", "GetWindowLongA", "GetWindowRect", "SetWindowLongA",
                                               "SetWindowLongA", "SetWindowPos", "GetSystemMetrics", "GetSystemMetrics",
                                               "SetWindowPos"}));
    const auto gets = FakeWin32().CallsOf("GetWindowLongA");
    EXPECT_EQ(gets[0].args[1], GWL_EXSTYLE);
    EXPECT_EQ(gets[1].args[1], GWL_STYLE);
    EXPECT_EQ(FakeWin32().windowLongs[GWL_EXSTYLE], 0);
    EXPECT_EQ(static_cast<DWORD>(FakeWin32().windowLongs[GWL_STYLE]), WS_POPUP);
    auto positions = FakeWin32().CallsOf("SetWindowPos");
    EXPECT_EQ(positions[0].args, (std::vector<std::intptr_t>{fakes::PointerArg(g_hWnd), -1, 0, 0, 0, 0, 0x63}));
    // The second call covers the screen, whose size comes from the two GetSystemMetrics calls
    // before it.
    EXPECT_EQ(positions[1].args, (std::vector<std::intptr_t>{fakes::PointerArg(g_hWnd), -1, 0, 0, 1920, 1080, 0x40}));
    EXPECT_EQ(FakeD3D().resetParameters.Windowed, FALSE);
    EXPECT_EQ(FakeD3D().resetParameters.BackBufferWidth, 1920u);
    EXPECT_EQ(FakeD3D().resetParameters.BackBufferHeight, 1080u);
    EXPECT_EQ(FakeD3D().resetParameters.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(FakeD3D().resetParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(FakeD3D().resetParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(FakeD3D().resetParameters.AutoDepthStencilFormat, D3DFMT_D24S8);

    FakeWin32().calls.clear();
    // The way back is called directly instead of through the key message, which also lets the test
    // check the return value.
    EXPECT_TRUE(ToggleFullScreen());
    EXPECT_FALSE(g_isFullScreen);
    EXPECT_EQ(FakeWin32().windowLongs[GWL_STYLE], 0x16CA0000);
    EXPECT_EQ(FakeWin32().windowLongs[GWL_EXSTYLE], 0x300);
    const auto sets = FakeWin32().CallsOf("SetWindowLongA");
    EXPECT_EQ(sets[0].args[1], GWL_EXSTYLE);
    EXPECT_EQ(sets[1].args[1], GWL_STYLE);
    positions = FakeWin32().CallsOf("SetWindowPos");
    EXPECT_EQ(positions[0].args, (std::vector<std::intptr_t>{fakes::PointerArg(g_hWnd), -2, 0, 0, 0, 0, 0x63}));
    // The saved rectangle is turned into a size: 1448 - 472 = 976 and 818 - 239 = 579.
    EXPECT_EQ(positions[1].args, (std::vector<std::intptr_t>{fakes::PointerArg(g_hWnd), -2, 472, 239, 976, 579, 0x40}));
    EXPECT_EQ(FakeWin32().windowRect.left, 472);
    EXPECT_EQ(FakeWin32().windowRect.bottom, 818);
    // The fake sends no WM_SIZE, so the back buffer takes the size as it stands after the move.
    EXPECT_EQ(FakeD3D().resetParameters.Windowed, TRUE);
    EXPECT_EQ(FakeD3D().resetParameters.BackBufferWidth, static_cast<UINT>(g_windowWidth));
    EXPECT_EQ(FakeD3D().resetParameters.BackBufferHeight, static_cast<UINT>(g_windowHeight));
    EXPECT_EQ(FakeD3D().resetParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // One reset for each direction of the toggle.
    EXPECT_EQ(Count("Reset"), resetsBefore + 2);
}

}  // namespace
}  // namespace vellmora::test
