// Shared by every material of the library.
#ifndef LIBRARY_COMMON_FXH
#define LIBRARY_COMMON_FXH

static const float PI = 3.14159265;
static const float GAMMA = 2.2;

float4x4 WorldViewProjection : WORLDVIEWPROJECTION < string UIWidget = "None"; >;
float4x4 World : WORLD;

struct MaterialVertex {
    float4 position : POSITION;
    float3 normal : NORMAL;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

struct MaterialFragment {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
};

MaterialFragment TransformMaterial(MaterialVertex v) {
    MaterialFragment f;
    f.position = mul(v.position, WorldViewProjection);
    f.colour = v.colour;
    f.uv = v.uv;
    f.normal = mul(v.normal, (float3x3)World);
    return f;
}

float3 ToLinear(float3 c) { return pow(c, GAMMA); }

#endif
