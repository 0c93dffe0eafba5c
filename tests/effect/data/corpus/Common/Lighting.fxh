// Shared lighting helpers.
#include "Palette\Colours.fxh"

float3 AmbientColour() { return PALETTE_AMBIENT; }
