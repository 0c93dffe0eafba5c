// Two samplers whose names start with an underscore; each technique must show its own one's
// texture, also when it samples only the second.
texture TexA;
texture TexB;
sampler2D _a = sampler_state { Texture = <TexA>; MinFilter = Point; MagFilter = Point; };
sampler2D _b = sampler_state { Texture = <TexB>; MinFilter = Point; MagFilter = Point; };

struct VertexOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOut PassThrough(float4 position : POSITION, float2 uv : TEXCOORD0) {
    VertexOut o;
    o.position = position;
    o.uv = uv;
    return o;
}

float4 ShowA(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(_a, uv); }
float4 ShowB(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(_b, uv); }
// Left half from _a, right half from _b.
float4 Halves(float2 uv : TEXCOORD0) : COLOR0 { return uv.x < 0.5 ? tex2D(_a, uv) : tex2D(_b, uv); }

technique OnlyA { pass { VertexShader = compile vs_2_0 PassThrough(); PixelShader = compile ps_2_0 ShowA(); } }
technique OnlyB { pass { VertexShader = compile vs_2_0 PassThrough(); PixelShader = compile ps_2_0 ShowB(); } }
technique Both { pass { VertexShader = compile vs_2_0 PassThrough(); PixelShader = compile ps_2_0 Halves(); } }
