// Screen-space filters as a post-processing library writes them: weights and offsets computed
// from constants, a multi-pass technique, helpers taking inout arguments.
static const int TAPS = 5;
static const float SIGMA = 1.5;
static const float NORMALISE = 1.0 / (sqrt(2 * 3.14159265) * SIGMA);

float2 TexelSize = { 1.0 / 16, 1.0 / 16 };
float Weights[TAPS] = {
    NORMALISE * exp(-4.0 / (2 * SIGMA * SIGMA)),
    NORMALISE * exp(-1.0 / (2 * SIGMA * SIGMA)),
    NORMALISE,
    NORMALISE * exp(-1.0 / (2 * SIGMA * SIGMA)),
    NORMALISE * exp(-4.0 / (2 * SIGMA * SIGMA)),
};
float4 Fade = float4(lerp(float3(0, 0, 0), float3(1, 1, 1), 0.5), 1);
float Exposure < float UIMin = 0.0; float UIMax = 4.0; > = max(1.0, 0.5);
texture Scene;
sampler2D SceneSampler = sampler_state { Texture = <Scene>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

struct ScreenVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

ScreenVertex Screen(float4 position : POSITION, float2 uv : TEXCOORD0) {
    ScreenVertex o;
    o.position = position;
    o.uv = uv;
    return o;
}

void Accumulate(inout float4 sum, float4 tap, float weight) { sum += tap * weight; }

float4 Blur(float2 uv : TEXCOORD0, uniform float2 direction) : COLOR0 {
    float4 sum = 0;
    for (int i = 0; i < TAPS; ++i) {
        Accumulate(sum, tex2D(SceneSampler, uv + direction * TexelSize * (i - TAPS / 2)), Weights[i]);
    }
    return sum;
}

float4 Tonemap(float2 uv : TEXCOORD0) : COLOR0 {
    float4 colour = tex2D(SceneSampler, uv) * Exposure * Fade;
    int4 banded = int4(colour * 4);
    Accumulate(banded, float4(0, 0, 0, 0), 1);
    return float4(banded) / 4;
}

technique SeparableBlur {
    pass Horizontal { ZEnable = false; VertexShader = compile vs_2_0 Screen(); PixelShader = compile ps_2_0 Blur(float2(1, 0)); }
    pass Vertical { ZEnable = false; VertexShader = compile vs_2_0 Screen(); PixelShader = compile ps_2_0 Blur(float2(0, 1)); }
}

technique Tonemapping {
    pass { ZEnable = false; VertexShader = compile vs_3_0 Screen(); PixelShader = compile ps_3_0 Tonemap(); }
}
