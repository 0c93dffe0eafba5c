// Shared between a Direct3D 9 and a newer renderer: the other branch must stay out.
#if defined(SM4) || defined(VULKAN) || defined(GL_core_profile)
Texture2D Albedo : register(t0);
#define OUTPUT_COLOUR float4(1, 0, 0, 1)
#else
#define OUTPUT_COLOUR float4(0, 1, 0, 1)
#endif

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Shade() : COLOR0 { return OUTPUT_COLOUR; }

technique Direct3D9 { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Shade(); } }
