// What the Direct3D layer reports through: the layer's log and API guard, and the GL error
// check.
#pragma once

#include <api_guard.h>
#include <d3d9_gl_checks.h>
#include <layer_log.h>
