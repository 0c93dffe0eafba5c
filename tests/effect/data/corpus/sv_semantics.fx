// Output semantics in their Direct3D 10 spelling, which the Shader Model 3 compiler accepts.
float4 Transform(float4 position : POSITION) : SV_Position { return position; }
float4 Red() : SV_Target { return float4(1, 0, 0, 1); }
float4 Green() : SV_Target0 { return float4(0, 1, 0, 1); }

technique Target { pass { VertexShader = compile vs_3_0 Transform(); PixelShader = compile ps_3_0 Red(); } }
technique Target0 { pass { VertexShader = compile vs_3_0 Transform(); PixelShader = compile ps_3_0 Green(); } }
