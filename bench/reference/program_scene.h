// The reference's frame input taken from the program's own scene, camera and overlay state,
// so that both draw the same frame.
#pragma once

#include <cstddef>

#include "reference_renderer.h"

namespace vellmora::reference {

// The overlay's status text as the program shows it when the help is hidden.
void ComposeStatusText(char* text, std::size_t size);

// The scene as the program last updated it; text is kept by the caller.
FrameInput ProgramFrameInput(const char* text);

// The program's font height: 10 points at the screen's vertical resolution.
int ProgramFontHeight();

}  // namespace vellmora::reference
