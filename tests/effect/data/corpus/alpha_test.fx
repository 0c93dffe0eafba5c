// Alpha-tested cut-outs: alpha rises from 0 at the left edge to 1 at the right.
float CutOff = 0.5;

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

float4 Ramp(float2 uv : TEXCOORD0) : COLOR0 { return float4(1, 1, 1, uv.x); }

technique Greater {
    pass {
        AlphaTestEnable = true;
        AlphaFunc = Greater;
        AlphaRef = 128;
        VertexShader = compile vs_2_0 PassThrough();
        PixelShader = compile ps_2_0 Ramp();
    }
}

technique BelowCutOff {
    pass {
        AlphaTestEnable = TRUE;
        AlphaFunc = LessEqual;
        AlphaRef = CutOff * 255;
        VertexShader = compile vs_2_0 PassThrough();
        PixelShader = compile ps_2_0 Ramp();
    }
}

technique Switched {
    pass {
        AlphaTestEnable = false;
        AlphaFunc = Never;
        VertexShader = compile vs_2_0 PassThrough();
        PixelShader = compile ps_2_0 Ramp();
    }
}
