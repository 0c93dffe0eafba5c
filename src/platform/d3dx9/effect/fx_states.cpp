/*
 * Resolves the state names and value names of effect source to Direct3D 9 numbers, ignoring case.
 * A state name is looked up first, by FindPassState in the render-state table or by
 * FindSamplerState in a table here, and yields the state's number plus a StateValueKind. That kind
 * then selects how the value is read: FindStateValue picks the name table for it, and
 * StateValueOfNumber converts a numeric value. The tables are constant and nothing is cached, so
 * calls are independent of each other.
 */
#include "fx_states.h"

#include <d3d9_render_state_table.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <utility>

namespace vellmora::d3dx::effect {
namespace {

// The size test has to come first, because std::equal is given no end for b and would read past a
// shorter one. The casts keep bytes above 127 from reaching std::tolower as negative values, which
// is undefined.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Linear scan that returns the first match, so a key repeated in a table would hide the later row.
// N is deduced from the array, so rows can be added without touching a count.
template <typename T, std::size_t N>
std::optional<T> Find(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
    for (const auto& [key, value] : table) {
        if (EqualNoCase(key, name)) return value;
    }
    return std::nullopt;
}

using K = StateValueKind;

// Effect files write a depth buffer switch as true or false, like the other switches.
StateValueKind KindOf(d3d9::RenderStateValueKind kind) {
    // Filter, Address and Float never come out of this mapping; they occur only in the sampler
    // table below. There is no default label, so a compiler can warn about an enumerator left out,
    // and the final return covers a value outside the enumeration.
    switch (kind) {
        case d3d9::RenderStateValueKind::Bool:
        case d3d9::RenderStateValueKind::DepthBuffer: return K::Bool;
        case d3d9::RenderStateValueKind::FillMode: return K::FillMode;
        case d3d9::RenderStateValueKind::Blend: return K::Blend;
        case d3d9::RenderStateValueKind::BlendOp: return K::BlendOp;
        case d3d9::RenderStateValueKind::Cull: return K::Cull;
        case d3d9::RenderStateValueKind::Compare: return K::CompareFunc;
        case d3d9::RenderStateValueKind::ColorMask: return K::ColorMask;
        case d3d9::RenderStateValueKind::Byte: return K::Number;
    }
    return K::Number;
}

// The kind in each row decides how the value is parsed. MipMapLodBias is the one Float row:
// Direct3D 9 takes its bias as the bit pattern of a float inside a DWORD.
constexpr std::pair<std::string_view, SamplerStateInfo> kSamplerStates[] = {
    {"AddressU", {D3DSAMP_ADDRESSU, K::Address}},
    {"AddressV", {D3DSAMP_ADDRESSV, K::Address}},
    {"AddressW", {D3DSAMP_ADDRESSW, K::Address}},
    {"MagFilter", {D3DSAMP_MAGFILTER, K::Filter}},
    {"MinFilter", {D3DSAMP_MINFILTER, K::Filter}},
    {"MipFilter", {D3DSAMP_MIPFILTER, K::Filter}},
    {"MaxAnisotropy", {D3DSAMP_MAXANISOTROPY, K::Number}},
    {"MipMapLodBias", {D3DSAMP_MIPMAPLODBIAS, K::Float}},
    {"MaxMipLevel", {D3DSAMP_MAXMIPLEVEL, K::Number}},
    {"BorderColor", {D3DSAMP_BORDERCOLOR, K::Number}},
    {"SRGBTexture", {D3DSAMP_SRGBTEXTURE, K::Bool}},
};

// The value tables stay separate per kind because the same word can mean different numbers: "None"
// is 1 as a cull mode but 0 as a filter.
constexpr std::pair<std::string_view, DWORD> kBool[] = {{"true", 1}, {"false", 0}};
constexpr std::pair<std::string_view, DWORD> kCompare[] = {
    {"Never", D3DCMP_NEVER},       {"Less", D3DCMP_LESS},         {"Equal", D3DCMP_EQUAL},
    {"LessEqual", D3DCMP_LESSEQUAL}, {"Greater", D3DCMP_GREATER}, {"NotEqual", D3DCMP_NOTEQUAL},
    {"GreaterEqual", D3DCMP_GREATEREQUAL}, {"Always", D3DCMP_ALWAYS}};
constexpr std::pair<std::string_view, DWORD> kCull[] = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};
constexpr std::pair<std::string_view, DWORD> kBlend[] = {
    {"Zero", D3DBLEND_ZERO},           {"One", D3DBLEND_ONE},
    {"SrcColor", D3DBLEND_SRCCOLOR},   {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
    {"SrcAlpha", D3DBLEND_SRCALPHA},   {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {"DestAlpha", D3DBLEND_DESTALPHA}, {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
    {"DestColor", D3DBLEND_DESTCOLOR}, {"InvDestColor", D3DBLEND_INVDESTCOLOR},
    {"SrcAlphaSat", D3DBLEND_SRCALPHASAT}};
constexpr std::pair<std::string_view, DWORD> kBlendOp[] = {{"Add", D3DBLENDOP_ADD},
                                                           {"Subtract", D3DBLENDOP_SUBTRACT},
                                                           {"RevSubtract", D3DBLENDOP_REVSUBTRACT},
                                                           {"Min", D3DBLENDOP_MIN},
                                                           {"Max", D3DBLENDOP_MAX}};
// Each name is a single bit, so a mask of several channels is the OR of separate lookups: Red (1)
// with Blue (4) gives 5.
constexpr std::pair<std::string_view, DWORD> kColorMask[] = {{"Red", D3DCOLORWRITEENABLE_RED},
                                                             {"Green", D3DCOLORWRITEENABLE_GREEN},
                                                             {"Blue", D3DCOLORWRITEENABLE_BLUE},
                                                             {"Alpha", D3DCOLORWRITEENABLE_ALPHA}};
constexpr std::pair<std::string_view, DWORD> kFill[] = {
    {"Point", D3DFILL_POINT}, {"Wireframe", D3DFILL_WIREFRAME}, {"Solid", D3DFILL_SOLID}};
constexpr std::pair<std::string_view, DWORD> kFilter[] = {{"None", D3DTEXF_NONE},
                                                          {"Point", D3DTEXF_POINT},
                                                          {"Linear", D3DTEXF_LINEAR},
                                                          {"Anisotropic", D3DTEXF_ANISOTROPIC}};
constexpr std::pair<std::string_view, DWORD> kAddress[] = {{"Wrap", D3DTADDRESS_WRAP},
                                                           {"Mirror", D3DTADDRESS_MIRROR},
                                                           {"Clamp", D3DTADDRESS_CLAMP},
                                                           {"Border", D3DTADDRESS_BORDER},
                                                           {"MirrorOnce", D3DTADDRESS_MIRRORONCE}};

}  // namespace

std::optional<PassStateInfo> FindPassState(std::string_view name) {
    for (const d3d9::RenderStateInfo& row : d3d9::kRenderStates) {
        // Pass states keep no table of their own here; a row added to kRenderStates becomes known
        // by its effectName, provided KindOf maps its value kind.
        if (EqualNoCase(row.effectName, name)) return PassStateInfo{row.state, KindOf(row.valueKind)};
    }
    return std::nullopt;
}

std::optional<SamplerStateInfo> FindSamplerState(std::string_view name) { return Find(kSamplerStates, name); }

// The name is searched only in the table of the given kind, so "Linear" resolves for Filter and
// gives nullopt for Blend.
std::optional<DWORD> FindStateValue(StateValueKind kind, std::string_view name) {
    switch (kind) {
        case K::Bool: return Find(kBool, name);
        case K::CompareFunc: return Find(kCompare, name);
        case K::Cull: return Find(kCull, name);
        case K::Blend: return Find(kBlend, name);
        case K::BlendOp: return Find(kBlendOp, name);
        case K::ColorMask: return Find(kColorMask, name);
        case K::FillMode: return Find(kFill, name);
        case K::Filter: return Find(kFilter, name);
        case K::Address: return Find(kAddress, name);
        // These kinds have no named values. The nullopt is the same answer as for an unknown name,
        // and numbers for them go through StateValueOfNumber.
        case K::Number:
        case K::Float: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DWORD> StateValueOfNumber(StateValueKind kind, double number) {
    // The bits are copied, not the value: 0.5 becomes 0x3F000000 and -1.0 becomes 0xBF800000.
    // Negative numbers are therefore fine here, which is why this case precedes the range test.
    if (kind == K::Float) return std::bit_cast<DWORD>(static_cast<float>(number));
    // Written as a negated "in range" test so that NaN, for which both comparisons are false, is
    // rejected too. The conversion below is undefined for values a DWORD cannot hold, so it
    // depends on this line.
    if (!(number >= 0 && number <= 4294967295.0)) return std::nullopt;
    // The fraction is dropped, so 2.9 becomes 2.
    return static_cast<DWORD>(number);
}

}  // namespace vellmora::d3dx::effect
