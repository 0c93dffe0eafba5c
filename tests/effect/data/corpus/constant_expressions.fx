// Initial values, annotations and array sizes written as expressions, as effect libraries write them.
static const float Pi = 3.14159265;
static const int Taps = 4;

float Step = 1.0 / 8;
float4 Zeros[2] = { (float4)0, (float4)0 };
float3 Axis = { sqrt(2.0 / 3.0), 0, 1 };
float4 Mixed = float4(normalize(float3(3, 0, 4)), saturate(1.5));
float Angle < float UIMin = -Pi; float UIMax = Pi * 2; int UISteps = Taps * 2 + 1; > = cos(Pi / 3);
float2 Hexed = { 0x10 / 64.0, (int)2.9 / 4.0 };
float Pick = Taps > 2 ? 0.75 : 0.25;
float4 Packed = float4(max(0.2, 0.1), min(abs(-0.4), 1), pow(0.5, 2), length(float2(0.3, 0.4)) + 0.5);
float3 Crossed = cross(float3(1, 0, 0), float3(0, 1, 0));
float Weights[Taps] = { 0.1, 0.2, 0.3, 0.4, };
float Second = Weights[1] * 2 + Mixed.z - Mixed.b;

float4 Transform(float4 position : POSITION) : POSITION { return position; }
float4 Scalars() : COLOR0 { return float4(Step * 2, Angle, Pick, 1) + Zeros[1]; }
float4 Vectors() : COLOR0 { return float4(Mixed.xyz, 1); }
float4 Intrinsics() : COLOR0 { return float4(Packed.rgb, 1); }

technique ScalarValues { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Scalars(); } }
technique VectorValues { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Vectors(); } }
technique IntrinsicValues { pass { VertexShader = compile vs_2_0 Transform(); PixelShader = compile ps_2_0 Intrinsics(); } }
