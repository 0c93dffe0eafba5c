/*
 * Sends mouse messages to ProcessMouseInput and checks the orbit camera they steer: target,
 * distance, orientation and pitch. UpdateCamera then turns these into eye position, axes and
 * matrices, so tests of the picture call it after the input, while tests of the input read the
 * globals directly. Mouse mode, button count and last pointer position live on between calls,
 * which makes the order of messages matter. A fake window system supplies the client origin and
 * records capture and coordinate conversion calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_window.h"
#include "camera/orbit_camera.h"
#include "fake_win32.h"

namespace {

using vellmora::fakes::FakeWin32;

const double DEG = 3.14159265358979 / 180.0;
const HWND WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x42));

// A tolerance of 0 demands equal values, which suits results that involve no rounding; cases with
// sines and cosines use the default.
void ExpectNear(const D3DXVECTOR3& v, double x, double y, double z, double tolerance = 1e-3) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

class OrbitCamera : public testing::Test {
protected:
    // Also called in the middle of a test to start a new case. The camera and mouse state is
    // global, so whatever is not set here carries over from the test before.
    void SetUp() override {
        vellmora::fakes::ResetFakeWin32();
        FakeWin32().clientOrigin = {300, 200};
        // Bring the mouse state machine back to no buttons, whatever an earlier test left.
        for (int i = 0; i < 4; ++i) {
            // Each release without button flags lowers the button count until it rests at zero,
            // which also ends the current drag.
            ProcessMouseInput(WINDOW, WM_LBUTTONUP, 0, 0);
        }
        // The releases above may have recorded ReleaseCapture calls, and these would spoil the
        // counts that tests compare.
        FakeWin32().calls.clear();
        g_cameraTarget = D3DXVECTOR3(0, 0, 0);
        g_cameraDistance = CAMERA_DISTANCE_DEFAULT;
        g_cameraOrientation = D3DXQUATERNION(0, 0, 0, 1);
        g_cameraPitch = 0;
        g_cameraXAxis = D3DXVECTOR3(1, 0, 0);
        g_cameraYAxis = D3DXVECTOR3(0, 1, 0);
        g_cameraZAxis = D3DXVECTOR3(0, 0, 1);
        g_windowWidth = 800;
        g_windowHeight = 600;
    }

    // MAKELPARAM keeps the low 16 bits of each coordinate, so -20 travels as 0xFFEC and the
    // receiver has to extend the sign.
    static void Send(UINT msg, int x, int y, WPARAM wParam = 0) { ProcessMouseInput(WINDOW, msg, wParam, MAKELPARAM(x, y)); }
    // The wheel delta sits in the high word of wParam and is signed as well.
    static void Wheel(short delta) { ProcessMouseInput(WINDOW, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }
    // Leaves the button down, so a test can go on with further moves; the last position is then
    // x1, y1.
    static void Drag(UINT down, int x0, int y0, int x1, int y1) {
        Send(down, x0, y0);
        Send(WM_MOUSEMOVE, x1, y1);
    }
    static std::size_t Count(const char* function) { return FakeWin32().CallsOf(function).size(); }
};

// Expected numbers in the tests below are worked out from these values: 10 pixels at 0.3 make an
// orbit of 3 degrees, and a wheel step of 120 at 0.25 makes 30 units.
TEST_F(OrbitCamera, ConstantsHaveTheirValues) {
    EXPECT_EQ(CAMERA_DISTANCE_DEFAULT, 256.0f);
    EXPECT_EQ(CAMERA_DISTANCE_MIN, 0.01f);
    EXPECT_EQ(CAMERA_DISTANCE_MAX, 512.0f);
    EXPECT_EQ(CAMERA_FOVY, 0.7853982f);
    EXPECT_EQ(CAMERA_ZNEAR, 0.01f);
    EXPECT_EQ(CAMERA_ZFAR, 1000.0f);
    EXPECT_EQ(CAMERA_TRACK_SPEED, 0.5f);
    EXPECT_EQ(CAMERA_DOLLY_SPEED, 1.0f);
    EXPECT_EQ(CAMERA_WHEEL_DOLLY_SPEED, 0.25f);
    EXPECT_EQ(CAMERA_ORBIT_SPEED, 0.3f);
    EXPECT_EQ(CAMERA_PITCH_LIMIT, 90.0f);
    EXPECT_EQ(DEGREES_TO_RADIANS, 0.017453292f);
    EXPECT_EQ(MOUSE_MODE_NONE, 0);
    EXPECT_EQ(MOUSE_MODE_TRACK, 1);
    EXPECT_EQ(MOUSE_MODE_DOLLY, 2);
    EXPECT_EQ(MOUSE_MODE_ORBIT, 3);
}

TEST_F(OrbitCamera, FirstFrameLooksAlongZFromBehindTheOrigin) {
    UpdateCamera();
    ExpectNear(g_cameraPos, 0, 0, -256, 0);
    ExpectNear(g_cameraXAxis, 1, 0, 0, 0);
    ExpectNear(g_cameraYAxis, 0, 1, 0, 0);
    ExpectNear(g_cameraZAxis, 0, 0, 1, 0);

    // View: no rotation, the eye 256 behind. Projection: 45 degrees, aspect 800 / 600.
    EXPECT_EQ(g_viewMatrix._41, 0.0f);
    EXPECT_EQ(g_viewMatrix._42, 0.0f);
    EXPECT_EQ(g_viewMatrix._43, 256.0f);
    EXPECT_EQ(g_viewMatrix._44, 1.0f);
    // Cotangent of half the field of view: 1 / tan(22.5 degrees) is about 2.414.
    const double yScale = 1.0 / std::tan(3.14159265358979 / 8);
    // Depth scale far / (far - near), about 1.00001. In the last row below, the eye distance 256
    // becomes both the w value and part of the depth, because vectors are rows and the view
    // translation is multiplied by the projection.
    const double q = 1000.0 / (1000.0 - 0.01);
    const double expected[4][4] = {
        {yScale / (800.0 / 600.0), 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, q, 1}, {0, 0, 256 * q - 0.01 * q, 256}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The allowed error grows with the size of the entry, from 0.0001 at zero to about
            // 0.026 at 256.
            EXPECT_NEAR(g_viewProjMatrix.m[r][c], expected[r][c], 1e-4 * (1 + std::fabs(expected[r][c]))) << r << c;
        }
    }
}

TEST_F(OrbitCamera, ProjectionFollowsTheClientSizeEveryFrame) {
    UpdateCamera();
    const float before = g_projMatrix._11;
    g_windowWidth = 600;
    UpdateCamera();
    // The aspect falls from 800 / 600 to 1, so the horizontal scale grows by 4 / 3 and then equals
    // the vertical one.
    EXPECT_FLOAT_EQ(g_projMatrix._11, before * (800.0f / 600.0f));
    EXPECT_FLOAT_EQ(g_projMatrix._11, g_projMatrix._22);
    // A client area without height is projected with an aspect of 1.
    g_windowHeight = 0;
    UpdateCamera();
    EXPECT_FLOAT_EQ(g_projMatrix._11, g_projMatrix._22);
}

// One right drag from the start position, with the eye and the pitch expected after the next
// camera update.
struct OrbitCase {
    const char* what;
    int dx, dy;  // pointer motion in pixels
    double eye[3];
    float pitch;
};

TEST_F(OrbitCamera, RightDragOrbitsAboutTheTarget) {
    // Offsets of the eye after 3 degrees on a circle of radius 256: about 13.4 sideways and 255.7
    // back.
    const double s3 = 256 * std::sin(3 * DEG), c3 = 256 * std::cos(3 * DEG);
    const OrbitCase cases[] = {
        {"10 right: heading -3 degrees", 10, 0, {-s3, 0, -c3}, 0.0f},
        {"10 left: heading +3 degrees", -10, 0, {s3, 0, -c3}, 0.0f},
        {"10 down: pitch -3 degrees", 0, 10, {0, s3, -c3}, -3.0f},
        {"10 up: pitch +3 degrees", 0, -10, {0, -s3, -c3}, 3.0f},
        {"400 down: pitch cut to -90", 0, 400, {0, 256, 0}, -90.0f},
        {"400 up: pitch cut to +90", 0, -400, {0, -256, 0}, 90.0f},
    };
    for (const OrbitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the untouched start orientation; without this, the drags would add up
        // over the loop.
        SetUp();
        UpdateCamera();
        // A move of 400 pixels asks for 120 degrees, of which 90 are applied, so the last two
        // cases end exactly above and below the target.
        Drag(WM_RBUTTONDOWN, 50, 50, 50 + c.dx, 50 + c.dy);
        UpdateCamera();
        ExpectNear(g_cameraPos, c.eye[0], c.eye[1], c.eye[2]);
        EXPECT_NEAR(g_cameraPitch, c.pitch, 1e-5);
        // A heading never tilts the horizon.
        EXPECT_NEAR(g_cameraXAxis.y, 0.0, 1e-6);
        Send(WM_RBUTTONUP, 50 + c.dx, 50 + c.dy);
    }
}

TEST_F(OrbitCamera, PitchStopsAtTheBoundAndTiltsBackAtOnce) {
    Drag(WM_RBUTTONDOWN, 0, 0, 0, 400);
    UpdateCamera();
    ASSERT_EQ(g_cameraPitch, -90.0f);
    ExpectNear(g_cameraPos, 0, 256, 0);

    // Further down and sideways: only the heading applies; the eye stays above the target.
    Send(WM_MOUSEMOVE, 30, 450);
    UpdateCamera();
    EXPECT_EQ(g_cameraPitch, -90.0f);
    ExpectNear(g_cameraPos, 0, 256, 0);
    ExpectNear(g_cameraXAxis, std::cos(9 * DEG), 0, -std::sin(9 * DEG));

    // Back up by 10 pixels: 3 degrees at once, not after undoing the cut-off 30 degrees.
    g_cameraOrientation = D3DXQUATERNION(0, 0, 0, 1);
    g_cameraPitch = 0;
    Send(WM_MOUSEMOVE, 30, 850);  // 400 down from the last position
    UpdateCamera();
    Send(WM_MOUSEMOVE, 30, 840);
    UpdateCamera();
    EXPECT_NEAR(g_cameraPitch, -87.0f, 1e-4);
    ExpectNear(g_cameraPos, 0, 256 * std::sin(87 * DEG), -256 * std::cos(87 * DEG));
}

TEST_F(OrbitCamera, CameraUpdateNormalisesTheOrientationInPlace) {
    g_cameraOrientation = D3DXQUATERNION(0, 0, 0, 2);
    g_cameraTarget = D3DXVECTOR3(1, 2, 3);
    g_cameraDistance = 10;
    UpdateCamera();
    EXPECT_EQ(g_cameraOrientation.w, 1.0f);
    // The eye lies 10 units behind the target along z: 3 - 10 = -7. The translation row below
    // holds its negative, as there is no rotation.
    ExpectNear(g_cameraPos, 1, 2, -7, 1e-6);
    // The translation row takes the eye to the origin of view space.
    EXPECT_FLOAT_EQ(g_viewMatrix._41, -1.0f);
    EXPECT_FLOAT_EQ(g_viewMatrix._42, -2.0f);
    EXPECT_FLOAT_EQ(g_viewMatrix._43, 7.0f);
}

// A start distance, a wheel step and the distance after it. For example, 256 - 120 * 0.25 = 226,
// while 10 - 30 would be negative and ends at the lower bound.
struct WheelCase {
    float distance;
    short delta;
    float expected;
};

TEST_F(OrbitCamera, WheelDolliesWithinTheBoundsInAnyMode) {
    const WheelCase cases[] = {
        {256, 120, 226}, {256, -120, 286}, {10, 120, 0.01f}, {500, -120, 512}, {256, 240, 196}, {256, 0, 256},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.delta);
        g_cameraDistance = c.distance;
        Wheel(c.delta);
        EXPECT_EQ(g_cameraDistance, c.expected);
    }
    // During a left drag the wheel still dollies and leaves the drag's positions alone.
    g_cameraDistance = 256;
    Send(WM_LBUTTONDOWN, 10, 10);
    Wheel(120);
    EXPECT_EQ(g_cameraDistance, 226.0f);
    // 4 pixels from the press at x = 10 give -2. Had the wheel message stored its own position,
    // the difference would come out otherwise.
    Send(WM_MOUSEMOVE, 14, 10);
    ExpectNear(g_cameraTarget, -2, 0, 0, 0);
}

TEST_F(OrbitCamera, LeftDragTracksTheTargetWithThePointer) {
    // Right and down: the target moves along the negative right axis and the up axis.
    Drag(WM_LBUTTONDOWN, 10, 10, 20, 30);
    // 10 pixels right at 0.5 give -5 along the right axis, and 20 pixels down give +10 along the
    // up axis.
    ExpectNear(g_cameraTarget, -5, 10, 0, 0);

    // With turned axes, the last frame's axes are used.
    g_cameraTarget = D3DXVECTOR3(0, 0, 0);
    g_cameraXAxis = D3DXVECTOR3(0, 0, 1);
    g_cameraYAxis = D3DXVECTOR3(1, 0, 0);
    // From (20, 30) this is 4 right and 4 up: -2 along the right axis, now z, and -2 along the up
    // axis, now x. No camera update runs in between, so the axes set by hand are the ones in use.
    Send(WM_MOUSEMOVE, 24, 26);
    ExpectNear(g_cameraTarget, -2, 0, -2, 0);
}

TEST_F(OrbitCamera, MiddleDragDolliesVerticallyWithinTheBounds) {
    Drag(WM_MBUTTONDOWN, 100, 100, 170, 70);  // up 30, horizontal motion ignored
    EXPECT_EQ(g_cameraDistance, 226.0f);
    // 226 + 400 = 626 is cut to 512. The large move up that follows would give a negative distance
    // and stops at 0.01.
    Send(WM_MOUSEMOVE, 170, 470);  // down 400
    EXPECT_EQ(g_cameraDistance, 512.0f);
    Send(WM_MOUSEMOVE, 170, -1000);
    EXPECT_EQ(g_cameraDistance, 0.01f);
}

TEST_F(OrbitCamera, PositionsAreSigned16BitAndInScreenCoordinates) {
    // Left of and above the client area: negative client coordinates.
    Drag(WM_LBUTTONDOWN, -20, -8, -10, -8);
    ExpectNear(g_cameraTarget, -5, 0, 0, 0);
    const auto conversions = FakeWin32().CallsOf("ClientToScreen");
    // One conversion for the press and one for the move.
    ASSERT_EQ(conversions.size(), 2u);
    EXPECT_EQ(conversions[0].args[0], reinterpret_cast<std::intptr_t>(WINDOW));
    EXPECT_EQ(conversions[0].args[1], -20);
    EXPECT_EQ(conversions[0].args[2], -8);

    // The window moved by 10 pixels under a still pointer: a 10-pixel screen difference.
    g_cameraTarget = D3DXVECTOR3(0, 0, 0);
    FakeWin32().clientOrigin.x += 10;
    // The client coordinates equal those of the last move, so a difference taken in client
    // coordinates would be zero and the target would stay put.
    Send(WM_MOUSEMOVE, -10, -8);
    ExpectNear(g_cameraTarget, -5, 0, 0, 0);
}

TEST_F(OrbitCamera, NewestPressDecidesAndReleaseHandsOverLeftThenRightThenMiddle) {
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_RBUTTONDOWN, 0, 0);
    Send(WM_MBUTTONDOWN, 0, 0);
    // Each press asks for the capture, not just the first.
    EXPECT_EQ(Count("SetCapture"), 3u);
    Send(WM_MOUSEMOVE, 0, -30);
    EXPECT_EQ(g_cameraDistance, 226.0f) << "middle pressed last: dolly";

    // Two buttons are still down, so the mode is chosen from the flags in wParam. The next move is
    // 10 pixels down, which as an orbit gives -3 degrees of pitch.
    Send(WM_LBUTTONUP, 0, -30, MK_RBUTTON | MK_MBUTTON);
    Send(WM_MOUSEMOVE, 0, -20);
    EXPECT_NEAR(g_cameraPitch, -3.0f, 1e-5) << "right before middle: orbit";

    Send(WM_LBUTTONDOWN, 0, -20);
    // The flags still name the right button although it is the one released. The left flag is
    // looked at first, so the drag becomes a track.
    Send(WM_RBUTTONUP, 0, -20, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    Send(WM_MOUSEMOVE, 10, -20);
    ExpectNear(g_cameraTarget, -5, 0, 0, 1e-6);  // left before right: track

    Send(WM_LBUTTONUP, 10, -20, MK_MBUTTON);
    Send(WM_MOUSEMOVE, 10, -10);
    // 226 + 10: the distance is unchanged since the first dolly, because orbit and track do not
    // touch it.
    EXPECT_EQ(g_cameraDistance, 236.0f) << "only middle left: dolly";
    // One button is still down, so the capture has to stay.
    EXPECT_EQ(Count("ReleaseCapture"), 0u);
}

TEST_F(OrbitCamera, ReleaseWithoutButtonFlagsKeepsTheMode) {
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_RBUTTONDOWN, 0, 0);
    Send(WM_LBUTTONUP, 0, 0, 0);  // count 1, no flags: still orbiting
    Send(WM_MOUSEMOVE, 0, 10);
    EXPECT_NEAR(g_cameraPitch, -3.0f, 1e-5);
}

TEST_F(OrbitCamera, LeftRightReleaseRightContinuesTrackingUntilLeftIsUp) {
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_RBUTTONDOWN, 0, 0);
    // The count drops from 2 to 1, so the capture is kept and the left flag picks the mode. The
    // pitch check below shows that orbiting has ended.
    Send(WM_RBUTTONUP, 0, 0, MK_LBUTTON);
    EXPECT_EQ(Count("ReleaseCapture"), 0u);
    Send(WM_MOUSEMOVE, 10, 0);
    ExpectNear(g_cameraTarget, -5, 0, 0, 0);
    EXPECT_EQ(g_cameraPitch, 0.0f);

    Send(WM_LBUTTONUP, 10, 0, 0);
    EXPECT_EQ(Count("ReleaseCapture"), 1u);
    EXPECT_EQ(FakeWin32().capture, nullptr);
    // With the count at zero no mode is active, so even a large move must leave target and
    // distance alone.
    Send(WM_MOUSEMOVE, 50, 50);
    ExpectNear(g_cameraTarget, -5, 0, 0, 0);
    EXPECT_EQ(g_cameraDistance, 256.0f);
}

TEST_F(OrbitCamera, ReleaseAtCountZeroStaysAtZero) {
    // SetUp has already brought the count to zero, so this is one release too many. It still gives
    // up the capture.
    Send(WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(Count("ReleaseCapture"), 1u);
    Send(WM_MOUSEMOVE, 40, 40);
    EXPECT_EQ(g_cameraOrientation, D3DXQUATERNION(0, 0, 0, 1));

    // Had the count gone below zero, releasing right here would end the drag.
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_RBUTTONDOWN, 0, 0);
    // Counting 0, 1, 2, 1 keeps the drag going. From -1 the same messages would end at 0 and
    // release the capture a second time.
    Send(WM_RBUTTONUP, 0, 0, MK_LBUTTON);
    EXPECT_EQ(Count("ReleaseCapture"), 1u);
    Send(WM_MOUSEMOVE, 10, 0);
    ExpectNear(g_cameraTarget, -5, 0, 0, 0);
}

TEST_F(OrbitCamera, MoveWithoutMotionChangesNothing) {
    const UINT presses[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    for (UINT press : presses) {
        SCOPED_TRACE(press);
        // The squares add up to 0.95, so a normalising step or a multiplication by an identity
        // rotation followed by one would change the values and be noticed.
        g_cameraOrientation = D3DXQUATERNION(0.1f, 0.2f, 0.3f, 0.9f);  // not normalised on purpose
        Drag(press, 7, 9, 7, 9);
        EXPECT_EQ(g_cameraOrientation, D3DXQUATERNION(0.1f, 0.2f, 0.3f, 0.9f));
        ExpectNear(g_cameraTarget, 0, 0, 0, 0);
        EXPECT_EQ(g_cameraDistance, 256.0f);
        EXPECT_EQ(g_cameraPitch, 0.0f);
        // Each button-up message has the number of its button-down message plus one, which lets
        // one line release whichever button was pressed.
        Send(press + 1, 7, 9);
    }
}

TEST_F(OrbitCamera, OtherMessagesAreIgnored) {
    const UINT others[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_KEYDOWN, WM_CHAR, WM_SIZE};
    for (UINT msg : others) {
        ProcessMouseInput(WINDOW, msg, MK_LBUTTON, MAKELPARAM(5, 5));
    }
    // If one of the messages above had started a drag, this distant move would shift the target,
    // the distance or the orientation.
    Send(WM_MOUSEMOVE, 100, 100);
    EXPECT_TRUE(FakeWin32().CallsOf("SetCapture").empty());
    EXPECT_TRUE(FakeWin32().CallsOf("ReleaseCapture").empty());
    ExpectNear(g_cameraTarget, 0, 0, 0, 0);
    EXPECT_EQ(g_cameraDistance, 256.0f);
    EXPECT_EQ(g_cameraOrientation, D3DXQUATERNION(0, 0, 0, 1));
}

}  // namespace
