// Devices on real windows of the Win32 layer, in an X session: the back buffer follows the
// client size, Present reaches the window, and full-screen devices are lost with the focus.
#include "d3d9_test_support.h"
#include "present_state_check.h"

#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sdl_window_access.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vellmora::d3d9::test {
namespace {

// Drives devices on real windows in an X session and compares what the X server shows with what
// was drawn. The D3d9Window fixture prepares a focused window and the IDirect3D9 object; a test
// that needs a device creates it, draws, calls Present and reads the window back with ReadWindow.
// Focus and size changes arrive as messages, so tests wait for them in PumpUntil. The exposure
// test uses Cover to overlay the window and WaitForTheNudge to idle as a waiting program would.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// Handles nothing itself, so the tests meet the Win32 layer's default treatment of each message.
LRESULT Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Dispatches messages until done() holds or a generous deadline passes.
bool PumpUntil(const std::function<bool()>& done)
{
    // A steady clock, so that a change of the system time can neither cut the wait short nor
    // stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        MSG msg{};
        // The last argument, 1, is PM_REMOVE. Without it the same message would stay in the queue
        // and this loop would never end.
        while (PeekMessageA(&msg, nullptr, 0, 0, 1)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Asked after the queue has been emptied, so the condition sees the effect of all the
        // messages dispatched so far.
        if (done()) {
            return true;
        }
        // Gives X and the window manager time to act, and keeps the wait from using a whole
        // processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Owns one HWND and shows it at once. The constructor can't return an error, so callers check
// handle() for null; the destructor then has nothing to destroy.
class Window {
public:
    Window(const char* className, int x, int y, int width, int height)
    {
        hWnd_ = CreateWindowExA(0, className, "Vellmora D3D9 Test", kStyle, x, y, width, height, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        if (hWnd_ != nullptr) {
            ShowWindow(hWnd_, SW_SHOW);
        }
    }
    ~Window()
    {
        if (hWnd_ != nullptr) {
            DestroyWindow(hWnd_);
        }
    }
    HWND handle() const { return hWnd_; }
    Uint32 flags() const { return SDL_GetWindowFlags(win32::SdlWindowFromHandle(hWnd_)); }
    // Takes SDL's view of the focus, which can lag behind a Win32 call until messages have been
    // pumped.
    bool focused() const { return (flags() & SDL_WINDOW_INPUT_FOCUS) != 0; }
    // A client rectangle starts at 0, 0, so right and bottom can be used directly as width and
    // height.
    RECT client() const
    {
        RECT r{};
        GetClientRect(hWnd_, &r);
        return r;
    }

private:
    HWND hWnd_ = nullptr;
};

class D3d9Window : public ::testing::Test {
protected:
    // The focus test also creates its second window from this class, so it has to stay registered
    // for the whole test.
    static constexpr const char* kClass = "VellmoraD3D9Test";

    // A failed assertion here keeps the test body from running, so the tests can rely on a focused
    // window and a d3d object. No device exists yet.
    void SetUp() override
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        // Registering returns 0 when the name is already taken, so TearDown has to unregister the
        // class before the next test gets here.
        ASSERT_NE(RegisterClassExA(&wc), 0);
        window = std::make_unique<Window>(kClass, 100, 100, 360, 260);
        ASSERT_NE(window->handle(), nullptr);
        // Waiting for the focus gives each test the same start; a full-screen device would count
        // as lost without it.
        ASSERT_TRUE(PumpUntil([&] { return window->focused(); })) << "the window never got the focus";
        d3d.reset(Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d);
    }

    // Goes from the dependent to what it depends on: device, d3d object, window, class. A window
    // class can't be unregistered while a window of it exists. Members that a test has already
    // reset are simply empty here.
    void TearDown() override
    {
        device.reset();
        d3d.reset();
        window.reset();
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    }

    // params works both ways: sizes of 0 come back filled in with the client area's. A failed
    // assertion returns from this helper only, so tests check device before going on.
    void CreateDevice(D3DPRESENT_PARAMETERS& params)
    {
        params.hDeviceWindow = window->handle();
        IDirect3DDevice9* created = nullptr;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window->handle(),
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &params, &created),
                  D3D_OK);
        device.reset(created);
        if (device) {
            FailOnGlErrors(device.get());
        }
    }

    // A 4x multisampled device of the client area's size; skips the test where GL has no 4x.
    void CreateMultisampledDevice(D3DPRESENT_PARAMETERS& params)
    {
        if (!OffersMultisampling(d3d.get(), D3DMULTISAMPLE_4_SAMPLES)) {
            // Skipping also returns from this helper alone, so callers have to look at IsSkipped()
            // before they use the device.
            GTEST_SKIP() << "GL has no 4x multisampling here";
        }
        // Sizes of 0 ask for the client area's size, so window and back buffer match pixel for
        // pixel.
        DeviceOptions options{0, 0};
        options.multiSample = D3DMULTISAMPLE_4_SAMPLES;
        params = WindowedParameters(options);
        CreateDevice(params);
        ASSERT_TRUE(device);
    }

    // What the X server shows in the window's client area, top row first.
    Picture ReadWindow()
    {
        // The failure paths return this picture without pixels and mark the test as failed without
        // ending it, so callers check the size before they index into it.
        Picture p;
        SDL_SysWMinfo info;
        // SDL compares this version with its own and refuses to fill in the structure if it isn't
        // set.
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(win32::SdlWindowFromHandle(window->handle()), &info) ||
            info.subsystem != SDL_SYSWM_X11) {
            ADD_FAILURE() << "not an X11 window";
            return p;
        }
        // Waits until the server has handled the requests sent so far on this connection, so that
        // the image isn't taken too early.
        XSync(info.info.x11.display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0,
                                  static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return p;
        }
        p.width = static_cast<UINT>(attributes.width);
        p.height = static_cast<UINT>(attributes.height);
        p.argb.resize(static_cast<std::size_t>(p.width) * p.height);
        for (UINT y = 0; y < p.height; ++y) {
            for (UINT x = 0; x < p.width; ++x) {
                // The window's pixels carry colour alone, so alpha is set to 0xFF to make them
                // comparable with Direct3D colours: 0x2040C0 becomes 0xFF2040C0.
                p.argb[y * p.width + x] = 0xFF000000u | static_cast<DWORD>(XGetPixel(image, static_cast<int>(x),
                                                                                       static_cast<int>(y)));
            }
        }
        XDestroyImage(image);
        return p;
    }

