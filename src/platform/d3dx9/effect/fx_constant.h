// Constant expressions of effect files (initial values of globals, annotations, state values,
// array sizes), evaluated once while the file is parsed: arithmetic, comparisons and logic,
// casts, constructors, initialiser lists, swizzles, indexing and the usual intrinsics, over
// numbers and the values of constants declared before.
#pragma once

#include "fx_tokenizer.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

// A value as its components, flattened; elementSize > 0 splits an array into its elements.
struct ConstantNumbers {
    std::vector<double> numbers;
    std::size_t elementSize = 0;
};

// Thrown by EvaluateConstant at the token it cannot take. The caller words the two common
// reasons for where the expression is: a name that is no constant, and no value at all.
struct ConstantError {
    enum class Reason { Other, UnknownName, NoValue };
    std::size_t token;
    std::string message;
    Reason reason = Reason::Other;
};

// The value of a name, or nullopt for a name that is no constant.
using ConstantLookup = std::function<std::optional<ConstantNumbers>(std::string_view name)>;

// Evaluates the expression at tokens[index] (an initialiser list in braces too) and moves index
// past it: to the ',', ';', ')', '}' or ']' that ends it.
ConstantNumbers EvaluateConstant(const std::vector<Token>& tokens, std::size_t& index, const ConstantLookup& lookup);

// A number token as written in HLSL: 1, 1.5f, .5, 2e-3, 0x1F, 3u, 1.0h.
std::optional<double> NumberOf(std::string_view text);

}  // namespace vellmora::d3dx::effect
