// A pass or sampler state whose value an expression of parameters gives, tokenized once and
// evaluated whenever a pass starts or changes are committed.
#pragma once

#include "fx_constant.h"
#include "fx_model.h"
#include "fx_tokenizer.h"

#include <d3d9types.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace vellmora::d3dx::effect {

class StateExpressionValue {
public:
    // index: the state's place in the list of states it belongs to.
    StateExpressionValue(std::size_t index, const StateExpression& expression);

    std::size_t Index() const { return index_; }
    // The value for the parameters' current values; nullopt for one the state cannot take
    // (the state then keeps its last value).
    std::optional<DWORD> Evaluate(const ConstantLookup& parameters) const;

private:
    std::size_t index_;
    StateValueKind kind_;
    std::shared_ptr<const std::string> text_;  // where the tokens point, wherever this is copied
    TokenizedSource tokens_;
};

}  // namespace vellmora::d3dx::effect