    // Members are destroyed in reverse order, so the window also outlives the device when the
    // fixture itself goes away.
    std::unique_ptr<Window> window;
    Ref<IDirect3D9> d3d;
    Ref<IDirect3DDevice9> device;
};

// The adapter's mode has to be the X screen's, so this test needs a session of 1920 x 1080.
TEST_F(D3d9Window, DisplayModeIsTheDesktops)
{
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

// Calls CreateDevice directly, because the fixture's helper would put in the window whose absence
// is being tested.
TEST_F(D3d9Window, CreateDeviceNeedsAWindow)
{
    D3DPRESENT_PARAMETERS params = WindowedParameters(DeviceOptions{0, 0});
    IDirect3DDevice9* created = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &created),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(created, nullptr);
}

TEST_F(D3d9Window, ZeroSizedBackBufferFollowsTheClientAreaThroughReset)
{
    D3DPRESENT_PARAMETERS params = WindowedParameters(DeviceOptions{0, 0});
    CreateDevice(params);
    ASSERT_TRUE(device);
    const RECT client = window->client();
    // The sizes were passed as 0, so a match means that CreateDevice wrote the real ones back.
    EXPECT_EQ(params.BackBufferWidth, static_cast<UINT>(client.right));
    EXPECT_EQ(params.BackBufferHeight, static_cast<UINT>(client.bottom));
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, static_cast<DWORD>(client.right));

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Picture shown = ReadWindow();
    ASSERT_EQ(shown.width, static_cast<UINT>(client.right));
    EXPECT_EQ(shown.at(5, 5), 0xFF2040C0u);
    // The far corner shows that the frame reaches across the whole client area and not just the
    // part near the origin.
    EXPECT_EQ(shown.at(shown.width - 1, shown.height - 1), 0xFF2040C0u);

    ASSERT_TRUE(MoveWindow(window->handle(), 50, 50, 500, 400, TRUE));
    ASSERT_TRUE(PumpUntil([&] {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(win32::SdlWindowFromHandle(window->handle()), &w, &h);
        // SDL and Win32 would agree on the old size too, before the resize has happened, so the
        // width must also have left its old value.
        return w == window->client().right && h == window->client().bottom && w != client.right;
    }));
    const RECT resized = window->client();
    // CreateDevice wrote the old size into params. Setting both to 0 again makes Reset follow the
    // resized client area.
    params.BackBufferWidth = 0;
    params.BackBufferHeight = 0;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, static_cast<UINT>(resized.right));
    EXPECT_EQ(params.BackBufferHeight, static_cast<UINT>(resized.bottom));
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    const Picture back = Read(device.get());
    EXPECT_EQ(back.width, static_cast<UINT>(resized.right));
    EXPECT_EQ(back.height, static_cast<UINT>(resized.bottom));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    shown = ReadWindow();
    EXPECT_EQ(shown.at(shown.width - 2, shown.height - 2), 0xFF00FF00u);
    // Windowed devices are never lost.
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    ExpectNoGlError();
}

