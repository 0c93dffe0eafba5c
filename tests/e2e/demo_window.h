// Where the demo's picture sits on the virtual 1920x1080 screen while its window is at its start
// place: the client area, half the screen and centred, with the status text in its top-left corner.
#pragma once

#include "x_session.h"

namespace vellmora::e2e {

inline constexpr int CLIENT_X = 480, CLIENT_Y = 270, CLIENT_W = 960, CLIENT_H = 540;
inline constexpr Area CLIENT{CLIENT_X, CLIENT_Y, CLIENT_X + CLIENT_W, CLIENT_Y + CLIENT_H};
// The status text, and the band below it that only the help text reaches.
inline constexpr Area TEXT{CLIENT_X, CLIENT_Y, CLIENT_X + 260, CLIENT_Y + 125};
inline constexpr Area BELOW_STATUS_TEXT{CLIENT_X, CLIENT_Y + 140, CLIENT_X + 260, CLIENT_Y + 240};
// The frame rate line, the one part of a frozen frame that changes by itself.
inline constexpr Area FPS_LINE{CLIENT_X, CLIENT_Y, CLIENT_X + 260, CLIENT_Y + 17};

}  // namespace vellmora::e2e
