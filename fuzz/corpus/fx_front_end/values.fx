// Each technique draws a full-screen quad in a colour taken from one kind of parameter.
struct Material
{
    float4 ambient;
    float4 diffuse;
    float shininess;
};

struct Light
{
    float3 pos;
    float4 colour;
    float radius;
};

float4x4 probeMatrix : TRANSFORM < string UIName = "Probe matrix"; >;
float4 probeVector = {1.0, 0.5, 0.25, 1.0};
Material material;
Light lights[3];
float4 initialColour = float4(0.25, 0.5, 0.75, 1.0);
float4 firstColour;
float4 secondColour;
static const float kOne = 1.0;
texture colourTexture;
sampler2D colourSampler = sampler_state
{
    Texture = <colourTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

struct VertexOutput
{
    float4 position : POSITION;
    float4 colour : COLOR0;
};

VertexOutput VS_Matrix(float3 position : POSITION)
{
    VertexOutput output;
    output.position = float4(position, 1.0);
    output.colour = mul(probeVector, probeMatrix);
    return output;
}

float4 VS_Plain(float3 position : POSITION) : POSITION
{
    return float4(position, kOne);
}

struct TexturedOutput
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

TexturedOutput VS_Textured(float3 position : POSITION)
{
    TexturedOutput output;
    output.position = float4(position, 1.0);
    output.uv = position.xy * float2(0.5, -0.5) + 0.5;
    return output;
}

float4 PS_Textured(float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(colourSampler, uv);
}

float4 PS_Varying(VertexOutput input) : COLOR0
{
    return input.colour;
}

float4 PS_Matrix() : COLOR0
{
    return mul(probeVector, probeMatrix);
}

float4 PS_Colour(uniform int which) : COLOR0
{
    if (which == 0) return material.diffuse;
    if (which == 1) return lights[1].colour;
    if (which == 2) return initialColour;
    if (which == 3) return firstColour;
    return secondColour;
}

technique MatrixInVertexShader
{
    pass P0
    {
        VertexShader = compile vs_2_0 VS_Matrix();
        PixelShader = compile ps_2_0 PS_Varying();
    }
}

technique MatrixInPixelShader
{
    pass P0
    {
        VertexShader = compile vs_3_0 VS_Plain();
        PixelShader = compile ps_3_0 PS_Matrix();
    }
}

technique Textured { pass { VertexShader = compile vs_2_0 VS_Textured(); PixelShader = compile ps_2_0 PS_Textured(); } }
technique StructMember { pass { VertexShader = compile vs_2_0 VS_Plain(); PixelShader = compile ps_2_0 PS_Colour(0); } }
technique ArrayElement { pass { VertexShader = compile vs_2_0 VS_Plain(); PixelShader = compile ps_2_0 PS_Colour(1); } }
technique InitialValue { pass { VertexShader = compile vs_2_0 VS_Plain(); PixelShader = compile ps_2_0 PS_Colour(2); } }

technique Additive < string Purpose = "sum of two passes"; >
{
    pass First
    {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 VS_Plain();
        PixelShader = compile ps_2_0 PS_Colour(3);
    }
    pass Second
    {
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        BlendOp = Add;
        VertexShader = compile vs_2_0 VS_Plain();
        PixelShader = compile ps_2_0 PS_Colour(4);
    }
}
