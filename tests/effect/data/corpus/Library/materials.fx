// A small material library in the style of a game's: shared header, tweakables with UI
// annotations, opaque, cut-out and additive techniques, a sampler bound to a register.
#include "Shared\Common.fxh"

float4 BaseColour < string UIName = "Base colour"; string UIWidget = "Color"; > = {1.0, 1.0, 1.0, 1.0};
float CutOff < string UIName = "Alpha cut-off"; float UIMin = 0; float UIMax = 1; float UIStep = 1.0 / 256; > = 0.5;
float Glow < string UIName = "Glow"; float UIMax = PI; > = sqrt(0.25);
float3 LightDirection : DIRECTION = { 0, 0, 1 };
int Anisotropy = 4;
texture DiffuseMap < string ResourceName = "default_diffuse.dds"; string UIName = ".\\textures\\"; >;

sampler2D DiffuseSampler : register(s0) = sampler_state {
    Texture = <DiffuseMap>;
    MinFilter = Anisotropic;
    MagFilter = Linear;
    MipFilter = Linear;
    MaxAnisotropy = Anisotropy;
    AddressU = Wrap;
    AddressV = Clamp;
    MipMapLodBias = -0.5;
};

float4 Opaque(MaterialFragment f) : COLOR0 {
    const float diffuse = saturate(dot(normalize(f.normal), -LightDirection));
    return float4(tex2D(DiffuseSampler, f.uv).rgb * BaseColour.rgb * diffuse, 1);
}

// Alpha from the left edge of the texture coordinates, for the cut-out technique.
float4 Cutout(MaterialFragment f) : SV_Target0 {
    return float4(tex2D(DiffuseSampler, f.uv).rgb * BaseColour.rgb, f.uv.x);
}

float4 Additive(MaterialFragment f) : COLOR0 { return float4(BaseColour.rgb * Glow, 1); }

technique OpaqueMaterial < string Category = "Opaque"; > {
    pass Main {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        Lighting = false;
        VertexShader = compile vs_3_0 TransformMaterial();
        PixelShader = compile ps_3_0 Opaque();
    }
}

technique CutoutMaterial {
    pass Main {
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = (int)(CutOff * 255);
        VertexShader = compile vs_2_0 TransformMaterial();
        PixelShader = compile ps_2_0 Cutout();
    }
}

technique AdditiveMaterial {
    pass Base {
        VertexShader = compile vs_1_1 TransformMaterial();
        PixelShader = compile ps_1_4 Additive();
    }
    pass Glow {
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        ZWriteEnable = false;
        VertexShader = compile vs_1_1 TransformMaterial();
        PixelShader = compile ps_1_4 Additive();
    }
}
