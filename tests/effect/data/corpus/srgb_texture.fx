// Colour maps authored in sRGB, read linear for lighting; the switch is a parameter.
texture Albedo;
bool AlbedoIsSrgb = true;

sampler2D AlbedoLinear = sampler_state {
    Texture = <Albedo>;
    MinFilter = Point;
    MagFilter = Point;
    SRGBTexture = AlbedoIsSrgb;
};

sampler2D AlbedoRaw = sampler_state {
    Texture = <Albedo>;
    MinFilter = Point;
    MagFilter = Point;
    SRGBTexture = FALSE;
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

float4 ShowLinear(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(AlbedoLinear, uv); }
float4 ShowRaw(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(AlbedoRaw, uv); }

technique Linear {
    pass {
        VertexShader = compile vs_2_0 PassThrough();
        PixelShader = compile ps_2_0 ShowLinear();
    }
}

technique Raw {
    pass {
        VertexShader = compile vs_2_0 PassThrough();
        PixelShader = compile ps_2_0 ShowRaw();
    }
}
