// A second position stream, as morphing effects read it, and a technique that reads only the first.
float Blend = 0.5;

// The second position first, so that its location is the one the first has elsewhere.
float4 Morph(float4 b : POSITION1, float4 a : POSITION0) : POSITION { return lerp(a, b, Blend); }
float4 Still(float4 a : POSITION0) : POSITION { return a; }
float4 White() : COLOR0 { return 1; }

technique Morphing { pass { VertexShader = compile vs_2_0 Morph(); PixelShader = compile ps_2_0 White(); } }
technique Resting { pass { VertexShader = compile vs_2_0 Still(); PixelShader = compile ps_2_0 White(); } }
