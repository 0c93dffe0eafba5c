// An instance transform passed in the blend weights, its rows BLENDWEIGHT0 to BLENDWEIGHT3; the
// translation row is the colour too.
struct VertexOut {
    float4 position : POSITION;
    float4 colour : COLOR0;
};

VertexOut Instanced(float4 position : POSITION, float4x4 instance : BLENDWEIGHT) {
    VertexOut o;
    o.position = mul(position, instance);
    o.colour = instance[3];
    return o;
}

float4 Shade(float4 colour : COLOR0) : COLOR0 { return colour; }

technique Instancing { pass { VertexShader = compile vs_3_0 Instanced(); PixelShader = compile ps_3_0 Shade(); } }
