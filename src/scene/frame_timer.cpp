/*
 * Measures the time since the previous call and returns a running mean, which evens out jitter in
 * the light motion. All state is in function statics, so every caller shares one clock and an
 * extra call would shorten the next measurement.
 */
#include "scene/frame_timer.h"

#include <cmath>

#include <windows.h>

float GetElapsedTimeInSeconds() {
    static bool timerInitialized = false;
    static LARGE_INTEGER timerFrequency{};
    static float timerSecondsPerCount = 0.0f;
    static LARGE_INTEGER timerLastCount{};
    static float frameTimeHistory[FRAME_TIME_HISTORY_SIZE] = {};
    static int frameTimeCount = 0;
    static float frameTimeAverage = 0.0f;

    if (!timerInitialized) {
        timerInitialized = true;
        QueryPerformanceFrequency(&timerFrequency);
        QueryPerformanceCounter(&timerLastCount);
        // Without a counter frequency every frame measures zero, so nothing moves.
        timerSecondsPerCount =
            timerFrequency.QuadPart > 0 ? static_cast<float>(1.0 / static_cast<double>(timerFrequency.QuadPart)) : 0.0f;
    }

    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Subtracting as 64-bit integers first keeps the precision that large counter values would
    // lose as floats.
    const float elapsed = static_cast<float>(now.QuadPart - timerLastCount.QuadPart) * timerSecondsPerCount;
    // Updated before the check below, so a rejected pause is not measured again. With a mean of
    // 0.016 s, a 3 s pause is off by 2.984 and leaves the history unchanged.
    timerLastCount = now;

    // A pause (window dragged, program inactive) is dropped rather than spread over the lights.
    if (std::fabs(elapsed - frameTimeAverage) < FRAME_TIME_MAX_DEVIATION) {
        for (int i = FRAME_TIME_HISTORY_SIZE - 1; i > 0; --i) {
            frameTimeHistory[i] = frameTimeHistory[i - 1];
        }
        frameTimeHistory[0] = elapsed;
        if (frameTimeCount < FRAME_TIME_HISTORY_SIZE) {
            ++frameTimeCount;
        }
    }

    float sum = 0.0f;
    for (int i = 0; i < frameTimeCount; ++i) {
        sum += frameTimeHistory[i];
    }
    frameTimeAverage = frameTimeCount > 0 ? sum / static_cast<float>(frameTimeCount) : sum;
    return frameTimeAverage;
}
