// Shaders written for the first shader models.
float4 Colour = {0, 0, 1, 1};

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Flat() : COLOR0 { return Colour; }

technique Model1 { pass { VertexShader = compile vs_1_1 Transform(); PixelShader = compile ps_1_1 Flat(); } }
technique Model14 { pass { VertexShader = compile vs_1_1 Transform(); PixelShader = compile ps_1_4 Flat(); } }
