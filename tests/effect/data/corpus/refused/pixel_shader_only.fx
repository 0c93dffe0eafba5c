// A full-screen tint with only a pixel shader, the vertices already in clip space.
float4 Tint = {1, 0, 0, 1};
float4 Tinted() : COLOR0 { return Tint; }
technique T { pass P { PixelShader = compile ps_2_0 Tinted(); } }
