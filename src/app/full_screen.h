// Alt+Enter: the main window becomes a topmost screen-sized pop-up with a full-screen device,
// or goes back to its saved styles and rectangle with a windowed device.
#pragma once

// The result of the device reset that applies the new mode.
bool ToggleFullScreen();
