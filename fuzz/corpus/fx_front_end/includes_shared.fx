#include "shared.fxh"
float4x4 worldViewProjection;
Shared shared;
texture colourMap;
sampler2D colourSampler = sampler_state { Texture = <colourMap>; MinFilter = Linear; AddressU = Wrap; };
struct VertexOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VertexOut VS(float3 p : POSITION, float2 uv : TEXCOORD0) {
    VertexOut o;
    o.position = mul(float4(p, 1), worldViewProjection);
    o.uv = uv * SHARED_SCALE;
    return o;
}
float4 PS(VertexOut i, uniform float k) : COLOR0 { return tex2D(colourSampler, i.uv) * sharedColour * shared.b * k; }
technique T < string Name = "t"; > {
    pass P0 { ZEnable = true; CullMode = CCW; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(1.0); }
    pass P1 { AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(0.5); }
}
