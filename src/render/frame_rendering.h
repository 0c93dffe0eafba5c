// One frame: clear, the room in three ranges, a sphere per active light, the text, present.
#pragma once

void RenderFrame();
// The walls, ceiling and floor with the selected lighting effect.
void RenderRoom();
// The marker sphere of light lightIndex, in the light's colour.
void RenderLight(int lightIndex);
