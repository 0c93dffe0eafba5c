// Written on Windows, where names are found whatever their case: the folder and the file are
// named here as they are not on disk.
#include "..\COMMON\lighting.FXH"

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Lit() : COLOR0 { return float4(AmbientColour(), 1); }

technique Ambient { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Lit(); } }
