// Whether a text's bytes are fixed for the life of the process: a string literal of the
// executable, in one of its read-only segments (the executable is never unloaded, and writing
// to a literal is undefined). Such a name, recognised once by its address, needs no comparing.
#pragma once

namespace vellmora::d3dx::effect {

bool IsFixedText(const char* text);

}  // namespace vellmora::d3dx::effect
