// A second position stream, as morphing effects read it.
float Blend = 0.5;
float4 Morph(float4 a : POSITION0, float4 b : POSITION1) : POSITION { return lerp(a, b, Blend); }
float4 White() : COLOR0 { return 1; }
technique Morphing { pass { VertexShader = compile vs_2_0 Morph(); PixelShader = compile ps_2_0 White(); } }
