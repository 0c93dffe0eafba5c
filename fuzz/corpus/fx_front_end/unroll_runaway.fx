float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }
float4 PS(float2 t : TEXCOORD0) : COLOR
{
    float x = t.x;
    [unroll] for (int i = 0; i < 100000000; ++i) x = sin(x) + 0.5;
    return x;
}
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_3_0 PS(); } }
