// Live content (--watch): the effect files, the files they include and the colour maps are
// watched while the program runs; a changed file is loaded again off the frame loop and the new
// object takes the old one's place between two frames, with the old one's parameters and
// technique. A file that fails to load keeps the last good version in use, and its error is
// shown at the bottom-left of the window until a good version is saved.
#pragma once

#include <string>

// The error text shown at the bottom-left; empty while every file loaded.
extern std::string g_liveContentErrors;

// After a successful start-up: watches the content files that were loaded and starts the loader
// thread. False when the kernel gives no file notifications; the program then runs without.
bool StartLiveContent();
// At a frame boundary, before the frame's update: puts every finished reload in place. Never
// waits for the loader thread and never throws.
void ApplyLiveContent();
// Draws g_liveContentErrors at the bottom-left; between BeginScene and EndScene.
void RenderLiveContentErrors();
// Stops the loader thread; before Cleanup.
void StopLiveContent();
