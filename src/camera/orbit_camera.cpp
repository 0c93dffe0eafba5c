/*
 * Moves a camera around a target point from mouse messages and derives its matrices from the
 * result. Dragging changes the target, the distance or the orientation, depending on the button,
 * and the wheel changes the distance. These values are shared globals; axes, eye position and
 * matrices follow when UpdateCamera runs. Until then they are stale, and panning uses the axes of
 * the last update.
 */
#include "camera/orbit_camera.h"

#include "app/app_window.h"

const D3DXVECTOR3 WORLD_XAXIS(1.0f, 0.0f, 0.0f);
const D3DXVECTOR3 WORLD_YAXIS(0.0f, 1.0f, 0.0f);

D3DXVECTOR3 g_cameraTarget(0.0f, 0.0f, 0.0f);
float g_cameraDistance = CAMERA_DISTANCE_DEFAULT;
D3DXQUATERNION g_cameraOrientation(0.0f, 0.0f, 0.0f, 1.0f);
// The pitch summed up so far, in degrees, kept beside the quaternion so that it can be limited.
float g_cameraPitch = 0.0f;
D3DXVECTOR3 g_cameraXAxis(1.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_cameraYAxis(0.0f, 1.0f, 0.0f);
D3DXVECTOR3 g_cameraZAxis(0.0f, 0.0f, 1.0f);
D3DXVECTOR3 g_cameraPos(0.0f, 0.0f, 0.0f);
D3DXMATRIX g_viewMatrix;
D3DXMATRIX g_projMatrix;
D3DXMATRIX g_viewProjMatrix;

namespace {

// A message's client position, signed 16 bits per axis, in screen coordinates.
POINT ScreenPosition(HWND hWnd, LPARAM lParam) {
    // While the mouse is captured, positions left of or above the client area are negative, and
    // these macros keep the sign. Screen coordinates also keep the differences right if the window
    // moves.
    POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hWnd, &position);
    return position;
}

void ClampDistance() {
    if (g_cameraDistance > CAMERA_DISTANCE_MAX) {
        g_cameraDistance = CAMERA_DISTANCE_MAX;
    }
    if (g_cameraDistance < CAMERA_DISTANCE_MIN) {
        g_cameraDistance = CAMERA_DISTANCE_MIN;
    }
}

// Moves the target against the pointer along the camera's right axis. Screen y grows downwards, so
// the vertical part is added along the up axis instead of subtracted.
void Track(const POINT& last, const POINT& current) {
    const float dx = static_cast<float>(current.x - last.x) * CAMERA_TRACK_SPEED;
    const float dy = static_cast<float>(current.y - last.y) * CAMERA_TRACK_SPEED;
    g_cameraTarget.x = g_cameraTarget.x - g_cameraXAxis.x * dx;
    g_cameraTarget.y = g_cameraTarget.y - g_cameraXAxis.y * dx;
    g_cameraTarget.z = g_cameraTarget.z - g_cameraXAxis.z * dx;
    g_cameraTarget.x = g_cameraTarget.x + g_cameraYAxis.x * dy;
    g_cameraTarget.y = g_cameraTarget.y + g_cameraYAxis.y * dy;
    g_cameraTarget.z = g_cameraTarget.z + g_cameraYAxis.z * dy;
}

void Dolly(const POINT& last, const POINT& current) {
    // Dragging up makes this positive, which takes it off the distance; dragging down adds to it.
    const float d = static_cast<float>(last.y - current.y);
    g_cameraDistance = g_cameraDistance - d * CAMERA_DOLLY_SPEED;
    ClampDistance();
}

void Orbit(const POINT& last, const POINT& current) {
    float heading = static_cast<float>(last.x - current.x) * CAMERA_ORBIT_SPEED;
    float pitch = static_cast<float>(last.y - current.y) * CAMERA_ORBIT_SPEED;

    // Only the part of the pitch that reaches the bound is applied.
    g_cameraPitch = g_cameraPitch + pitch;
    if (g_cameraPitch > CAMERA_PITCH_LIMIT) {
        // With a limit of 90, a pitch of 85 and a step of 10, the sum is 95 and the applied step
        // becomes 90 - (95 - 10) = 5. Orientation and summed pitch therefore stay in step.
        pitch = CAMERA_PITCH_LIMIT - (g_cameraPitch - pitch);
        g_cameraPitch = CAMERA_PITCH_LIMIT;
    } else if (g_cameraPitch < -CAMERA_PITCH_LIMIT) {
        pitch = -CAMERA_PITCH_LIMIT - (g_cameraPitch - pitch);
        g_cameraPitch = -CAMERA_PITCH_LIMIT;
    }

    heading = heading * DEGREES_TO_RADIANS;
    pitch = pitch * DEGREES_TO_RADIANS;

    D3DXQUATERNION rotation;
    // Heading about the world's vertical first, pitch about the camera's own right axis last,
    // so a heading never tilts the horizon.
    if (heading != 0.0f) {
        D3DXQuaternionRotationAxis(&rotation, &WORLD_YAXIS, heading);
        D3DXQuaternionMultiply(&g_cameraOrientation, &rotation, &g_cameraOrientation);
    }
    if (pitch != 0.0f) {
        D3DXQuaternionRotationAxis(&rotation, &WORLD_XAXIS, pitch);
        D3DXQuaternionMultiply(&g_cameraOrientation, &g_cameraOrientation, &rotation);
    }
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void ProcessMouseInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The statics carry a drag from one message to the next.
    static MouseMode mouseMode = MOUSE_MODE_NONE;
    static int mouseCaptureCount = 0;
    static POINT lastMousePos{0, 0};
    static POINT currentMousePos{0, 0};

    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // Counts the buttons held, so the capture lasts until the final one is released. The
            // button pressed latest chooses the mode.
            ++mouseCaptureCount;
            mouseMode = msg == WM_LBUTTONDOWN   ? MOUSE_MODE_TRACK
                        : msg == WM_MBUTTONDOWN ? MOUSE_MODE_DOLLY
                                                : MOUSE_MODE_ORBIT;
            SetCapture(hWnd);
            // The drag starts here, so the first move is measured from the press and does not
            // jump.
            lastMousePos = ScreenPosition(hWnd, lParam);
            break;

        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            --mouseCaptureCount;
            if (mouseCaptureCount <= 0) {
                // A release whose press was not seen here would take the count below zero, so it
                // is set back.
                mouseCaptureCount = 0;
                mouseMode = MOUSE_MODE_NONE;
                ReleaseCapture();
            } else if ((wParam & MK_LBUTTON) != 0) {
                mouseMode = MOUSE_MODE_TRACK;
            } else if ((wParam & MK_RBUTTON) != 0) {
                mouseMode = MOUSE_MODE_ORBIT;
            } else if ((wParam & MK_MBUTTON) != 0) {
                mouseMode = MOUSE_MODE_DOLLY;
            }
            break;

        case WM_MOUSEMOVE:
            currentMousePos = ScreenPosition(hWnd, lParam);
            switch (mouseMode) {
                case MOUSE_MODE_TRACK:
                    Track(lastMousePos, currentMousePos);
                    break;
                case MOUSE_MODE_DOLLY:
                    Dolly(lastMousePos, currentMousePos);
                    break;
                case MOUSE_MODE_ORBIT:
                    Orbit(lastMousePos, currentMousePos);
                    break;
                case MOUSE_MODE_NONE:
                    break;
            }
            // Updated without a drag too, so each step covers just the movement since the previous
            // message.
            lastMousePos = currentMousePos;
            break;

        case WM_MOUSEWHEEL:
            // Turning the wheel forward gives a positive delta, 120 per notch on a standard wheel,
            // which is subtracted from the distance.
            g_cameraDistance =
                g_cameraDistance - static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) * CAMERA_WHEEL_DOLLY_SPEED;
            ClampDistance();
            break;

        default:
            break;
    }
}

