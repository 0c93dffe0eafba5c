// Sampler states a material library sets, some from its parameters.
texture Levels;
float Bias = 3.0;
int MaxAniso = 4;

sampler2D LevelSampler = sampler_state {
    Texture = <Levels>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = Point;
    MipMapLodBias = Bias;
    MaxAnisotropy = MaxAniso;
};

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

float4 Show(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(LevelSampler, uv); }

technique Biased {
    pass {
        Lighting = false;
        VertexShader = compile vs_2_0 PassThrough();
        PixelShader = compile ps_2_0 Show();
    }
}
