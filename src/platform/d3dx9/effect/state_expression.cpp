/*
 * Tokenizes a state's expression once and evaluates those tokens against current parameter values
 * on demand, yielding a DWORD the state accepts, or nothing.
 */
#include "state_expression.h"

namespace vellmora::d3dx::effect {

StateExpressionValue::StateExpressionValue(std::size_t index, const StateExpression& expression)
    : index_(index), kind_(expression.kind), text_(std::make_shared<const std::string>(expression.text)) {
    // The parser read the same text, so it tokenizes; should it not, nothing is evaluated.
    Diagnostic ignored;
    if (!Tokenize(*text_, {}, tokens_, ignored)) tokens_.tokens.assign(1, Token{});
}

std::optional<DWORD> StateExpressionValue::Evaluate(const ConstantLookup& parameters) const {
    // The state's own value names are tried first, so one hides a parameter of the same name.
    const ConstantLookup lookup = [&](std::string_view name) -> std::optional<ConstantNumbers> {
        if (const std::optional<DWORD> v = FindStateValue(kind_, name)) return ConstantNumbers{{double(*v)}, 0};
        return parameters(name);
    };
    try {
        std::size_t index = 0;
        const ConstantNumbers value = EvaluateConstant(tokens_.tokens, index, lookup);
        // Exactly one number must come out and every token be used up: a vector or trailing tokens
        // give nullopt.
        if (value.numbers.size() != 1 || tokens_.tokens[index].kind != TokenKind::End) return std::nullopt;
        return StateValueOfNumber(kind_, value.numbers[0]);
    } catch (const ConstantError&) {
        return std::nullopt;
    }
}

}  // namespace vellmora::d3dx::effect
