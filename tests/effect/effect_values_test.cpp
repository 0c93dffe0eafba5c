// Typed setters and getters of an effect's parameters, by the parameter's shape, and how
// parameters are described; on a headless device, with the parameters read back.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include "d3d9_test_support.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

using vellmora::d3d9::test::Ref;

class EffectValues : public ::testing::Test {
protected:
    void SetUp() override {
        vellmora::d3d9::test::DeviceOptions options;
        options.width = 8;
        options.height = 8;
        headless_ = std::make_unique<vellmora::d3d9::test::HeadlessDevice>(options);
        ASSERT_NE(headless_->device, nullptr);
        ID3DXBuffer* errors = nullptr;
        ID3DXEffect* effect = nullptr;
        const std::string path = std::string(VELLMORA_EFFECT_TEST_DATA) + "/typed_values.fx";
        const HRESULT hr = D3DXCreateEffectFromFileA(headless_->device.get(), path.c_str(), nullptr, nullptr,
                                                     D3DXSHADER_NO_PRESHADER, nullptr, &effect, &errors);
        const std::string text = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors != nullptr) errors->Release();
        ASSERT_EQ(hr, D3D_OK) << text;
        effect_.reset(effect);
    }

    D3DXVECTOR4 Vector(const char* name) {
        D3DXVECTOR4 v(-9, -9, -9, -9);
        EXPECT_EQ(effect_->GetVector(name, &v), D3D_OK) << name;
        return v;
    }

    std::unique_ptr<vellmora::d3d9::test::HeadlessDevice> headless_;
    Ref<ID3DXEffect> effect_;
};

constexpr float kEpsilon = 1e-6f;

float Component(const D3DXVECTOR4& v, int i) {
    const float c[4] = {v.x, v.y, v.z, v.w};
    return c[i];
}

// A matrix that a shader reads has that shader's packing; one no shader reads is described by
// rows, whatever it was declared with.
TEST_F(EffectValues, MatrixClassIsColumnsOnlyForAColumnMajorMatrixAShaderReads) {
    const struct {
        const char* name;
        D3DXPARAMETER_CLASS expected;
    } cases[] = {{"readMatrix", D3DXPC_MATRIX_COLUMNS},
                 {"readRowMajorMatrix", D3DXPC_MATRIX_ROWS},
                 {"unreadMatrix", D3DXPC_MATRIX_ROWS},
                 {"unreadRowMajorMatrix", D3DXPC_MATRIX_ROWS}};
    for (const auto& c : cases) {
        D3DXPARAMETER_DESC desc{};
        ASSERT_EQ(effect_->GetParameterDesc(c.name, &desc), D3D_OK) << c.name;
        EXPECT_EQ(desc.Class, c.expected) << c.name;
        EXPECT_EQ(desc.Type, D3DXPT_FLOAT) << c.name;
        EXPECT_EQ(desc.Rows, 4u) << c.name;
        EXPECT_EQ(desc.Columns, 4u) << c.name;
        // Either way SetMatrix and GetMatrix see the same rows.
        D3DXMATRIX m;
        for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = float(i + 1);
        ASSERT_EQ(effect_->SetMatrix(c.name, &m), D3D_OK) << c.name;
        D3DXMATRIX back;
        ASSERT_EQ(effect_->GetMatrix(c.name, &back), D3D_OK) << c.name;
        EXPECT_EQ(back, m) << c.name;
    }
}

// On a float3 or float4 an int is a colour, 0xAARRGGBB, split into r, g, b (and a) from 0 to 1
// and packed again by GetInt; a float2 takes and gives none; scalars take its value.
TEST_F(EffectValues, SetIntAndGetIntFollowTheParametersShape) {
    const D3DXVECTOR4 before(0.125f, 0.375f, 0.625f, 0.875f);
    const struct {
        const char* name;
        INT set;
        HRESULT result;
        D3DXVECTOR4 stored;  // as GetVector reads it back
        DWORD got;           // GetInt afterwards
    } cases[] = {
        {"colour4", INT(0x80FF4000u), D3D_OK, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}, 0x80FF4000u},
        {"unreadColour4", INT(0x80FF4000u), D3D_OK, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}, 0x80FF4000u},
        // No alpha to keep: it reads back as 0, and w is no component to change.
        {"colour3", INT(0x80FF4000u), D3D_OK, {1.0f, 64 / 255.0f, 0.0f, 0.0f}, 0x00FF4000u},
        {"unreadColour3", INT(0x80FF4000u), D3D_OK, {1.0f, 64 / 255.0f, 0.0f, 0.0f}, 0x00FF4000u},
        {"pair", 7, D3DERR_INVALIDCALL, {0.125f, 0.375f, 0.0f, 0.0f}, 0},
        {"scalar", 7, D3D_OK, {7.0f, 0.0f, 0.0f, 0.0f}, 7},
        {"count", -5, D3D_OK, {-5.0f, 0.0f, 0.0f, 0.0f}, DWORD(-5)},
        {"unreadCount", 123456789, D3D_OK, {123456792.0f, 0.0f, 0.0f, 0.0f}, 123456789},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(effect_->SetVector(c.name, &before), D3D_OK) << c.name;
        EXPECT_EQ(effect_->SetInt(c.name, c.set), c.result) << c.name;
        const D3DXVECTOR4 stored = Vector(c.name);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(Component(stored, i), Component(c.stored, i), kEpsilon) << c.name << " component " << i;
        INT got = 0x5A5A5A5A;
        EXPECT_EQ(effect_->GetInt(c.name, &got), c.result) << c.name;
        EXPECT_EQ(static_cast<DWORD>(got), SUCCEEDED(c.result) ? c.got : 0x5A5A5A5Au) << c.name;
    }
    // GetInt packs what any setter left: each component clamped to 0..1 and rounded to a byte.
    const D3DXVECTOR4 outOfRange(0.5f, 0.25f, 1.5f, -1.0f);
    ASSERT_EQ(effect_->SetVector("colour4", &outOfRange), D3D_OK);
    INT packed = 0;
    ASSERT_EQ(effect_->GetInt("colour4", &packed), D3D_OK);
    EXPECT_EQ(static_cast<DWORD>(packed), 0x008040FFu);
}

