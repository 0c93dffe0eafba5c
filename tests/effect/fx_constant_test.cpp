/*
 * Runs constant expressions from text to numbers and checks both the values and the exact wording
 * of refusals. Evaluate tokenizes a string, hands the tokens to EvaluateConstant with a lookup
 * that knows one name, and turns a thrown ConstantError into a string. The tests are tables of
 * such strings, so a new case needs one more row.
 */
#include "fx_constant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vellmora::d3dx::effect {
namespace {

// Evaluates text, with one constant "W" = {1, 2, 3} of elements of one component.
ConstantNumbers Evaluate(const std::string& text, std::string& error) {
    TokenizedSource source;
    Diagnostic ignored;
    // EXPECT, since GoogleTest's ASSERT macros return no value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(Tokenize(text, "c.fx", source, ignored)) << text;
    std::size_t index = 0;
    const ConstantLookup lookup = [](std::string_view name) -> std::optional<ConstantNumbers> {
        if (name == "W") return ConstantNumbers{{1, 2, 3}, 1};
        return std::nullopt;
    };
    try {
        return EvaluateConstant(source.tokens, index, lookup);
    } catch (const ConstantError& e) {
        // The string is written on a refusal alone, so an error left empty by the caller means
        // that evaluation succeeded.
        error = e.message;
        return {};
    }
}

TEST(FxConstant, EvaluatesWhatInitialValuesWrite) {
    struct Case {
        std::string text;
        std::vector<double> expected;
    };
    // Thirty brackets must pass, while the 200 in the refusal test must not; the limit lies
    // somewhere between.
    const std::string deep = std::string(30, '(') + "2" + std::string(30, ')');
    // Some rows hang on precedence: -2 * -(3 + 1) % 5 is 8 % 5 = 3, and in the conditional the &&
    // is false, which leaves 0x10 | 1 = 17. In the clamp row {0, 1} gains 5 and 0.5 in both
    // components, giving {5.5, 6.5}.
    const Case cases[] = {
        {"1.0 / 8", {0.125}},
        {"-2 * -(3 + 1) % 5", {3}},
        {"(float3)2", {2, 2, 2}},
        {"float4(float2(1, 2), 3, 4).wzyx", {4, 3, 2, 1}},
        {"{ 1, { 2, 3 }, 4, }", {1, 2, 3, 4}},
        {"(int)2.9 + (bool)5", {3}},
        {"3 > 2 && 1 != 1 ? 7 : 0x10 | 1", {17}},
        {"dot(float3(1, 2, 3), float3(1, 1, 1)) + length(float2(3, 4))", {11}},
        {"cross(float3(0, 1, 0), float3(0, 0, 1))", {1, 0, 0}},
        {"clamp(float2(-1, 5), 0, 1) + lerp(0, 10, 0.5) + smoothstep(0, 1, 0.5)", {5.5, 6.5}},
        {"W[2] * 2", {6}},
        {deep, {2}},
        // A NaN made an integer is 0; a value beyond a float's range is its infinity.
        {"(int)(0.0 / 0.0) | 1", {1}},
        {"1e300 * 1e300", {HUGE_VAL}},
        {"-1e300 * 1e300", {-HUGE_VAL}},
    };
    for (const Case& c : cases) {
        std::string error;
        const ConstantNumbers value = Evaluate(c.text, error);
        EXPECT_EQ(error, "") << c.text;
        // Stops the test on a wrong count, as the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(value.numbers.size(), c.expected.size()) << c.text;
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_DOUBLE_EQ(value.numbers[i], c.expected[i]) << c.text;
    }
}

TEST(FxConstant, RefusesWhatIsNoConstantWithTheReason) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"W[1e300]", "index out of range"},
        {"W[-1]", "index out of range"},
        {"float3(1, 2)", "constructor of 3 components given 2"},
        {"noise(1)", "'noise' is not a function a constant can call"},
        {"pow(1)", "'pow' takes 2 arguments"},
        {"Unknown + 1", "'Unknown' is not a constant"},
        {"float2(1, 2).xq", "bad swizzle '.xq'"},
        {std::string(200, '(') + "1" + std::string(200, ')'), "constant expression nested too deeply"},
        {"1 +", "syntax error: expected a value but found end of file"},
    };
    for (const Case& c : cases) {
        std::string error;
        Evaluate(c.text, error);
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace vellmora::d3dx::effect
