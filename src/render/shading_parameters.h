// The per-frame effect update: the camera's matrices and eye position, then the values the
// selected lighting effect needs for the frame.
#pragma once

// UpdateCamera, then UpdateShadingParameters. Once per frame, after the lights have moved.
void UpdateEffect();
// Hands matrices, eye position, global ambient, light count (Shader Model 3.0 effect only) and
// the active lights to g_pBlinnPhongEffect. Every result is ignored.
void UpdateShadingParameters();
