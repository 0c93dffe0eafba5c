// Included relative to the including file.
#define INCLUDED_COLOUR (includedColour * SCALE)
float4 includedColour = {0.5, 0.25, 1.0, 1.0};
