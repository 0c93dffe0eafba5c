// Saved with a UTF-8 byte-order mark, as some editors on Windows do.
float4 Tint = {0.0, 0.0, 1.0, 1.0};

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Flat() : COLOR0 { return Tint; }

technique Marked { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Flat(); } }
