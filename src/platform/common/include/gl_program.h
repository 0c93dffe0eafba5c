// The one way the platform layer turns GLSL into a GL program.
#pragma once

#include <gl_object.h>

#include <string>

namespace vellmora {

// Compiles both stages and links them; on failure an empty object, with the driver's log of
// the step that failed in log.
GlObject CompileAndLinkGlProgram(const std::string& vertexGlsl, const std::string& fragmentGlsl, std::string& log);

}  // namespace vellmora
