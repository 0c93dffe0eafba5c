// An instance transform read from four texture coordinates as one float4x4.
struct VertexOut {
    float4 position : POSITION;
    float4 colour : COLOR0;
};

VertexOut Instanced(float4 position : POSITION, float4x4 instance : TEXCOORD4) {
    VertexOut o;
    o.position = position;
    o.colour = instance[0] + instance[3];
    return o;
}

float4 Shade(float4 colour : COLOR0) : COLOR0 { return colour; }

technique Instances { pass { VertexShader = compile vs_3_0 Instanced(); PixelShader = compile ps_3_0 Shade(); } }
