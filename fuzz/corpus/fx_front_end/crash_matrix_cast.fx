float4 VS(float1 n : NORMAL) : POSITION { return float4(mul(n, (float3x3)undeclaredMatrix), 1); }
float4 PS() : COLOR { return 1; }
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
