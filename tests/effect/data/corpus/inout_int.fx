// An int4 handed to an inout float4 parameter, which HLSL converts both ways.
void Halve(inout float4 value) { value *= 0.5; }

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Converted() : COLOR0 {
    int4 counts = int4(2, 0, 1, 2);
    Halve(counts);
    return float4(counts);
}

technique Inout { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Converted(); } }

// A function the file overloads for ints itself keeps its own overloads.
void Scale(inout float2 value) { value *= 2; }
void Scale(inout int2 value) { value *= 3; }
float4 Overloaded() : COLOR0 {
    int2 steps = int2(0, 0);
    Scale(steps);
    return float4(0, 1, 0, 1);
}

technique OwnOverloads { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Overloaded(); } }
