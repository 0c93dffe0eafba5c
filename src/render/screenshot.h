// F12: the frame is saved as it is presented, the back buffer copied into system memory and
// written as a PNG file named vellmora-demo-YYYYMMDD-HHMMSS.png in the folder the demo was
// started from; its path goes to stdout.
#pragma once

// Set by F12; the next frame saves itself and clears it.
extern bool g_screenshotRequested;

// Between EndScene and Present when g_screenshotRequested: saves the finished frame. Never
// throws; a failure is written to stderr and the frame goes on.
void SaveScreenshot();
