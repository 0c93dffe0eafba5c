// The per-frame update: frame-rate count, light motion and the frame's effect values.
#pragma once

// Frames counted in the last completed interval of just over one second.
extern int g_framesPerSecond;

void UpdateFrame(float elapsedTimeSec);