TEST_F(D3d9Window, TheFirstPresentShowsTheWholeFrame)
{
    // The first Present prepares its blit in a corner of the window; the frame must cover it,
    // at the window's size and scaled to it, with and without multisampling.
    struct Case {
        const char* what;
        UINT width;
        UINT height;
        D3DMULTISAMPLE_TYPE multiSample;
    };
    const Case cases[] = {
        {"the client's size", 0, 0, D3DMULTISAMPLE_NONE},
        {"another size, scaled", 200, 150, D3DMULTISAMPLE_NONE},
        {"the client's size, 4x", 0, 0, D3DMULTISAMPLE_4_SAMPLES},
        {"another size, scaled, 4x", 200, 150, D3DMULTISAMPLE_4_SAMPLES},
    };
    constexpr DWORD kColor = 0xFF2040C0u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 4x cases stand last, so the plain ones have already run when this skip ends the
        // test.
        if (c.multiSample != D3DMULTISAMPLE_NONE && !OffersMultisampling(d3d.get(), c.multiSample)) {
            GTEST_SKIP() << "GL has no 4x multisampling here";
        }
        DeviceOptions options{c.width, c.height};
        options.multiSample = c.multiSample;
        D3DPRESENT_PARAMETERS params = WindowedParameters(options);
        // Releases the previous device first; otherwise it would still hold the window while the
        // next one is being created on it.
        device.reset();
        CreateDevice(params);
        ASSERT_TRUE(device);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColor, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const Picture shown = ReadWindow();
        ASSERT_EQ(shown.width, static_cast<UINT>(window->client().right));
        int other = 0;
        for (const DWORD pixel : shown.argb) {
            // Counts the wrong pixels rather than checking each in turn, so a bad frame gives one
            // message with its extent instead of thousands.
            other += pixel != kColor ? 1 : 0;
        }
        EXPECT_EQ(other, 0);
        EXPECT_EQ(shown.at(0, shown.height - 1), kColor);
        ExpectNoGlError();
    }
}