// Works in a fixed order: the orientation gives the rotation, the rotation gives the axes, the
// axes give the eye, and the eye gives the translation.
void UpdateCamera() {
    // A client area without height has no aspect; such a frame is projected square.
    const float aspect = g_windowHeight != 0
                             ? static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight)
                             : 1.0f;
    D3DXMatrixPerspectiveFovLH(&g_projMatrix, CAMERA_FOVY, aspect, CAMERA_ZNEAR, CAMERA_ZFAR);

    // Repeated multiplication lets rounding errors build up, and the matrix is a pure rotation
    // just for a unit quaternion.
    D3DXQuaternionNormalize(&g_cameraOrientation, &g_cameraOrientation);
    D3DXMatrixRotationQuaternion(&g_viewMatrix, &g_cameraOrientation);

    // Direct3D uses row vectors, so the camera's world-space axes are the columns of the view
    // rotation.
    g_cameraXAxis = D3DXVECTOR3(g_viewMatrix._11, g_viewMatrix._21, g_viewMatrix._31);
    g_cameraYAxis = D3DXVECTOR3(g_viewMatrix._12, g_viewMatrix._22, g_viewMatrix._32);
    g_cameraZAxis = D3DXVECTOR3(g_viewMatrix._13, g_viewMatrix._23, g_viewMatrix._33);

    // The eye stands behind the target, looking at it along the z axis.
    const float back = -g_cameraDistance;
    // With no rotation, the target at the origin and a distance of 5, the eye is at (0, 0, -5).
    // Then _43 becomes 5, which puts the target 5 units ahead in view space.
    g_cameraPos = D3DXVECTOR3(g_cameraTarget.x + g_cameraZAxis.x * back, g_cameraTarget.y + g_cameraZAxis.y * back,
                              g_cameraTarget.z + g_cameraZAxis.z * back);

    g_viewMatrix._41 = -Dot(g_cameraXAxis, g_cameraPos);
    g_viewMatrix._42 = -Dot(g_cameraYAxis, g_cameraPos);
    g_viewMatrix._43 = -Dot(g_cameraZAxis, g_cameraPos);

    // With row vectors the view transform comes first and the projection second; swapping them
    // would give a different matrix.
    D3DXMatrixMultiply(&g_viewProjMatrix, &g_viewMatrix, &g_projMatrix);
}
