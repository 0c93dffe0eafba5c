// An instance transform passed in the blend weights.
float4 Instanced(float4 position : POSITION, float4x4 instance : BLENDWEIGHT) : POSITION { return mul(position, instance); }
float4 White() : COLOR0 { return 1; }
technique Instancing { pass { VertexShader = compile vs_3_0 Instanced(); PixelShader = compile ps_3_0 White(); } }
