// A colour in a texture coordinate past the eighth, as effects with many per-vertex values pass it.
struct VertexOut {
    float4 position : POSITION;
    float4 colour : COLOR0;
};

VertexOut Tinted(float4 position : POSITION, float4 tint : TEXCOORD8) {
    VertexOut o;
    o.position = position;
    o.colour = tint;
    return o;
}

float4 Shade(float4 colour : COLOR0) : COLOR0 { return colour; }

technique Tint { pass { VertexShader = compile vs_3_0 Tinted(); PixelShader = compile ps_3_0 Shade(); } }
