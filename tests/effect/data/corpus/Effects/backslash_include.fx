// Includes written with Windows separators, one folder up and then down again; the included
// file includes another relative to its own folder.
#include "..\Common\Lighting.fxh"

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Lit() : COLOR0 { return float4(AmbientColour(), 1); }

technique Ambient { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Lit(); } }
