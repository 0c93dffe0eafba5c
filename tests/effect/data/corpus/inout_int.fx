// An int4 handed to an inout float4 parameter, which HLSL converts both ways.
void Halve(inout float4 value) { value *= 0.5; }

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Converted() : COLOR0 {
    int4 counts = int4(2, 0, 1, 2);
    Halve(counts);
    return float4(counts);
}

technique Inout { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Converted(); } }
