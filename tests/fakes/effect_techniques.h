// The techniques of the content's effect files and their pass counts, in file order: the one
// record that the program tests' stand-in effects are built from and that the content tests
// check against the real files.
#pragma once

#include <windows_types.h>

#include <string>
#include <utility>
#include <vector>

namespace vellmora::fakes {

using TechniquePasses = std::vector<std::pair<std::string, UINT>>;

inline const TechniquePasses AMBIENT_TECHNIQUES{{"AmbientLighting", 1}};
inline const TechniquePasses SM20_TECHNIQUES{{"PerPixelPointLightingSinglePass", 1},
                                             {"PerPixelPointLightingMultiPass", 2}};
inline const TechniquePasses SM30_TECHNIQUES{{"PerPixelPointLighting", 1}};

}  // namespace vellmora::fakes
