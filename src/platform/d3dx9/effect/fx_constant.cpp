/*
 * Computes constant expressions straight from a token list by recursive descent, with no syntax
 * tree: each parsing step returns its numbers as doubles. EvaluateConstant runs one Evaluator,
 * whose calls go from Top through Conditional, the Binary levels and Prefix down to Primary and
 * Postfix. All of them move the same index, which belongs to the caller and ends at the first
 * token not consumed. Names are resolved through the caller's lookup, and errors leave as a thrown
 * ConstantError. NumberOf turns the text of one literal into a number.
 */
#include "fx_constant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

namespace vellmora::d3dx::effect {
namespace {

// Recursive steps of the evaluator, about a dozen for each level of parentheses: some thirty
// levels, more than any real initialiser, and far from exhausting a thread's stack (even with
// the sanitizers' larger frames).
constexpr int kMaxNesting = 400;

// Chooses the conversion that a cast or constructor applies in Convert; the numbers themselves
// stay doubles whatever the type.
enum class Scalar { Float, Int, Bool };

// A matrix is counted flat, so half3x4 has 12 components and its rows and columns are not kept.
struct TypeName {
    Scalar scalar = Scalar::Float;
    std::size_t components = 1;
};

// float, int3, half4x4, bool2, vector, matrix; nullopt for anything else.
std::optional<TypeName> TypeNameOf(std::string_view word) {
    if (word == "vector") return TypeName{Scalar::Float, 4};
    if (word == "matrix") return TypeName{Scalar::Float, 16};
    static constexpr std::pair<std::string_view, Scalar> scalars[] = {
        {"float", Scalar::Float}, {"half", Scalar::Float}, {"double", Scalar::Float}, {"int", Scalar::Int},
        {"uint", Scalar::Int},    {"dword", Scalar::Int},  {"bool", Scalar::Bool}};
    for (const auto& [name, scalar] : scalars) {
        if (word.substr(0, name.size()) != name) continue;
        const std::string_view dims = word.substr(name.size());
        // Gives 0 for anything outside 1 to 4, which is how float0 and float5 fail to be types.
        auto digit = [](char c) { return c >= '1' && c <= '4' ? static_cast<std::size_t>(c - '0') : 0; };
        if (dims.empty()) return TypeName{scalar, 1};
        if (dims.size() == 1 && digit(dims[0]) != 0) return TypeName{scalar, digit(dims[0])};
        if (dims.size() == 3 && dims[1] == 'x' && digit(dims[0]) != 0 && digit(dims[2]) != 0)
            return TypeName{scalar, digit(dims[0]) * digit(dims[2])};
    }
    return std::nullopt;
}

// Int drops the fraction toward zero, so -2.7 becomes -2. Float is returned as it is, without
// rounding to single precision.
double Convert(double v, Scalar scalar) {
    switch (scalar) {
        case Scalar::Int: return std::trunc(v);
        case Scalar::Bool: return v != 0 ? 1.0 : 0.0;
        case Scalar::Float: return v;
    }
    return v;
}

using Numbers = std::vector<double>;

// Component by component; a single component goes with every component of the other side.
template <class Operation>
Numbers Componentwise(const Numbers& a, const Numbers& b, Operation operation) {
    // Sizes 1 and 3 give 3, and sizes 4 and 2 give 2, the extra components being dropped. An empty
    // side gives an empty result, so the reads below stay in range.
    const std::size_t n = a.size() == 1 ? b.size() : b.size() == 1 ? a.size() : std::min(a.size(), b.size());
    Numbers out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = operation(a[a.size() == 1 ? 0 : i], b[b.size() == 1 ? 0 : i]);
    return out;
}

// Takes its vector by value and changes that copy, so a caller can move a temporary in and get it
// back.
template <class Operation>
Numbers Each(Numbers a, Operation operation) {
    for (double& v : a) v = operation(v);
    return a;
}

// Inherits the size rules of Componentwise: for 3 and 4 components only the first three products
// are summed, and a single number is multiplied with every component of the other side.
double Dot(const Numbers& a, const Numbers& b) {
    double sum = 0;
    for (double v : Componentwise(a, b, [](double x, double y) { return x * y; })) sum += v;
    return sum;
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// The table is built on the first call and shared afterwards. The lambdas capture nothing, so they
// convert to plain function pointers. A negative fraction counts up from the floor: frac(-0.25) is
// -0.25 - (-1) = 0.75.
const std::map<std::string_view, Unary>& UnaryIntrinsics() {
    static const std::map<std::string_view, Unary> table = {
        {"sqrt", [](double x) { return std::sqrt(x); }},
        {"rsqrt", [](double x) { return 1.0 / std::sqrt(x); }},
        {"exp", [](double x) { return std::exp(x); }},
        {"exp2", [](double x) { return std::exp2(x); }},
        {"log", [](double x) { return std::log(x); }},
        {"log2", [](double x) { return std::log2(x); }},
        {"log10", [](double x) { return std::log10(x); }},
        {"sin", [](double x) { return std::sin(x); }},
        {"cos", [](double x) { return std::cos(x); }},
        {"tan", [](double x) { return std::tan(x); }},
        {"asin", [](double x) { return std::asin(x); }},
        {"acos", [](double x) { return std::acos(x); }},
        {"atan", [](double x) { return std::atan(x); }},
        {"sinh", [](double x) { return std::sinh(x); }},
        {"cosh", [](double x) { return std::cosh(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},
        {"abs", [](double x) { return std::fabs(x); }},
        {"floor", [](double x) { return std::floor(x); }},
        {"ceil", [](double x) { return std::ceil(x); }},
        {"round", [](double x) { return std::round(x); }},
        {"trunc", [](double x) { return std::trunc(x); }},
        {"frac", [](double x) { return x - std::floor(x); }},
        {"sign", [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }},
        {"saturate", [](double x) { return std::clamp(x, 0.0, 1.0); }},
        {"radians", [](double x) { return x * 3.14159265358979323846 / 180.0; }},
        {"degrees", [](double x) { return x * 180.0 / 3.14159265358979323846; }},
        {"rcp", [](double x) { return 1.0 / x; }},
    };
    return table;
}

// The order of the parameters matters for atan2, which takes y first, and for step, which takes
// the edge first: step(2, 3) is 1.
const std::map<std::string_view, Binary>& BinaryIntrinsics() {
    static const std::map<std::string_view, Binary> table = {
        {"pow", [](double x, double y) { return std::pow(x, y); }},
        {"min", [](double x, double y) { return std::min(x, y); }},
        {"max", [](double x, double y) { return std::max(x, y); }},
        {"fmod", [](double x, double y) { return std::fmod(x, y); }},
        {"atan2", [](double y, double x) { return std::atan2(y, x); }},
        {"step", [](double edge, double x) { return x >= edge ? 1.0 : 0.0; }},
    };
    return table;
}

// Holds the state of one evaluation. It keeps references to the tokens, the index and the lookup,
// so all three must outlive it.
class Evaluator {
public:
    Evaluator(const std::vector<Token>& tokens, std::size_t& index, const ConstantLookup& lookup)
        : tokens_(tokens), index_(index), lookup_(lookup) {}

    ConstantNumbers Top() {
        ConstantNumbers value;
        // A brace list is accepted here and inside another list, but not as an operand: Primary
        // has no case for "{".
        if (Is("{")) {
            value.numbers = List();
        } else {
            value = Value();
        }
        return value;
    }

private:
    // Reading past the end yields the last token again, so the list must not be empty. The code
    // that reads tokens_[index_ + 1] directly relies on an End token closing the list: the current
    // token is then not the last one.
    const Token& Cur() const { return tokens_[std::min(index_, tokens_.size() - 1)]; }
    // An End token matches no text, so loops that wait for a closing bracket reach a failing
    // Expect or Primary instead of running on.
    bool Is(std::string_view text) const { return Cur().kind != TokenKind::End && Cur().text == text; }
    bool IsAhead(std::size_t n, std::string_view text) const {
        const Token& t = tokens_[std::min(index_ + n, tokens_.size() - 1)];
        return t.kind != TokenKind::End && t.text == text;
    }
    bool Accept(std::string_view text) {
        if (!Is(text)) return false;
        ++index_;
        return true;
    }
    [[noreturn]] void Fail(std::string message, ConstantError::Reason reason = ConstantError::Reason::Other) const {
        FailAt(index_, std::move(message), reason);
    }
    // Reports at a given token rather than the current one; Construct and Call use it to point at
    // the name after the arguments have been consumed.
    [[noreturn]] void FailAt(std::size_t token, std::string message,
                             ConstantError::Reason reason = ConstantError::Reason::Other) const {
        throw ConstantError{std::min(token, tokens_.size() - 1), std::move(message), reason};
    }
    void Expect(std::string_view text) {
        if (!Accept(text)) {
            Fail("syntax error: expected '" + std::string(text) + "' but found " +
                 (Cur().kind == TokenKind::End ? std::string("end of file") : "'" + std::string(Cur().text) + "'"));
        }
    }

    // Nesting guard for every recursive step.
    struct Depth {
        explicit Depth(Evaluator& e) : e_(e) {
            // If this throws, the destructor does not run and the count stays one too high; the
            // Evaluator is a temporary in EvaluateConstant and goes away with the exception.
            if (++e_.depth_ > kMaxNesting) e_.Fail("constant expression nested too deeply");
        }
        ~Depth() { --e_.depth_; }
        Evaluator& e_;
    };

    // "{ a, { b, c }, d }" flattened; a trailing comma is allowed.
    Numbers List() {
        const Depth depth(*this);
        Expect("{");
        Numbers out;
        while (!Accept("}")) {
            // Nested lists lose their grouping: { 1, { 2, 3 }, } gives 1, 2, 3, and { } gives no
            // numbers.
            const Numbers element = Is("{") ? List() : Value().numbers;
            out.insert(out.end(), element.begin(), element.end());
            if (!Is("}")) Expect(",");
        }
        return out;
    }

    ConstantNumbers Value() { return Conditional(); }

    // A single number serves every index, and an index past the end gets the last component: (5,
    // 7) at 3 is 7. This differs from Componentwise, which cuts to the shorter side. The vector
    // must not be empty.
    static double At(const Numbers& v, std::size_t i) { return v[v.size() == 1 ? 0 : std::min(i, v.size() - 1)]; }

    ConstantNumbers Conditional() {
        const Depth depth(*this);
        ConstantNumbers condition = Binary(0);
        // Without a "?" the value passes through untouched, elementSize included, so that Postfix
        // can still index a parenthesised array by element.
        if (!Accept("?")) return condition;
        // Both branches are evaluated whatever the condition, since the index has to move past
        // them; an error in the branch not chosen still fails the expression.
        const Numbers yes = Value().numbers;
        Expect(":");
        const Numbers no = Value().numbers;
        Numbers out(std::max({condition.numbers.size(), yes.size(), no.size()}));
        // The choice is made for each component: float2(1, 0) ? 5 : 6 gives (5, 6).
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = At(condition.numbers, i) != 0 ? At(yes, i) : At(no, i);
        return {out, 0};
    }

    // Binary operators by C precedence, lowest first.
    ConstantNumbers Binary(int level) {
        static const std::vector<std::vector<std::string_view>> levels = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"+", "-"}, {"*", "/", "%"}};
        // Past the tightest level, that of "*", the operands are prefix expressions.
        if (level == static_cast<int>(levels.size())) return Prefix();
        const Depth depth(*this);
        ConstantNumbers left = Binary(level + 1);
        // The loop makes operators of one level group from the left: 8 - 3 - 2 is (8 - 3) - 2 = 3.
        // The right operand comes from the next level, so it cannot swallow an operator of this
        // one.
        while (true) {
            const auto& ops = levels[static_cast<std::size_t>(level)];
            const auto op = std::find_if(ops.begin(), ops.end(), [&](std::string_view o) { return Is(o); });
            if (op == ops.end()) return left;
            ++index_;
            const ConstantNumbers right = Binary(level + 1);
            // The right side has been evaluated already, so && and || do not skip it. The result
            // is plain numbers, with the element size reset to 0.
            left = {Apply(*op, left.numbers, right.numbers), 0};
        }
    }

    // Converting a double that long long cannot hold is undefined, so the value is first clamped
    // to just inside the 64-bit range, and a NaN becomes 0.
    static long long Integer(double v) {
        return std::isnan(v) ? 0 : static_cast<long long>(std::clamp(v, -9.2e18, 9.2e18));
    }

    // Comparisons and logical operators yield 1.0 or 0.0 for each component, not one answer for
    // the whole vector.
    Numbers Apply(std::string_view op, const Numbers& a, const Numbers& b) const {
        if (op == "+") return Componentwise(a, b, [](double x, double y) { return x + y; });
        if (op == "-") return Componentwise(a, b, [](double x, double y) { return x - y; });
        if (op == "*") return Componentwise(a, b, [](double x, double y) { return x * y; });
        if (op == "/") return Componentwise(a, b, [](double x, double y) { return x / y; });
        if (op == "%") return Componentwise(a, b, [](double x, double y) { return std::fmod(x, y); });
        if (op == "<") return Componentwise(a, b, [](double x, double y) { return x < y ? 1.0 : 0.0; });
        if (op == ">") return Componentwise(a, b, [](double x, double y) { return x > y ? 1.0 : 0.0; });
        if (op == "<=") return Componentwise(a, b, [](double x, double y) { return x <= y ? 1.0 : 0.0; });
        if (op == ">=") return Componentwise(a, b, [](double x, double y) { return x >= y ? 1.0 : 0.0; });
        if (op == "==") return Componentwise(a, b, [](double x, double y) { return x == y ? 1.0 : 0.0; });
        if (op == "!=") return Componentwise(a, b, [](double x, double y) { return x != y ? 1.0 : 0.0; });
        if (op == "&&") return Componentwise(a, b, [](double x, double y) { return x != 0 && y != 0 ? 1.0 : 0.0; });
        if (op == "||") return Componentwise(a, b, [](double x, double y) { return x != 0 || y != 0 ? 1.0 : 0.0; });
        if (op == "&")
            return Componentwise(a, b, [](double x, double y) { return static_cast<double>(Integer(x) & Integer(y)); });
        if (op == "|")
            return Componentwise(a, b, [](double x, double y) { return static_cast<double>(Integer(x) | Integer(y)); });
        // Only "^" is left of the operators in Binary's table; an operator added there needs its
        // own line above, or it would be computed as this one.
        return Componentwise(a, b, [](double x, double y) { return static_cast<double>(Integer(x) ^ Integer(y)); });
    }

    ConstantNumbers Prefix() {
        const Depth depth(*this);
        // The operand is another prefix expression, so signs can be stacked, and Postfix binds
        // tighter: -v.x negates the x component.
        if (Accept("-")) return {Each(Prefix().numbers, [](double v) { return -v; }), 0};
        if (Accept("+")) return Prefix();
        if (Accept("!")) return {Each(Prefix().numbers, [](double v) { return v == 0 ? 1.0 : 0.0; }), 0};
        if (Accept("~")) return {Each(Prefix().numbers, [](double v) { return static_cast<double>(~Integer(v)); }), 0};
        // A cast: "(float4)0" makes four of one component, "(int)x" converts.
        if (Is("(") && tokens_[index_ + 1].kind == TokenKind::Identifier && IsAhead(2, ")")) {
            // A parenthesised name that is not a type falls through to Primary and is read as an
            // ordinary expression.
            if (const std::optional<TypeName> type = TypeNameOf(tokens_[index_ + 1].text)) {
                index_ += 3;
                // The cast covers just the next prefix expression: (int)2.7 + 0.5 is 2 + 0.5 =
                // 2.5.
                Numbers value = Prefix().numbers;
                if (value.size() == 1) value.assign(type->components, value[0]);
                // One number has been repeated to fill the type by now, so this catches values
                // like two components cast to float3. Extra components are cut off by the resize
                // below.
                if (value.size() < type->components) Fail("cannot cast to a type with more components");
                value.resize(type->components);
                return {Each(std::move(value), [&](double v) { return Convert(v, type->scalar); }), 0};
            }
        }
        return Postfix(Primary());
    }

    // ".xyz", ".rgba" swizzles and "[i]" elements.
    ConstantNumbers Postfix(ConstantNumbers value) {
        // Loops so that suffixes can be chained, as in m[1].xy, each working on the result of the
        // one before.
        while (true) {
            if (Accept("[")) {
                const Numbers index = Value().numbers;
                Expect("]");
                // An elementSize of 0 means that the index picks single numbers. With 12 numbers
                // in elements of 4, [2] passes as (2 + 1) * 4 = 12 and yields numbers 8 to 11.
                const std::size_t size = value.elementSize > 0 ? value.elementSize : 1;
                const double at = index.empty() ? -1 : index[0];
                // The range is tested on the double before it is cast, and in negated form, so
                // that a NaN or a negative index fails too. A fraction is dropped: 1.9 picks
                // element 1.
                if (!(at >= 0 && at < static_cast<double>(value.numbers.size())) ||
                    (static_cast<std::size_t>(at) + 1) * size > value.numbers.size())
                    Fail("index out of range");
                const auto begin = value.numbers.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * size);
                // The element size becomes 0, so a second [i] picks one number out of the element.
                value = {Numbers(begin, begin + static_cast<std::ptrdiff_t>(size)), 0};
            } else if (Is(".") && tokens_[index_ + 1].kind == TokenKind::Identifier) {
                const std::string_view swizzle = tokens_[index_ + 1].text;
                Numbers out;
                for (const char c : swizzle) {
                    // Letters of the two sets may be mixed and repeated: .xxg takes components 0,
                    // 0 and 1, and .xxx spreads a single number.
                    const char* at = std::strchr("xyzw", c);
                    const char* colour = std::strchr("rgba", c);
                    const std::size_t i = at != nullptr ? static_cast<std::size_t>(at - "xyzw")
                                          : colour != nullptr ? static_cast<std::size_t>(colour - "rgba")
                                                              : 4;
                    // strchr also finds the terminating zero, so a zero character has to be
                    // refused separately.
                    if (c == '\0' || i >= value.numbers.size() || swizzle.size() > 4)
                        Fail("bad swizzle '." + std::string(swizzle) + "'");
                    out.push_back(value.numbers[i]);
                }
                // Moved only after the whole swizzle has been checked, so that a failure is
                // reported at the dot.
                index_ += 2;
                value = {out, 0};
            } else {
                return value;
            }
        }
    }

    // Each argument keeps its own vector, since the callers count them. An empty list is accepted,
    // as is a comma before the closing parenthesis.
    std::vector<Numbers> Arguments() {
        Expect("(");
        std::vector<Numbers> arguments;
        while (!Accept(")")) {
            arguments.push_back(Value().numbers);
            if (!Is(")")) Expect(",");
        }
        return arguments;
    }

    ConstantNumbers Primary() {
        const Token& t = Cur();
        if (Accept("(")) {
            // The inner value is returned whole, so parentheses do not lose an element size.
            ConstantNumbers inner = Value();
            Expect(")");
            return inner;
        }
        if (t.kind == TokenKind::Number) {
            const std::optional<double> number = NumberOf(t.text);
            if (!number) Fail("malformed number");
            ++index_;
            return {{*number}, 0};
        }
        if (t.kind != TokenKind::Identifier) {
            // NoValue tells the caller that no expression starts here, as opposed to one that is
            // wrong further on.
            Fail(t.kind == TokenKind::End ? "syntax error: expected a value but found end of file"
                                          : "syntax error: expected a value but found '" + std::string(t.text) + "'",
                 ConstantError::Reason::NoValue);
        }
        const std::string_view word = t.text;
        if (word == "true" || word == "false") {
            ++index_;
            return {{word == "true" ? 1.0 : 0.0}, 0};
        }
        // Tested before the lookup, so a name followed by "(" is taken as a type or function even
        // if a constant has that name.
        if (IsAhead(1, "(")) {
            const std::size_t at = index_++;
            if (const std::optional<TypeName> type = TypeNameOf(word)) return Construct(at, *type, Arguments());
            return Call(at, word, Arguments());
        }
        // The index moves only once the name is found, so an unknown name is reported at its own
        // position.
        if (std::optional<ConstantNumbers> named = lookup_(word)) {
            ++index_;
            return *named;
        }
        Fail("'" + std::string(word) + "' is not a constant", ConstantError::Reason::UnknownName);
    }

    // float3(1, v.xy): the arguments' components in order, a single scalar repeated.
    ConstantNumbers Construct(std::size_t at, const TypeName& type, const std::vector<Numbers>& arguments) {
        Numbers out;
        for (const Numbers& a : arguments) out.insert(out.end(), a.begin(), a.end());
        if (out.size() == 1 && type.components > 1) out.assign(type.components, out[0]);
        // The count must match exactly, unlike in a cast: float3(1, 2) fails here with 2
        // components, and four would fail as well.
        if (out.size() != type.components) {
            FailAt(at, "constructor of " + std::to_string(type.components) + " components given " +
                 std::to_string(out.size()));
        }
        return {Each(std::move(out), [&](double v) { return Convert(v, type.scalar); }), 0};
    }

    ConstantNumbers Call(std::size_t at, std::string_view name, const std::vector<Numbers>& a) {
        // Has to run before the arguments are indexed, as nothing else guarantees that a[0] and
        // those after it exist.
        auto need = [&](std::size_t n) {
            if (a.size() != n) FailAt(at, "'" + std::string(name) + "' takes " + std::to_string(n) + " arguments");
        };
        if (const auto it = UnaryIntrinsics().find(name); it != UnaryIntrinsics().end()) {
            need(1);
            return {Each(a[0], it->second), 0};
        }
        if (const auto it = BinaryIntrinsics().find(name); it != BinaryIntrinsics().end()) {
            need(2);
            return {Componentwise(a[0], a[1], it->second), 0};
        }
        if (name == "dot") {
            need(2);
            return {{Dot(a[0], a[1])}, 0};
        }
        if (name == "length") {
            need(1);
            return {{std::sqrt(Dot(a[0], a[0]))}, 0};
        }
        if (name == "distance") {
            need(2);
            const Numbers d = Componentwise(a[0], a[1], [](double x, double y) { return x - y; });
            return {{std::sqrt(Dot(d, d))}, 0};
        }
        if (name == "normalize") {
            need(1);
            // A zero vector has length 0, and 0 / 0 makes its components NaN.
            const double length = std::sqrt(Dot(a[0], a[0]));
            return {Each(a[0], [&](double v) { return v / length; }), 0};
        }
        if (name == "cross") {
            need(2);
            if (a[0].size() != 3 || a[1].size() != 3) FailAt(at, "'cross' takes two 3-component vectors");
            const Numbers& x = a[0];
            const Numbers& y = a[1];
            return {{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]}, 0};
        }
        if (name == "clamp" || name == "lerp" || name == "smoothstep") {
            need(3);
            // The result has the size of the largest argument, with At filling in for the shorter
            // ones.
            Numbers out(std::max({a[0].size(), a[1].size(), a[2].size()}));
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double x = At(a[0], i), y = At(a[1], i), z = At(a[2], i);
                if (name == "clamp") {
                    // With crossed bounds the upper one wins: clamp(5, 8, 2) is min(8, 2) = 2.
                    // std::clamp would be undefined there.
                    out[i] = std::min(std::max(x, y), z);
                } else if (name == "lerp") {
                    // lerp(2, 6, 0.25) is 2 + 4 * 0.25 = 3.
                    out[i] = x + (y - x) * z;
                } else {
                    // Here x and y are the edges and z the value: smoothstep(0, 4, 1) has s = 0.25
                    // and gives 0.0625 * 2.5 = 0.15625.
                    const double s = std::clamp((z - x) / (y - x), 0.0, 1.0);
                    out[i] = s * s * (3 - 2 * s);
                }
            }
            return {out, 0};
        }
        FailAt(at, "'" + std::string(name) + "' is not a function a constant can call");
    }