TEST_F(D3d9Window, MultisampledEdgesReachTheWindow)
{
    D3DPRESENT_PARAMETERS params{};
    CreateMultisampledDevice(params);
    // The helper's skip or failure ended just the helper, so the test has to stop here itself.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const UINT w = params.BackBufferWidth;
    const UINT h = params.BackBufferHeight;
    TestProgram program(device.get(), TestProgram::Kind::VertexColor);
    auto declaration = MakeTestDeclaration(device.get());
    // A white triangle whose long edge falls from the top right to nine tenths of the height on
    // the left. The slanted edge cuts pixels at varying places, which leaves some of them partly
    // covered.
    auto buffer = MakeVertexBuffer(device.get(), {ScreenVertex(0, 0, 0.5f, w, h),
                                                  ScreenVertex(static_cast<float>(w), 0, 0.5f, w, h),
                                                  ScreenVertex(0, static_cast<float>(h) * 0.9f, 0.5f, w, h)});
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    program.Use();
    ASSERT_EQ(device->SetVertexDeclaration(declaration.get()), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const Picture shown = ReadWindow();
    int intermediate = 0;
    for (const DWORD pixel : shown.argb) {
        // White on black makes green enough to judge by: 0 is outside, 0xFF inside, and anything
        // else is an average of samples, such as about 0x40 for one covered sample in four.
        const DWORD green = (pixel >> 8) & 0xFFu;
        intermediate += green != 0 && green != 0xFF ? 1 : 0;
    }
    // The edge crosses nearly the whole window, so 100 blended pixels is a loose lower bound that
    // doesn't depend on the exact sample positions.
    EXPECT_GT(intermediate, 100);
    EXPECT_EQ(shown.at(3, 3), 0xFFFFFFFFu);
    // The window shows exactly the resolved back buffer, the averaged edges included.
    std::vector<DWORD> resolved;
    UINT width = 0;
    UINT height = 0;
    // Read after Present, so the back buffer still has to hold the frame that was shown.
    ASSERT_EQ(ReadBackBuffer(device.get(), resolved, width, height), D3D_OK);
    // Equal sizes are required before the loop, which uses one index for both pixel arrays.
    ASSERT_EQ(width, shown.width);
    ASSERT_EQ(height, shown.height);
    int different = 0;
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        different += resolved[i] != shown.argb[i] ? 1 : 0;
    }
    EXPECT_EQ(different, 0);
}

TEST_F(D3d9Window, TheDrawAfterPresentFindsGLAsTheCacheBelieves)
{
    D3DPRESENT_PARAMETERS params{};
    CreateMultisampledDevice(params);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    // The result is a text that lists the differences; empty means that none were found.
    const std::string differences = GlStateLeftByPresent(device.get(), params.BackBufferWidth, params.BackBufferHeight);
    EXPECT_TRUE(differences.empty()) << "GL state the cache did not know after Present:\n" << differences;
}

TEST_F(D3d9Window, FullScreenDeviceIsLostWithTheFocusAndWorksAfterReset)
{
    D3DPRESENT_PARAMETERS params = WindowedParameters(DeviceOptions{0, 0});
    CreateDevice(params);
    ASSERT_TRUE(device);
    IDirect3DTexture9* t = nullptr;
    // Levels 0 gives a 2 x 2 texture two levels, but just level 0 is filled. The draws below
    // enlarge the texture, so they sample that level.
    ASSERT_EQ(device->CreateTexture(2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    Ref<IDirect3DTexture9> texture(t);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        row[0] = row[1] = 0xFFC08040u;
    }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);

    // Full screen at the client size (the program sizes the window itself).
    const RECT client = window->client();
    // params still describes the windowed device; changing it and calling Reset switches the same
    // device to full screen, and the later resets reuse it.
    params.Windowed = FALSE;
    params.BackBufferWidth = static_cast<UINT>(client.right);
    params.BackBufferHeight = static_cast<UINT>(client.bottom);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    ASSERT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // A way to take the focus from the window, paired with the step that gives it back.
    struct Away {
        const char* what;
        std::function<void()> leave;
        std::function<void()> comeBack;
    };
    // Lives outside the lambdas because one creates the window and another destroys it; the focus
    // stays away as long as it exists.
    std::unique_ptr<Window> other;
    const Away ways[] = {
        {"minimised", [&] { ShowWindow(window->handle(), SW_MINIMIZE); },
         [&] { ShowWindow(window->handle(), SW_RESTORE); }},
        {"another window took the focus",
         [&] { other = std::make_unique<Window>(kClass, 600, 500, 200, 150); },
         [&] { other.reset(); ShowWindow(window->handle(), SW_SHOW); }},
    };
    for (const Away& away : ways) {
        away.leave();
        // The focus leaves through messages, so asking the device straight after leave() could
        // still find it usable.
        ASSERT_TRUE(PumpUntil([&] { return !window->focused(); })) << away.what;
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST) << away.what;
        EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST) << away.what;
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST) << away.what;
        // While the window is away even Reset is refused, so a program has to wait for the next
        // state before it tries.
        EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST) << away.what;

        away.comeBack();
        // After being minimised the window has to be both restored and focused before the device
        // can be reset.
        ASSERT_TRUE(PumpUntil([&] { return window->focused() && (window->flags() & SDL_WINDOW_MINIMIZED) == 0; }))
            << away.what;
        // The device now reports that a reset would work, yet BeginScene goes on failing as lost
        // until Reset has succeeded.
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << away.what;
        EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST) << away.what;
        ASSERT_EQ(device->Reset(&params), D3D_OK) << away.what;
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << away.what;

        // The managed texture kept its contents.
        TestProgram program(device.get(), TestProgram::Kind::Textured);
        // Declaration, buffer and program are made anew in each round, so the texture is the one
        // resource of this draw that has to survive the loss.
        auto declaration = MakeTestDeclaration(device.get());
        const UINT w = params.BackBufferWidth;
        const UINT h = params.BackBufferHeight;
        auto buffer = MakeVertexBuffer(device.get(), {ScreenVertex(0, 0, 0.5f, w, h),
                                                      ScreenVertex(static_cast<float>(w), 0, 0.5f, w, h),
                                                      ScreenVertex(0, static_cast<float>(h), 0.5f, w, h)});
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        program.Use();
        ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
        ASSERT_EQ(device->SetVertexDeclaration(declaration.get()), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // Pixel 4, 4 lies well inside the triangle, which covers the top-left half. Both texel
        // rows have this colour, so filtering can't change it.
        EXPECT_EQ(Read(device.get()).at(4, 4), 0xFFC08040u) << away.what;
    }
    ExpectNoGlError();
}

