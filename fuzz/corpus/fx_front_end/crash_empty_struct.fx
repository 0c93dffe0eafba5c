struct I {};
float4 VS(I) : POSITION { return 0; }
float4 PS() : COLOR { return 1; }
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
