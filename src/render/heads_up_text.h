// The heads-up text: the status block or the help block, yellow, in the top-left corner.
#pragma once

#include <d3dx9.h>

extern ID3DXFont* g_pFont;

// Creates g_pFont on g_pDevice: 10-point bold Arial at the screen's vertical resolution.
bool InitFont();
// Composes this frame's text and draws it; between BeginScene and EndScene.
void RenderText();
