// Parameters of each shape for the typed setters and getters; the "unread" ones no shader reads.
float4x4 readMatrix;
row_major float4x4 readRowMajorMatrix;
float4x4 unreadMatrix;
row_major float4x4 unreadRowMajorMatrix;
float scalar;
float2 pair;
float3 colour3;
float4 colour4;
int count;
bool flag;
float3 unreadColour3;
float4 unreadColour4;
int unreadCount;

float4 VS(float3 position : POSITION) : POSITION
{
    return mul(float4(position, 1.0), readMatrix) + mul(float4(position, 1.0), readRowMajorMatrix);
}

float4 PS() : COLOR0
{
    return float4(colour3, scalar) + colour4 + float4(pair, count, flag ? 1.0 : 0.0);
}

technique Values { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
