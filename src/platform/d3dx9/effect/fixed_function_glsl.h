// GLSL that stands in for Direct3D 9's fixed-function stages in a pass that has a shader for
// only one of them. The vertex stage transforms the position by the device's world, view and
// projection and passes the vertex colours and texture coordinates through; the pixel stage is
// texture stage 0 as Direct3D 9 sets it up by default. The device sets their uniforms at every
// draw (UseFixedFunctionStage in d3d9_gl_interop.h).
#pragma once

#include <string>
#include <vector>

namespace vellmora::d3dx::effect {

// The uniform the fixed-function pixel stage samples stage 0's texture through.
inline constexpr char kFixedFunctionSamplerUniform[] = "vellmora_ffSampler";

// A varying of a generated shader: "flat " or nothing, its GLSL type, its semantic.
struct Varying {
    std::string qualifier;
    std::string type;
    std::string semantic;  // "TEXCOORD0"
    bool operator==(const Varying&) const = default;
};

// The varyings a stage's GLSL declares as inputs (or outputs), as the layer names them.
std::vector<Varying> Varyings(const std::string& glsl, bool inputs);

// What a pass with no shader at all hands the pixel stage: the diffuse colour and TEXCOORD0.
std::vector<Varying> FixedFunctionVertexOutputs();

// A vertex shader that writes every varying a pixel shader reads.
std::string FixedFunctionVertexShader(const std::vector<Varying>& pixelInputs);

// A pixel shader over what a vertex shader writes: texture stage 0 modulating the diffuse colour.
std::string FixedFunctionPixelShader(const std::vector<Varying>& vertexOutputs);

}  // namespace vellmora::d3dx::effect
