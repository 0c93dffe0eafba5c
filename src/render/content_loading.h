// Content loading: the shader-model gate, the font, the three effects, the colour maps, the
// white texture, the room's buffers and the light sphere, in that order.
#pragma once

#include <d3dx9.h>

// The relative path of the content file that failed to load; null while none has.
extern const char* g_contentPathTried;

// Throws std::runtime_error with a fixed message at the first failure; objects created before
// it stay in their variables for Cleanup.
void InitApp();
// True when effect holds an effect afterwards; throws with the compiler's text when the
// compiler reported errors.
bool LoadShader(ID3DXEffect*& effect, const char* path);
// The 2 x 2 opaque white stand-in for the colour maps.
bool CreateNullTexture();
// The room's vertex declaration and its filled vertex buffer; throws on failure.
void InitRoom();
