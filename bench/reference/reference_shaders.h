// The reference's GLSL: the lighting of the Blinn-Phong 3.0 effect written directly, the light
// spheres' flat colour and the text's atlas coverage. Vertex shaders move by the layer's
// pixel-centre offset (about half a pixel, as Direct3D 9's pixel centres sit), so the two
// pictures line up pixel for pixel. MAX_LIGHTS is the program's, defined ahead of these by the
// renderer.
#pragma once

namespace vellmora::reference {

inline constexpr const char* kFrameBlock = R"(
struct Light { vec4 posRadius; vec4 ambient; vec4 diffuse; vec4 specular; };
layout(std140, binding = 0) uniform Frame {
    layout(row_major) mat4 viewProjection;
    vec4 cameraPos;
    vec4 globalAmbient;
    vec4 pixelOffset;
    ivec4 lightCount;
    Light lights[MAX_LIGHTS];
};
vec4 Project(vec3 world) {
    vec4 p = vec4(world, 1.0) * viewProjection;
    p.xy += pixelOffset.xy * p.w;
    return p;
}
)";

// Room vertices are already in world space, so no world matrix is applied. The locations match
// those set in CreateGeometry.
inline constexpr const char* kRoomVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
out vec2 uv;
out vec3 worldPos;
out vec3 worldNormal;
void main() {
    gl_Position = Project(position);
    uv = texCoord;
    worldPos = position;
    worldNormal = normal;
}
)";

// Light falls off as (1 - x²)², where x is distance over radius: at 50 of 100 it is 0.75² =
// 0.5625, and from the radius on it is 0. It scales the light's ambient part too. The small floors
// avoid dividing by zero and an undefined pow at zero, and surfaces facing away get no highlight.
inline constexpr const char* kRoomFragment = R"(
layout(std140, binding = 1) uniform MaterialBlock {
    vec4 ambient; vec4 diffuse; vec4 emissive; vec4 specular; vec4 shininess;
} material;
layout(binding = 0) uniform sampler2D colorMap;
in vec2 uv;
in vec3 worldPos;
in vec3 worldNormal;
out vec4 fragColor;
vec3 SafeNormalize(vec3 v) { return v * inversesqrt(max(dot(v, v), 1e-12)); }
float Attenuation(float distance, float radius) {
    float x = clamp(distance / max(radius, 1e-6), 0.0, 1.0);
    float reach = 1.0 - x * x;
    return radius > 0.0 ? reach * reach : 0.0;
}
void main() {
    vec3 n = SafeNormalize(worldNormal);
    vec3 v = SafeNormalize(cameraPos.xyz - worldPos);
    vec3 color = globalAmbient.rgb * material.ambient.rgb + material.emissive.rgb;
    for (int i = 0; i < lightCount.x; ++i) {
        vec3 toLight = lights[i].posRadius.xyz - worldPos;
        vec3 l = SafeNormalize(toLight);
        vec3 h = SafeNormalize(l + v);
        float nDotL = dot(n, l);
        float highlight = nDotL > 0.0 ? pow(max(dot(n, h), 1e-4), material.shininess.x) : 0.0;
        vec3 c = lights[i].ambient.rgb * material.ambient.rgb
               + lights[i].diffuse.rgb * material.diffuse.rgb * clamp(nDotL, 0.0, 1.0)
               + lights[i].specular.rgb * material.specular.rgb * highlight;
        color += Attenuation(length(toLight), lights[i].posRadius.w) * c;
    }
    vec4 texel = texture(colorMap, uv);
    fragColor = vec4(color * texel.rgb, material.diffuse.a * texel.a);
}
)";

// Shifts the shared mesh to the light's position; w is unused.
inline constexpr const char* kSphereVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 0) uniform vec4 centre;
void main() { gl_Position = Project(position + centre.xyz); }
)";

// Takes the light's ambient colour, unlit.
inline constexpr const char* kSphereFragment = R"(
layout(location = 1) uniform vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)";

// Corners arrive in whole pixels of the target, rows from the top.
inline constexpr const char* kTextVertex = R"(
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 texel;
layout(location = 0) uniform vec2 targetSize;
layout(location = 1) uniform vec2 atlasSize;
out vec2 uv;
void main() {
    vec2 ndc = corner / targetSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    uv = texel / atlasSize;
}
)";

// The red channel holds glyph coverage and scales alpha, so half-covered edges blend half the text
// colour over the scene.
inline constexpr const char* kTextFragment = R"(
layout(binding = 1) uniform sampler2D atlas;
layout(location = 2) uniform vec4 color;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = vec4(color.rgb, color.a * texture(atlas, uv).r); }
)";

}  // namespace vellmora::reference
