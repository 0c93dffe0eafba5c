// Passes with a shader for one stage only, as post-processing and sprite effects write them:
// the other stage is the device's fixed-function one, moved by SetTransform and fed by the
// vertex declaration.
float4 Tint = {1, 0, 0, 1};
float4x4 WorldViewProjection;

float4 Tinted() : COLOR0 { return Tint; }
float4 VertexColour(float4 colour : COLOR0) : COLOR0 { return colour; }
float4 Coordinates(float2 uv : TEXCOORD0) : COLOR0 { return float4(uv, 0, 1); }

struct Transformed {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

Transformed Transform(float4 position : POSITION, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    Transformed o;
    o.position = mul(position, WorldViewProjection);
    o.colour = colour;
    o.uv = uv;
    return o;
}

technique PixelShaderOnly { pass P { Lighting = false; PixelShader = compile ps_2_0 Tinted(); } }
technique VertexColour { pass P { Lighting = false; PixelShader = compile ps_2_0 VertexColour(); } }
technique LitVertexColour { pass P { Lighting = true; PixelShader = compile ps_2_0 VertexColour(); } }
technique TextureCoordinates { pass P { PixelShader = compile ps_2_0 Coordinates(); } }
technique VertexShaderOnly { pass P { VertexShader = compile vs_2_0 Transform(); } }
technique AlphaTestedVertexShaderOnly {
    pass P { AlphaTestEnable = true; AlphaFunc = Less; AlphaRef = 255; VertexShader = compile vs_2_0 Transform(); }
}
technique NoShaders { pass P { Lighting = false; } }
technique BothShaders {
    pass P { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 VertexColour(); }
}
