// Seventeen attributes: four matrices and a second position.
float4 Crowded(float4 p : POSITION1, float4x4 a : BLENDWEIGHT0, float4x4 b : BLENDINDICES0, float4x4 c : TEXCOORD8,
               float4x4 d : TEXCOORD12) : POSITION {
    return p + a[0] + b[1] + c[2] + d[3];
}
float4 White() : COLOR0 { return 1; }
technique Crowd { pass { VertexShader = compile vs_3_0 Crowded(); PixelShader = compile ps_3_0 White(); } }
