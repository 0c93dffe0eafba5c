// Per-pixel Blinn-Phong lighting from up to MAX_LIGHTS point lights in one pass, Shader Model 3.0.
// The first "numLights" elements of "lights" are lit.

// One element of "lights" per light of the program (MAX_LIGHTS in src/scene/scene_state.h).
#define MAX_LIGHTS 8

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

int numLights;
PointLight lights[MAX_LIGHTS];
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

float4 PS_PointLighting(VS_OUTPUT IN) : COLOR
{
    float3 n = SafeNormalize(IN.normal);
    float3 v = SafeNormalize(cameraPos - IN.worldPos);
    float3 color = globalAmbient.rgb * material.ambient.rgb + material.emissive.rgb;
    // The bound is the size of "lights"; numLights may only shorten the loop.
    for (int i = 0; i < MAX_LIGHTS; ++i)
    {
        if (i >= numLights)
            break;
        color += PointLightContribution(lights[i], IN.worldPos, n, v);
    }
    float4 texel = tex2D(colorMap, IN.texCoord);
    return float4(color * texel.rgb, material.diffuse.a * texel.a);
}

technique PerPixelPointLighting
{
    pass
    {
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        ZFunc = LESSEQUAL;
        CullMode = CCW;
        AlphaBlendEnable = FALSE;

        VertexShader = compile vs_3_0 VS_PointLighting();
        PixelShader = compile ps_3_0 PS_PointLighting();
    }
}
