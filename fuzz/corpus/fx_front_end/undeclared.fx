float4 colour;

float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }

float4 PS() : COLOR0
{
    return colour * brightness;
}

technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