// The program destroys its window before it releases the device and its resources.
TEST_F(D3d9Window, DeviceOutlivesItsWindow)
{
    D3DPRESENT_PARAMETERS params = WindowedParameters(DeviceOptions{0, 0});
    CreateDevice(params);
    ASSERT_TRUE(device);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    Ref<IDirect3DTexture9> texture(t);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The window goes while the device and the texture still exist, the reverse of the fixture's
    // own order.
    window.reset();
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // With no window to show the frame in, Present fails, but the device isn't lost: the clear,
    // the read-back and the lock below still have to work.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Read(device.get()).at(1, 1), 0xFF123456u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    // Both are released here with the window already gone, so that a release which needs it fails
    // inside this test.
    texture.reset();
    device.reset();
}

// Another client's window laid over ours and taken away again, as when a window is dragged
// across: without a compositor the X server keeps nothing of what it covered.
class Cover {
public:
    // A separate X connection, so that the server sees another client. It stays null when the
    // display can't be opened, and Pass then returns false.
    Cover() : display_(XOpenDisplay(nullptr)) {}
    ~Cover()
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    // A copy would close the same display a second time.
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    // Maps a magenta window over the client area, then unmaps it; false when X refused.
    bool Pass(HWND over)
    {
        // With the leading colons this is Xlib's window id; the plain name is the test's own
        // class.
        const ::Window target = XWindowOf(over);
        if (display_ == nullptr || target == 0) {
            return false;
        }
        XWindowAttributes attributes{};
        ::Window child = 0;
        int x = 0;
        int y = 0;
        XGetWindowAttributes(display_, target, &attributes);
        // The cover is a child of the root window, so the client area's origin has to be turned
        // into root coordinates first.
        XTranslateCoordinates(display_, target, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        XSetWindowAttributes setup{};
        // Keeps the window manager from moving or framing the cover, which would then miss the
        // client area.
        setup.override_redirect = True;
        // Magenta isn't drawn by the test that uses the cover, so finding it in a picture means
        // that the cover's trail is still there.
        setup.background_pixel = 0xFF00FFu;
        const ::Window cover = XCreateWindow(display_, DefaultRootWindow(display_), x, y,
                                             static_cast<unsigned>(attributes.width),
                                             static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &setup);
        XMapRaised(display_, cover);
        // Makes sure that the server has handled the mapping before the cover is taken away again.
        XSync(display_, False);
        // Destroying a mapped window also unmaps it, which exposes the window underneath.
        XDestroyWindow(display_, cover);
        XSync(display_, False);
        return true;
    }

    // Moves the pointer inside the window; the motion reaches the window's queue after every
    // event the covering caused.
    void Nudge(HWND over)
    {
        // Cycles through 0 to 7, so two nudges in a row end at different places, such as x = 21
        // and then 22; a warp to where the pointer already is would cause no motion. display_ is
        // used without a check, so Pass has to have returned true first.
        nudges_ = (nudges_ + 1) % 8;
        XWarpPointer(display_, 0, XWindowOf(over), 0, 0, 0, 0, 20 + nudges_, 20);
        XSync(display_, False);
    }

private:
    // Gives 0, which X never uses as a window id, when SDL can't supply the handle.
    static ::Window XWindowOf(HWND hWnd)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(win32::SdlWindowFromHandle(hWnd), &info) ? info.info.x11.window : 0;
    }

