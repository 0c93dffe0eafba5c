// A pass whose cull mode is a number the device refuses: the pass must fail, not draw.
float4 colour = float4(1.0, 1.0, 1.0, 1.0);

float4 VS_Plain(float3 position : POSITION) : POSITION
{
    return float4(position, 1.0);
}

float4 PS_Colour() : COLOR0
{
    return colour;
}

technique RefusedCullMode
{
    pass P0
    {
        CullMode = 9;
        VertexShader = compile vs_2_0 VS_Plain();
        PixelShader = compile ps_2_0 PS_Colour();
    }
}