// GetFloat, and GetBool through it, read scalars only.
TEST_F(EffectValues, GetFloatAndGetBoolReadScalarsOnly) {
    const D3DXVECTOR4 value(0.5f, 0.25f, 0.75f, 1.0f);
    ASSERT_EQ(effect_->SetFloat("scalar", 0.5f), D3D_OK);
    ASSERT_EQ(effect_->SetInt("count", 3), D3D_OK);
    ASSERT_EQ(effect_->SetBool("flag", TRUE), D3D_OK);
    for (const char* name : {"pair", "colour3", "colour4"}) ASSERT_EQ(effect_->SetVector(name, &value), D3D_OK) << name;
    const D3DXMATRIX m(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    ASSERT_EQ(effect_->SetMatrix("readMatrix", &m), D3D_OK);
    const struct {
        const char* name;
        HRESULT result;
        FLOAT f;
        BOOL b;
    } cases[] = {
        {"scalar", D3D_OK, 0.5f, TRUE},
        {"count", D3D_OK, 3.0f, TRUE},
        {"flag", D3D_OK, 1.0f, TRUE},
        {"pair", D3DERR_INVALIDCALL, -1.0f, 7},
        {"colour3", D3DERR_INVALIDCALL, -1.0f, 7},
        {"colour4", D3DERR_INVALIDCALL, -1.0f, 7},
        {"readMatrix", D3DERR_INVALIDCALL, -1.0f, 7},
    };
    for (const auto& c : cases) {
        FLOAT f = -1.0f;
        EXPECT_EQ(effect_->GetFloat(c.name, &f), c.result) << c.name;
        EXPECT_EQ(f, c.f) << c.name;
        BOOL b = 7;
        EXPECT_EQ(effect_->GetBool(c.name, &b), c.result) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
    }
}

// SetVector on an int scalar stores the vector as a packed colour, as SetInt takes one; on a
// float scalar it stores x.
TEST_F(EffectValues, SetVectorOnAnIntScalarStoresThePackedColour) {
    const struct {
        const char* name;
        D3DXVECTOR4 vector;
        DWORD packed;
    } cases[] = {
        {"count", {1.0f, 0.5f, 0.25f, 0.75f}, 0xBFFF8040u},
        {"unreadCount", {1.0f, 0.5f, 0.25f, 0.75f}, 0xBFFF8040u},
        {"count", {2.0f, -1.0f, 0.0f, 1.0f}, 0xFFFF0000u},
        {"count", {0.0f, 0.0f, 1.0f, 0.0f}, 0x000000FFu},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(effect_->SetVector(c.name, &c.vector), D3D_OK) << c.name;
        INT n = 0;
        ASSERT_EQ(effect_->GetInt(c.name, &n), D3D_OK) << c.name;
        EXPECT_EQ(static_cast<DWORD>(n), c.packed) << c.name;
        DWORD raw = 0;
        ASSERT_EQ(effect_->GetValue(c.name, &raw, sizeof(raw)), D3D_OK) << c.name;
        EXPECT_EQ(raw, c.packed) << c.name << ": the int's own bytes";
    }
    const D3DXVECTOR4 v(0.75f, 0.5f, 0.25f, 1.0f);
    ASSERT_EQ(effect_->SetVector("scalar", &v), D3D_OK);
    FLOAT f = 0;
    ASSERT_EQ(effect_->GetFloat("scalar", &f), D3D_OK);
    EXPECT_EQ(f, 0.75f);
}

}  // namespace
