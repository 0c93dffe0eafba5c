// Unlit colour: the light spheres, drawn in "ambientColor" scaled by "ambientIntensity".

float4x4 worldViewProjectionMatrix;
float ambientIntensity = 1.0f;
float4 ambientColor = float4(1.0f, 1.0f, 1.0f, 1.0f);

struct VS_INPUT
{
    float3 position : POSITION;
};

struct VS_OUTPUT
{
    float4 position : POSITION;
};

VS_OUTPUT VS_Ambient(VS_INPUT IN)
{
    VS_OUTPUT OUT;
    OUT.position = mul(float4(IN.position, 1.0f), worldViewProjectionMatrix);
    return OUT;
}

float4 PS_Ambient() : COLOR
{
    return ambientIntensity * ambientColor;
}

technique AmbientLighting
{
    pass
    {
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        ZFunc = LESSEQUAL;
        CullMode = CCW;
        AlphaBlendEnable = FALSE;

        VertexShader = compile vs_2_0 VS_Ambient();
        PixelShader = compile ps_2_0 PS_Ambient();
    }
}
