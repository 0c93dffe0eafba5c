// The program's default frame drawn straight on OpenGL, as a GL programmer would write this
// one scene: one uniform block per frame, three room draws, one draw per sphere, the text as
// one indexed draw from a glyph atlas, into a 4x multisampled framebuffer resolved at the end.
// It owns a surfaceless EGL context of its own, so it can share a process with the device.
// The glyph bitmaps and their layout come from the platform's FreeType rasteriser, so that
// both pictures carry the same text; everything on the GL side is this file's own.
#pragma once

#include <d3d9types.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/scene_state.h"

namespace vellmora::reference {

// What changes from frame to frame, in the program's own terms (D3DX row-major matrices).
struct FrameInput {
    float viewProjection[16];
    float cameraPos[3];
    const PointLight* lights = nullptr;
    int lightCount = 0;
    bool drawLights = true;
    const float* globalAmbient = nullptr;
    const Material* wallMaterial = nullptr;
    const Material* floorCeilingMaterial = nullptr;
    const char* text = "";
    D3DCOLOR textColor = 0xFFFFFF00;
    int textLeft = 0, textTop = 0;
};

class ReferenceRenderer {
public:
    // contentDir holds Content/; fontHeight has the GDI meaning. Null with the reason in error.
    static std::unique_ptr<ReferenceRenderer> Create(unsigned width, unsigned height, const std::string& contentDir,
                                                     int fontHeight, std::string& error);
    // Create's error where the driver has no OpenGL 4.5 core context: the reference is written
    // with direct state access, where the device it is measured against needs only 3.3.
    static constexpr const char* kNoContext = "no OpenGL 4.5 core context";
    ~ReferenceRenderer();
    ReferenceRenderer(const ReferenceRenderer&) = delete;
    ReferenceRenderer& operator=(const ReferenceRenderer&) = delete;

    void Frame(const FrameInput& input);
    // Waits for the frame to finish.
    void Finish();
    // The resolved picture as 0xAARRGGBB (alpha forced opaque), top row first.
    void Read(std::vector<DWORD>& argb);

private:
    struct State;
    explicit ReferenceRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vellmora::reference
