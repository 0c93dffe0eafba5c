// Where Direct3D 9 and OpenGL disagree on how a picture is laid out.
#pragma once

namespace vellmora::d3d9 {

// Sets the GL state that makes GL rasterise as Direct3D 9 (the context must be current and
// support clip control). Applied on every context the device makes current for drawing.
void ApplyDirect3DConventions();

}  // namespace vellmora::d3d9
