// Each effect file compiles through the effect framework and offers exactly the techniques and
// parameters that the program addresses by name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "effect_techniques.h"
#include "room_renderer.h"
#include "scene/scene_state.h"

namespace vellmora::content_tests {
namespace {

// The part of a D3DXPARAMETER_DESC that the contracts compare. elements is 0 for a parameter that
// is not an array, so a float4 turned into an array of one no longer matches FLOAT4.
struct ParameterShape {
    D3DXPARAMETER_CLASS parameterClass;
    D3DXPARAMETER_TYPE type;
    UINT rows;
    UINT columns;
    UINT elements;
};

// Lets EXPECT_EQ compare single shapes and, through the map's own equality, whole parameter
// tables.
bool operator==(const ParameterShape& a, const ParameterShape& b) {
    return a.parameterClass == b.parameterClass && a.type == b.type && a.rows == b.rows && a.columns == b.columns &&
           a.elements == b.elements;
}

// GoogleTest prints a shape through this when a comparison fails; the class and type appear as
// their enum numbers.
std::ostream& operator<<(std::ostream& out, const ParameterShape& s) {
    return out << "{class " << s.parameterClass << ", type " << s.type << ", " << s.rows << "x" << s.columns
               << ", elements " << s.elements << "}";
}

// Must name the row class, because ShapeOf folds the column class into it; a column class here
// would never match.
constexpr ParameterShape MATRIX{D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0};
constexpr ParameterShape FLOAT1{D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0};
constexpr ParameterShape FLOAT3{D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0};
constexpr ParameterShape FLOAT4{D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0};
constexpr ParameterShape INT1{D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0};

using Members = std::map<std::string, ParameterShape>;
// The velocity of PointLight is absent: ExpectMembers compares the member count too, so adding it
// to the effect's structure would fail.
const Members LIGHT_MEMBERS{{"pos", FLOAT3}, {"ambient", FLOAT4}, {"diffuse", FLOAT4}, {"specular", FLOAT4},
                            {"radius", FLOAT1}};
const Members MATERIAL_MEMBERS{{"ambient", FLOAT4}, {"diffuse", FLOAT4}, {"emissive", FLOAT4},
                               {"specular", FLOAT4}, {"shininess", FLOAT1}};

// What one effect file must offer, no more and no less. lightElements also decides whether
// "material" and "colorMapTexture" are expected: with 0 the test requires that there are no
// structures and no textures.
struct EffectContract {
    const char* file;
    std::map<std::string, UINT> techniquePasses;
    std::map<std::string, ParameterShape> plainParameters;  // everything but structures and objects
    UINT lightElements;                                      // 0: no "lights"
};

// Names the case in test listings by its file.
void PrintTo(const EffectContract& contract, std::ostream* out) { *out << contract.file; }

std::vector<EffectContract> Contracts() {
    const std::map<std::string, ParameterShape> blinnPhong{{"worldMatrix", MATRIX},
                                                           {"worldInverseTransposeMatrix", MATRIX},
                                                           {"worldViewProjectionMatrix", MATRIX},
                                                           {"cameraPos", FLOAT3},
                                                           {"globalAmbient", FLOAT4}};
    // A copy, so that "numLights" is demanded of the Shader Model 3.0 effect alone; in the 2.0
    // effect it would count as an unexpected parameter.
    auto withLightCount = blinnPhong;
    withLightCount.emplace("numLights", INT1);
    // The techniques are the program tests' record, so that their stand-in effects are checked
    // against the real files here.
    const auto passes = [](const fakes::TechniquePasses& techniques) {
        // Rebuilt as the same map type that the test fills from the effect, so the two compare
        // directly.
        return std::map<std::string, UINT>(techniques.begin(), techniques.end());
    };
    return {
        {"Shaders/ambient.fx",
         passes(fakes::AMBIENT_TECHNIQUES),
         {{"worldViewProjectionMatrix", MATRIX}, {"ambientIntensity", FLOAT1}, {"ambientColor", FLOAT4}},
         0},
        {"Shaders/blinn_phong_sm20.fx", passes(fakes::SM20_TECHNIQUES), blinnPhong, SM20_NUM_LIGHTS},
        {"Shaders/blinn_phong_sm30.fx", passes(fakes::SM30_TECHNIQUES), withLightCount, MAX_LIGHTS},
    };
}

// A 4x4 matrix may be reported in either packing; the program only calls SetMatrix on it.
ParameterShape ShapeOf(const D3DXPARAMETER_DESC& d) {
    // Only the class is folded; rows and columns stay as reported. A 4x4 float matrix in column
    // packing becomes {rows, float, 4, 4, 0} and equals MATRIX.
    const D3DXPARAMETER_CLASS parameterClass = d.Class == D3DXPC_MATRIX_COLUMNS ? D3DXPC_MATRIX_ROWS : d.Class;
    return {parameterClass, d.Type, d.Rows, d.Columns, d.Elements};
}

// Relies on the D3DX enum listing the sampler types, plain to cube, without a gap.
bool IsSampler(D3DXPARAMETER_TYPE type) { return type >= D3DXPT_SAMPLER && type <= D3DXPT_SAMPLERCUBE; }

// A failed ASSERT leaves only this function, so the calling test goes on with its next element or
// check.
void ExpectMembers(ID3DXEffect* effect, D3DXHANDLE structure, const Members& expected, const std::string& what) {
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(effect->GetParameterDesc(structure, &desc), D3D_OK) << what;
    EXPECT_EQ(desc.Class, D3DXPC_STRUCT) << what;
    // The count catches surplus members and the loop below catches missing ones; together they
    // make the match exact.
    EXPECT_EQ(desc.StructMembers, expected.size()) << what;
    for (const auto& [name, shape] : expected) {
        // With the structure as parent, the name is looked up inside it, so "pos" is found in this
        // element and not at the top level.
        D3DXHANDLE member = effect->GetParameterByName(structure, name.c_str());
        ASSERT_NE(member, nullptr) << what << "." << name;
        D3DXPARAMETER_DESC memberDesc{};
        ASSERT_EQ(effect->GetParameterDesc(member, &memberDesc), D3D_OK);
        EXPECT_EQ(ShapeOf(memberDesc), shape) << what << "." << name;
    }
}

// The cases share one renderer, created once before the first of them and deleted after the last.
class EffectInterface : public testing::TestWithParam<EffectContract> {
protected:
    static void SetUpTestSuite() {
        renderer_ = new RoomRenderer;
        std::string error;
        // The error is kept instead of asserted here, so that each case fails with this text at
        // its first line.
        if (!renderer_->Create(error)) setUpError_ = error;
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    static RoomRenderer* renderer_;
    static std::string setUpError_;
};
RoomRenderer* EffectInterface::renderer_ = nullptr;
std::string EffectInterface::setUpError_;

TEST_P(EffectInterface, OffersExactlyTheNamedTechniquesAndParameters) {
    ASSERT_TRUE(setUpError_.empty()) << setUpError_;
    const EffectContract& contract = GetParam();
    std::string errors;
    // The compiler's messages are collected in errors, to be shown if no effect comes back.
    Ref<ID3DXEffect> effect(renderer_->LoadEffect(contract.file, errors));
    ASSERT_TRUE(effect) << contract.file << ":\n" << errors;

    D3DXEFFECT_DESC effectDesc{};
    ASSERT_EQ(effect->GetDesc(&effectDesc), D3D_OK);

    std::map<std::string, UINT> techniques;
    for (UINT i = 0; i < effectDesc.Techniques; ++i) {
        D3DXTECHNIQUE_DESC desc{};
        ASSERT_EQ(effect->GetTechniqueDesc(effect->GetTechnique(i), &desc), D3D_OK);
        techniques[desc.Name] = desc.Passes;
    }
    // Comparing whole maps fails on a missing technique, an extra one, or a changed pass count.
    EXPECT_EQ(techniques, contract.techniquePasses);

    std::map<std::string, ParameterShape> plain;
    std::set<std::string> structures;
    std::set<std::string> textures;
    // A null parent lists top-level parameters only; members of structures are left to
    // ExpectMembers. Each parameter goes into one of three collections, or is skipped as a
    // sampler.
    for (UINT i = 0; i < effectDesc.Parameters; ++i) {
        D3DXPARAMETER_DESC desc{};
        ASSERT_EQ(effect->GetParameterDesc(effect->GetParameter(nullptr, i), &desc), D3D_OK);
        // An array of structures reports the class of its elements, so "lights" arrives here as a
        // single name.
        if (desc.Class == D3DXPC_STRUCT) {
            structures.insert(desc.Name);
        } else if (desc.Class == D3DXPC_OBJECT && IsSampler(desc.Type)) {
            continue;  // samplers are how the effect reads its texture; the program never names them
        } else if (desc.Class == D3DXPC_OBJECT) {
            // Any object that is not a sampler lands here, a string for instance, and then fails
            // the type check on the next line.
            textures.insert(desc.Name);
            EXPECT_TRUE(desc.Type == D3DXPT_TEXTURE || desc.Type == D3DXPT_TEXTURE2D) << desc.Name;
        } else {
            plain.emplace(desc.Name, ShapeOf(desc));
        }
    }
    EXPECT_EQ(plain, contract.plainParameters);
    // The program passes names where handles go.
    for (const auto& [name, shape] : contract.plainParameters)
        EXPECT_NE(effect->GetParameterByName(nullptr, name.c_str()), nullptr) << name;

    // The ambient effect ends here, since the checks below need lights, a material and a colour
    // map.
    if (contract.lightElements == 0) {
        EXPECT_TRUE(structures.empty());
        EXPECT_TRUE(textures.empty());
        return;
    }
    EXPECT_EQ(structures, (std::set<std::string>{"lights", "material"}));
    EXPECT_EQ(textures, std::set<std::string>{"colorMapTexture"});
    EXPECT_NE(effect->GetParameterByName(nullptr, "colorMapTexture"), nullptr);
    // The name itself serves as the handle, which D3DX accepts for top-level parameters.
    EXPECT_EQ(effect->SetTexture("colorMapTexture", renderer_->WhiteTexture()), D3D_OK);

    D3DXHANDLE lights = effect->GetParameterByName(nullptr, "lights");
    ASSERT_NE(lights, nullptr);
    D3DXPARAMETER_DESC lightsDesc{};
    ASSERT_EQ(effect->GetParameterDesc(lights, &lightsDesc), D3D_OK);
    EXPECT_EQ(lightsDesc.Elements, contract.lightElements);
    // Each element is checked separately. For the 2.0 effect these are lights[0] and lights[1];
    // the request for index 2 after the loop must then yield null.
    for (UINT i = 0; i < contract.lightElements; ++i) {
        D3DXHANDLE element = effect->GetParameterElement("lights", i);
        ASSERT_NE(element, nullptr) << "lights[" << i << "]";
        ExpectMembers(effect.get(), element, LIGHT_MEMBERS, "lights[" + std::to_string(i) + "]");
    }
    EXPECT_EQ(effect->GetParameterElement("lights", contract.lightElements), nullptr);

    ExpectMembers(effect.get(), effect->GetParameterByName(nullptr, "material"), MATERIAL_MEMBERS, "material");
    // The program addresses the material's members by their dotted names.
    const float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (const char* name : {"material.ambient", "material.diffuse", "material.emissive", "material.specular"}) {
        // 16 bytes are the four floats of one colour.
        EXPECT_EQ(effect->SetValue(name, color, 16), D3D_OK) << name;
    }
    EXPECT_EQ(effect->SetFloat("material.shininess", 32.0f), D3D_OK);
}

// The last argument builds the case name, in which GoogleTest allows only letters, digits and
// underscores. "Shaders/blinn_phong_sm20.fx" loses its folder, then its extension, and becomes
// "blinn_phong_sm20".
INSTANTIATE_TEST_SUITE_P(ContentFiles, EffectInterface, testing::ValuesIn(Contracts()),
                         [](const testing::TestParamInfo<EffectContract>& info) {
                             std::string name = info.param.file;
                             // Without a slash, find gives npos, and npos + 1 wraps to 0, so the
                             // whole name is kept.
                             name = name.substr(name.find('/') + 1);
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

}  // namespace
}  // namespace vellmora::content_tests