    Display* display_;
    int nudges_ = 0;
};

// Waits for messages as the idle program does (WaitMessage), dispatching them, until the
// pointer's motion has arrived; false when it does not come in time.
bool WaitForTheNudge(HWND hWnd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Something in the queue, so that the wait returns once it has taken in what X sent.
        PostMessageA(hWnd, WM_USER, 0, 0);
        // Blocks inside the layer as an idle program would, which is the state in which an exposed
        // window has to be shown again.
        WaitMessage();
        MSG msg{};
        bool moved = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, 1)) {
            // Remembers the motion but keeps draining, so the rest of the queue is dispatched
            // before the test reads the window.
            moved = moved || msg.message == WM_MOUSEMOVE;
            DispatchMessageA(&msg);
        }
        if (moved) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Windows' compositor keeps the last presented frame of a window whose program is idle; here
// the device shows it again when the window is exposed while the program waits for messages,
// and never shows what was drawn but not presented, before the first Present either.
TEST_F(D3d9Window, ExposedWhileWaitingTheWindowShowsTheLastPresentedFrame)
{
    D3DPRESENT_PARAMETERS params = WindowedParameters(DeviceOptions{0, 0});
    CreateDevice(params);
    ASSERT_TRUE(device);
    Cover cover;
    // Drawn but not presented: this green has to stay out of the window when it is exposed.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(cover.Pass(window->handle()));
    cover.Nudge(window->handle());
    ASSERT_TRUE(WaitForTheNudge(window->handle()));
    const Picture before = ReadWindow();
    // ReadWindow returns a picture of width 0 when it fails, and the middle pixel can't be read
    // from that.
    ASSERT_GT(before.width, 10u);
    // What an unpresented window shows instead is left open; it just may not be the green of the
    // back buffer.
    EXPECT_NE(before.at(before.width / 2, before.height / 2), 0xFF00FF00u) << "shown before any Present";

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(ReadWindow().at(5, 5), 0xFF2040C0u);

    // The idle case comes first, because the Clear of the second one changes the back buffer for
    // the rest of the test.
    const struct {
        const char* what;
        bool drawAfterPresent;
    } cases[] = {{"idle after Present", false}, {"cleared after Present", true}};
    for (const auto& c : cases) {
        if (c.drawAfterPresent) {
            ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
        }
        ASSERT_TRUE(cover.Pass(window->handle())) << c.what;
        cover.Nudge(window->handle());
        ASSERT_TRUE(WaitForTheNudge(window->handle())) << c.what;
        const Picture shown = ReadWindow();
        ASSERT_GT(shown.width, 10u) << c.what;
        // Points far apart, so that a window repaired in one part and not in another is noticed.
        const DWORD corners[] = {shown.at(5, 5), shown.at(shown.width - 1, 0), shown.at(0, shown.height - 1),
                                 shown.at(shown.width / 2, shown.height / 2)};
        for (const DWORD pixel : corners) {
            EXPECT_NE(pixel, 0xFFFF00FFu) << c.what << ": the covering window's trail is left";
            EXPECT_NE(pixel, 0xFF00FF00u) << c.what << ": a picture never presented is shown";
            // Once something has been drawn after Present, the old frame itself isn't demanded,
            // just that neither magenta nor green shows.
            if (!c.drawAfterPresent) {
                EXPECT_EQ(pixel, 0xFF2040C0u) << c.what;
            }
        }
    }
    ExpectNoGlError();
}

}  // namespace
}  // namespace vellmora::d3d9::test
