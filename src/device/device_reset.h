// Bringing the device back after a loss or a change of presentation parameters, and releasing
// every graphics object.
#pragma once

// Effects and font to their lost state, Reset with g_params, then restore them. False at the
// first failing step; the next call starts over.
bool ResetDevice();
// Releases the content objects of content loading, each only if it exists.
void CleanupApp();
// CleanupApp, then the white texture, the font, the device and the Direct3D object. Safe at
// any stage of start-up and when repeated.
void Cleanup();
