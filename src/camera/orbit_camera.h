// The orbit camera: a target, a distance and an orientation, moved by mouse gestures and turned
// into the view and projection matrices once per frame.
#pragma once

#include <d3dx9math.h>
#include <windows.h>

#include "scene/scene_state.h"

enum MouseMode {
    MOUSE_MODE_NONE = 0,
    MOUSE_MODE_TRACK = 1,
    MOUSE_MODE_DOLLY = 2,
    MOUSE_MODE_ORBIT = 3,
};

constexpr float CAMERA_DISTANCE_DEFAULT = 256.0f;
constexpr float CAMERA_DISTANCE_MIN = 0.01f;
constexpr float CAMERA_DISTANCE_MAX = 512.0f;
constexpr float CAMERA_FOVY = D3DX_PI / 4.0f;
constexpr float CAMERA_ZNEAR = 0.01f;
constexpr float CAMERA_ZFAR = 1000.0f;
constexpr float CAMERA_TRACK_SPEED = 0.5f;
constexpr float CAMERA_DOLLY_SPEED = 1.0f;
constexpr float CAMERA_WHEEL_DOLLY_SPEED = 0.25f;
constexpr float CAMERA_ORBIT_SPEED = 0.3f;
constexpr float CAMERA_PITCH_LIMIT = 90.0f;

extern const D3DXVECTOR3 WORLD_XAXIS;
extern const D3DXVECTOR3 WORLD_YAXIS;

extern D3DXVECTOR3 g_cameraTarget;
extern float g_cameraDistance;
extern D3DXQUATERNION g_cameraOrientation;
// Degrees above the horizontal, within [-90, 90]; negative when looking down.
extern float g_cameraPitch;
extern D3DXVECTOR3 g_cameraXAxis;
extern D3DXVECTOR3 g_cameraYAxis;
extern D3DXVECTOR3 g_cameraZAxis;
extern D3DXVECTOR3 g_cameraPos;
extern D3DXMATRIX g_viewMatrix;
extern D3DXMATRIX g_projMatrix;
extern D3DXMATRIX g_viewProjMatrix;

// Acts on the button, move and wheel messages; ignores every other message.
void ProcessMouseInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The camera half of the per-frame effect update: projection, view, axes and eye position.
void UpdateCamera();