    const std::vector<Token>& tokens_;
    std::size_t& index_;
    const ConstantLookup& lookup_;
    // Counts the Depth guards alive at the moment, over all the recursive methods together.
    int depth_ = 0;
};

}  // namespace

// Stops at the first token that cannot continue the expression without treating it as an error, so
// checking what follows is up to the caller. After a throw the index is left wherever parsing had
// got to.
ConstantNumbers EvaluateConstant(const std::vector<Token>& tokens, std::size_t& index, const ConstantLookup& lookup) {
    ConstantNumbers value = Evaluator(tokens, index, lookup).Top();
    // Values are stored as floats: one beyond a float's range is its infinity, as a float
    // computation would have made it.
    for (double& v : value.numbers) {
        // 1e39 becomes infinity and -1e39 its negative. A NaN fails the comparison and stays a
        // NaN.
        if (std::fabs(v) > std::numeric_limits<float>::max()) v = std::copysign(HUGE_VAL, v);
    }
    return value;
}

// Returns nullopt unless the whole text is used up, so 1.5f gives 1.5 but 1.5x gives nothing.
std::optional<double> NumberOf(std::string_view text) {
    std::string digits(text);
    // Hexadecimal is handled apart because f is a digit there and not a suffix: 0x1F is 31, and
    // 0xFFu loses just its u.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        while (!digits.empty() && std::strchr("uUlL", digits.back()) != nullptr) digits.pop_back();
        std::uint64_t value = 0;
        // A value that does not fit 64 bits is reported through ec and rejected rather than
        // wrapped.
        const auto [end, ec] = std::from_chars(digits.data() + 2, digits.data() + digits.size(), value, 16);
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return static_cast<double>(value);
    }
    while (!digits.empty() && std::strchr("fFhHlLuU", digits.back()) != nullptr) digits.pop_back();
    double number = 0;
    // from_chars ignores the locale, so the decimal point is a dot everywhere. 1e999 is beyond a
    // double and is rejected here, while 1e39 parses and is turned into infinity by
    // EvaluateConstant.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

}  // namespace vellmora::d3dx::effect
