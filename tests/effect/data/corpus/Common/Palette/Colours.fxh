#define PALETTE_AMBIENT float3(0.0, 1.0, 0.0)
