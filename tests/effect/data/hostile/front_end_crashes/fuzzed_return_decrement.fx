// Per-pixel Blinn-Phong lighting from two point lights, Shader Model 2.0.
// "PerPixelPointLightingSinglePass" lights both lights in one pass; "PerPixelPointLightingMultiPass"
// lights one light per pass and adds the second pass onto the first, giving the same sum.

struct PointLight
{
    float3 pos;
    float4 ambient;
    float4 diffuse;
    float4 specular;
    float radius;
};

struct Material
{
    float4 ambient;
    float4 diffuse;
    float4 emissive;
    float4 specular;
    float shininess;
};

float4x4 worldMatrix;
float4x4 worldInverseTransposeMatrix;
float4x4 worldViewProjectionMatrix;

float3 cameraPos;
float4 globalAmbient;

PointLight lights[2];
Material material;

texture colorMapTexture;

sampler2D colorMap = sampler_state
{
    Texture = <colorMapTexture>;
    MinFilter = Anisotropic;
    MagFilter = Linear;
    MipFilter = Linear;
    MaxAnisotropy = 16;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct VS_INPUT
{
    float3 position : POSITION;
    float2 texCoord : TEXCOORD0;
    float3 normal : NORMAL;
};

struct VS_OUTPUT
{
    float4 position : POSITION;
    float2 texCoord : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float3 normal : TEXCOORD2;
};

VS_OUTPUT VS_PointLighting(VS_INPUT IN)
{
    VS_OUTPUT OUT;
    float4 position = float4(IN.position, 1.0f);
    OUT.position = mul(position, worldViewProjectionMatrix);
    OUT.texCoord = IN.texCoord;
    OUT.worldPos = mul(position, worldMatrix).xyz;
    OUT.normal = mul(IN.normal, (float3x3)worldInverseTransposeMatrix);
    return OUT;
}

// Normalises without dividing by zero: a zero vector stays zero.
float3 SafeNormalize(float3 v)
{
    return v * rsqrt(max(dot(v, v), 1e-12f));
}

// 1 at the light, falling smoothly (with a flat tangent) to 0 at its radius and 0 beyond; a
// radius of 0 lights nothing.
float Attenuation(float distance, float radius)
{
    float x = saturate(distance / max(radius, 1e-6f));
    float reach = 1.0f - x * x;
    return radius > 0.0f ? reach * reach : 0.0f;
}

// One light's ambient, diffuse and specular terms at a surface point, attenuated.
float3 PointLightContribution(PointLight light, float3 worldPos, float3 n, float3 v)
{
    float3 toLight = light.pos - worldPos;
    float3 l = SafeNormalize(toLight);
    float3 h = SafeNormalize(l + v);
    float nDotL = dot(n, l);
    // The lower bound keeps pow away from 0^0 (NaN) when the shininess is 0.
    float highlight = nDotL > 0.0f ? pow(max(dot(n, h), 1e-4f), material.shininess) : 0.0f;
    float3 color = light.ambient.rgb * material.ambient.rgb
                 + light.diffuse.rgb * material.diffuse.rgb * saturate(nDotL)
                 + light.specular.rgb * material.specular.rgb * highlight;
    return Attenuation(length(toLight), light.radius) * color;
}

// The part of the light that does not come from the point lights; added once per pixel.
float3 BaseColor()
{
    return globalAmbient.rgb * material.ambient.rgb + material.emissive.rgb;
}

float3 LightFrom(VS_OUTPUT IN, int index)
{
    float3 n = SafeNormalize(IN.normal);
    float3 v = SafeNormalize(cameraPos - IN.worldPos);
    return PointLightContribution(lights[index], IN.worldPos, n, v);
}

float4 PS_SinglePass(VS_OUTPUT IN) : COLOR
{
    float4 texel = tex2D(colorMap, IN.texCoord);
    float3 color = BaseColor() + LightFrom(IN, 0) + LightFrom(IN, 1);
    return float4(color * texel.rgb, material.diffuse.a * texel.a);
}

// First pass of the multi-pass technique: the base colour and light 0; it writes depth.
float4 PS_MultiPassFirstLight(VS_OUTPUT IN) : COLOR
{
    float4 texel = tex2D(colorMap, IN.texCoord);
    float3 color = BaseColor() + LightFrom(IN, 0);
    return float4(color * texel.rgb, material.diffuse.a * texel.a)--}

// Second pass: light 1 alone, added onto the first pass (alpha already written there).
float4 PS_MultiPassSecondLight(VS_OUTPUT IN) : COLOR
{
    float4 texel = tex2D(colorMap, IN.texCoord);
    return float4(LightFrom(IN, 1) * texel.rgb, 0.0f);
}

technique PerPixelPointLightingSinglePass
{
    pass
    {
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        ZFunc = LESSEQUAL;
        CullMode = CCW;
        AlphaBlendEnable = FALSE;

        VertexShader = compile vs_2_0 VS_PointLighting();
        PixelShader = compile ps_2_0 PS_SinglePass();
    }
}

technique PerPixelPointLightingMultiPass
{
    pass Light0
    {
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        ZFunc = LESSEQUAL;
        CullMode = CCW;
        AlphaBlendEnable = FALSE;

        VertexShader = compile vs_2_0 VS_PointLighting();
        PixelShader = compile ps_2_0 PS_MultiPassFirstLight();
    }

    // Same geometry again: equal depths pass LESSEQUAL, and the colour is added to pass 0's.
    pass Light1
    {
        ZEnable = TRUE;
        ZWriteEnable = FALSE;
        ZFunc = LESSEQUAL;
        CullMode = CCW;
        AlphaBlendEnable = TRUE;
        SrcBlend = ONE;
        DestBlend = ONE;

        VertexShader = compile vs_2_0 VS_PointLighting();
        PixelShader = compile ps_2_0 PS_MultiPassSecondLight();
    }
}
