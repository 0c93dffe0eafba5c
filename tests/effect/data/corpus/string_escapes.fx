// Strings with escapes, in parameters and annotations; the lines after them keep their numbers.
string SearchPath = ".\\";
string Quoted = "say \"hi\"";
string TwoLines = "first\nsecond";
float4 Tint < string UIName = "Tint \\ colour"; string UIHelp = "a \"tint\"\tfor\\the\\wall"; > = {1, 1, 0, 1};

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Flat() : COLOR0 { return Tint; }

technique Strings < string Description = "C:\\Effects\\"; > {
    pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Flat(); }
}
