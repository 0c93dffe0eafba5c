// The soak run's reload mode: the program's frame on the headless device with live content on
// (over a copy of Content/ in a temporary folder), while every effect file is saved again and
// again and each new version is waited for until it is in use. Every tenth round a broken
// version of the ambient effect is saved and then fixed, each colour map is saved anew, the
// device is reset and S is pressed. Prints the live heap and resident memory at intervals and
// how far the live heap moved after the warm-up.
// Arguments: [reloads of each effect] [size]    (defaults: 1000, 64 x 64)
#pragma once

// argv[0] is "--reload". The exit status: 0, or 1 when a reload did not come or a reset failed.
int RunLiveReloadSoak(int argc, char** argv);
