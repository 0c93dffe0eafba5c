// What the FX front end finds in an effect file: parameters, samplers, techniques, passes and
// the signatures of functions, plus the HLSL left once the effect-only syntax is removed.
#pragma once

#include "diagnostics.h"
#include "fx_states.h"

#include <d3dx9.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3dx::effect {

enum class BaseType { Float, Int, Bool, Struct, Texture, Sampler, String };

struct TypeRef {
    BaseType base = BaseType::Float;
    UINT rows = 1;  // 1 x 1: scalar; 1 x n: vector; r x c: matrix
    UINT columns = 1;
    bool isMatrix = false;
    bool rowMajor = false;  // row_major qualifier on a matrix
    int structIndex = -1;
    D3DXPARAMETER_TYPE objectType = D3DXPT_VOID;  // texture and sampler kinds
};

// A constant value: numbers in declaration order (flattened) or a string.
struct ConstantValue {
    std::vector<double> numbers;
    std::optional<std::string> text;
};

struct Annotation {
    TypeRef type;
    std::string name;
    ConstantValue value;
};

struct StructMember {
    TypeRef type;
    std::string name;
    UINT elements = 0;  // 0: not an array
    std::string semantic;
};

struct StructDecl {
    std::string name;
    std::vector<StructMember> members;
};

// A state value written as an expression of parameters: evaluated again whenever a pass starts
// or changes are committed, as D3DX does. The state's value is what it gives for the
// parameters' initial values.
struct StateExpression {
    std::string text;
    StateValueKind kind = StateValueKind::Number;
};

struct SamplerState {
    D3DSAMPLERSTATETYPE state;
    DWORD value;
    std::optional<StateExpression> expression;
};

struct ParameterDecl {
    TypeRef type;
    std::string name;
    UINT elements = 0;
    std::string semantic;
    std::vector<Annotation> annotations;
    std::optional<ConstantValue> initialValue;
    // Samplers: the texture parameter named by "Texture = <name>" and the other states.
    std::string samplerTexture;
    std::vector<SamplerState> samplerStates;
    int samplerRegister = -1;  // register(sN) as written
    int samplerStage = -1;     // the texture stage: its register, else the lowest one no register takes
};

enum class ShaderStage { Vertex, Pixel };

struct ShaderCall {
    ShaderStage stage = ShaderStage::Vertex;
    std::string profile;
    std::string function;
    std::vector<std::string> arguments;  // source text of each argument
    std::string entryPoint;              // the function itself, or a generated wrapper binding the arguments
    Diagnostic where;                    // location of the compile statement, message empty
};

struct RenderState {
    D3DRENDERSTATETYPE state;
    DWORD value;
    std::optional<StateExpression> expression;
};

struct PassDecl {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<RenderState> renderStates;
    std::optional<ShaderCall> vertexShader;
    std::optional<ShaderCall> pixelShader;
    Diagnostic where;
};

struct TechniqueDecl {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<PassDecl> passes;
};

struct FunctionParam {
    std::string text;  // the declaration as written, without the "uniform" qualifier
    std::string name;
    bool isUniform = false;
};

struct FunctionDecl {
    std::string name;
    std::string returnType;
    std::string returnSemantic;  // ": COLOR0" as written, or empty
    std::vector<FunctionParam> params;
};

struct EffectSource {
    std::vector<StructDecl> structs;
    std::vector<ParameterDecl> parameters;
    std::vector<TechniqueDecl> techniques;
    std::vector<FunctionDecl> functions;
    std::string hlsl;  // the source with the effect syntax blanked out, plus generated entry points
};

}  // namespace vellmora::d3dx::effect
