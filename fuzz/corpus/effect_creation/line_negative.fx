float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }
#line -5
float4 PS() : COLOR { return undeclared; }
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
