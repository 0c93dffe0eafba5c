// Globals bound to registers, as effects written for hand-set constants do.
float4x4 WorldViewProjection : register(c0);
float4 Tint : register(c4) = {1, 0, 1, 1};
texture Detail;
sampler2D DetailSampler : register(s1) = sampler_state { Texture = <Detail>; };

struct VertexOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOut Transform(float4 position : POSITION, float2 uv : TEXCOORD0) {
    VertexOut o;
    o.position = mul(position, WorldViewProjection);
    o.uv = uv;
    return o;
}

float4 Tinted(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(DetailSampler, uv) * Tint; }

technique Registers { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Tinted(); } }
