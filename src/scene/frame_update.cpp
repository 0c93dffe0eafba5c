#include "scene/frame_update.h"

#include "render/shading_parameters.h"
#include "scene/light_animation.h"
#include "scene/scene_state.h"

int g_framesPerSecond = 0;

void UpdateFrame(float elapsedTimeSec) {
    static float fpsElapsedTime = 0.0f;
    static int fpsFrameCount = 0;

    // The frame that takes the sum past one second belongs to neither interval.
    fpsElapsedTime = fpsElapsedTime + elapsedTimeSec;
    if (fpsElapsedTime > 1.0f) {
        g_framesPerSecond = fpsFrameCount;
        fpsElapsedTime = 0.0f;
        fpsFrameCount = 0;
    } else {
        ++fpsFrameCount;
    }

    if (g_animateLights) {
        UpdateLights(elapsedTimeSec);
    }
    UpdateEffect();
}
