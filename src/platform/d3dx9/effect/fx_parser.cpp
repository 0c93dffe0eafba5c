/*
 * Turns the preprocessed text of an effect file into an EffectSource: a recursive descent parser
 * records structs, parameters, techniques and functions, while a copy of the text has effect-only
 * syntax overwritten with spaces so that HLSL remains. ParseEffect runs one Parser per text, and
 * Run reads the global constructs in turn, with index_ as the shared reading position. Values met
 * on the way go into constants_, where later expressions find them. Sampler stages, integer
 * overloads and entry points need the complete file and come last. Errors travel as ParseError and
 * become one diagnostic.
 */
#include "fx_parser.h"

#include "fx_constant.h"
#include "fx_states.h"
#include "source_text.h"
#include "fx_tokenizer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace vellmora::d3dx::effect {
namespace {

// Thrown inside the parser only; ParseEffect turns it into a diagnostic.
struct ParseError {
    Diagnostic diagnostic;
};

// Words skipped in front of a global declaration's type. Just static, const and row_major change
// what ParseDeclaration does with it; the others are read past.
constexpr std::string_view kQualifiers[] = {"static", "const",   "uniform",    "extern",       "shared",
                                            "volatile", "inline", "row_major", "column_major", "precise"};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Reads what follows a scalar type's name: nothing leaves the caller's 1 x 1, "3" gives 3 columns,
// and "4x3" gives 4 rows, 3 columns and isMatrix. Other text gives false with the outputs
// untouched, so the caller can go on to the next name.
bool ParseDimensions(std::string_view suffix, UINT& rows, UINT& columns, bool& isMatrix) {
    if (suffix.empty()) return true;
    if (suffix.size() == 1 && suffix[0] >= '1' && suffix[0] <= '4') {
        columns = static_cast<UINT>(suffix[0] - '0');
        return true;
    }
    if (suffix.size() == 3 && suffix[1] == 'x' && suffix[0] >= '1' && suffix[0] <= '4' && suffix[2] >= '1' &&
        suffix[2] <= '4') {
        rows = static_cast<UINT>(suffix[0] - '0');
        columns = static_cast<UINT>(suffix[2] - '0');
        isMatrix = true;
        return true;
    }
    return false;
}

// Holds the state of one parse. Nothing empties its tables, so a second Run on the same object
// would mix two texts.
class Parser {
public:
    // hlsl starts as an exact copy of the text, so a token's begin and end are valid offsets in
    // both. Blank keeps this true by changing characters in place; the first step that shifts
    // offsets is AddIntegerOverloads, after all tokens are read.
    Parser(std::string_view text, EffectSource& out) : text_(text), out_(out) { out_.hlsl.assign(text); }

    void Run(const std::string& mainFile) {
        Diagnostic error;
        if (!Tokenize(text_, mainFile, source_, error)) throw ParseError{error};
        while (Cur().kind != TokenKind::End) {
            if (IsWord("technique") || IsWord("technique9")) {
                ParseTechnique();
            } else if (IsWord("struct")) {
                ParseStruct();
            } else if (Is(";")) {
                Next();
            } else if (IsWord("typedef")) {
                SkipStatement();
            } else {
                ParseDeclaration();
            }
        }
        // These steps wait for the end of the file because later declarations can change their
        // result: a sampler further down may claim a register, a technique may name a shader
        // function defined after it, and the entry functions are known only once all techniques
        // are read.
        AssignSamplerStages();
        AddIntegerOverloads();
        BindEntryPoints();
    }

private:
    // ---- token access ----
    const Token& Cur() const { return source_.tokens[index_]; }
    // Clamped to the last token, so looking ahead near the end of the file stays inside the
    // vector.
    const Token& Ahead(std::size_t n) const {
        return source_.tokens[std::min(index_ + n, source_.tokens.size() - 1)];
    }
    const Token& Next() {
        const Token& t = Cur();
        // The End token is never passed, so Cur() stays valid however often Next is called. The
        // returned reference outlives the move because the token list does not change once
        // Tokenize has filled it.
        if (t.kind != TokenKind::End) ++index_;
        return t;
    }
    bool Is(std::string_view text) const { return Cur().kind != TokenKind::End && Cur().text == text; }
    bool IsWord(std::string_view text) const { return Cur().kind == TokenKind::Identifier && Cur().text == text; }
    bool Accept(std::string_view text) {
        if (!Is(text)) return false;
        Next();
        return true;
    }

    Diagnostic Where(const Token& t) const {
        return {source_.files[static_cast<std::size_t>(t.file)], t.line, t.column, {}};
    }
    [[noreturn]] void Fail(const Token& t, std::string message) const {
        Diagnostic d = Where(t);
        d.message = std::move(message);
        throw ParseError{d};
    }
    [[noreturn]] void Unexpected(std::string_view expected) const {
        const std::string found = Cur().kind == TokenKind::End ? "end of file" : "'" + std::string(Cur().text) + "'";
        Fail(Cur(), "syntax error: expected " + std::string(expected) + " but found " + found);
    }
    // Returns the consumed token, from which callers take begin or end as the limit of a range to
    // blank or copy.
    const Token& Expect(std::string_view text) {
        if (!Is(text)) Unexpected("'" + std::string(text) + "'");
        return Next();
    }
    std::string ExpectIdentifier(std::string_view what) {
        if (Cur().kind != TokenKind::Identifier) Unexpected(what);
        return std::string(Next().text);
    }
    // Reads a vector or matrix dimension as a plain decimal integer. from_chars must consume the
    // whole token, so 4 is accepted while 4.0 and 4u are refused. Array sizes go through
    // ExpectArraySize instead, which takes expressions.
    UINT ExpectCount() {
        const Token& t = Cur();
        UINT n = 0;
        const auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), n);
        if (t.kind != TokenKind::Number || ec != std::errc() || end != t.text.data() + t.text.size() || n == 0 ||
            n > 65536) {
            Unexpected("an array size");
        }
        Next();
        return n;
    }

    // Replaces [begin, end) of the HLSL by spaces, keeping line breaks.
    void Blank(std::size_t begin, std::size_t end) {
        // Length and line breaks stay as they were, so offsets taken from tokens still fit and
        // lines keep their numbers.
        for (std::size_t i = begin; i < end && i < out_.hlsl.size(); ++i) {
            if (out_.hlsl[i] != '\n') out_.hlsl[i] = ' ';
        }
    }

    // Skips a balanced group starting at the current opening token; returns the closing token's end.
    std::size_t SkipGroup(std::string_view open, std::string_view close) {
        // Nested groups of the same kind are counted: for ( a ( b ) c ) the depth goes 1, 2, 1, 0
        // and the outer bracket ends the group. The opening token is kept so that an unclosed
        // group is reported where it starts and not at the end of the file.
        const Token& first = Expect(open);
        int depth = 1;
        while (depth > 0) {
            if (Cur().kind == TokenKind::End) Fail(first, "syntax error: '" + std::string(open) + "' is never closed");
            if (Is(open)) ++depth;
            if (Is(close)) --depth;
            if (depth == 0) return Next().end;
            Next();
        }
        return Cur().begin;
    }

    // Moves past the next ';' outside braces and parentheses, so semicolons within a struct body
    // or a sampler_state block do not end the statement early. A depth below zero, left by a stray
    // closing token, counts as outside.
    void SkipStatement() {
        int depth = 0;
        while (Cur().kind != TokenKind::End) {
            if (Is("{") || Is("(")) ++depth;
            if (Is("}") || Is(")")) --depth;
            if (depth <= 0 && Is(";")) {
                Next();
                return;
            }
            Next();
        }
        Unexpected("';'");
    }

    // ---- types ----
    std::optional<TypeRef> TryParseType() {
        // An unknown word gives nullopt with index_ unmoved, so the caller can report that very
        // token. Structs declared so far are tried before the built-in names.
        if (Cur().kind != TokenKind::Identifier) return std::nullopt;
        const std::string_view word = Cur().text;
        TypeRef type;
        for (std::size_t i = 0; i < out_.structs.size(); ++i) {
            if (out_.structs[i].name == word) {
                Next();
                type.base = BaseType::Struct;
                // An index stays valid when out_.structs grows; a pointer to the element would
                // not.
                type.structIndex = static_cast<int>(i);
                return type;
            }
        }
        // Object types are matched without regard to case, so Texture2D and texture2D are the
        // same. The vector, matrix and scalar names further down are compared as written.
        const std::string lower = Lower(word);
        static const std::map<std::string, D3DXPARAMETER_TYPE> objects = {
            {"texture", D3DXPT_TEXTURE},         {"texture1d", D3DXPT_TEXTURE1D},
            {"texture2d", D3DXPT_TEXTURE2D},     {"texture3d", D3DXPT_TEXTURE3D},
            {"texturecube", D3DXPT_TEXTURECUBE}, {"sampler", D3DXPT_SAMPLER},
            {"sampler1d", D3DXPT_SAMPLER1D},     {"sampler2d", D3DXPT_SAMPLER2D},
            {"sampler3d", D3DXPT_SAMPLER3D},     {"samplercube", D3DXPT_SAMPLERCUBE},
            {"string", D3DXPT_STRING}};
        if (const auto it = objects.find(lower); it != objects.end()) {
            Next();
            type.objectType = it->second;
            // Relies on the order of D3DXPARAMETER_TYPE, where the texture kinds come before
            // D3DXPT_SAMPLER and the other sampler kinds follow it. A new entry in the table must
            // fit that order.
            type.base = it->second == D3DXPT_STRING   ? BaseType::String
                        : it->second >= D3DXPT_SAMPLER ? BaseType::Sampler
                                                       : BaseType::Texture;
            return type;
        }
        // Without angle brackets vector means float4 and matrix means float4x4. matrix<int, 3, 2>
        // gives base Int, 3 rows and 2 columns; vector<float, 3> keeps 1 row and sets 3 columns. A
        // malformed list in the brackets throws instead of returning nullopt, since the first word
        // has been consumed by then.
        if (word == "vector" || word == "matrix") {
            Next();
            type.isMatrix = word == "matrix";
            type.rows = type.isMatrix ? 4 : 1;
            type.columns = 4;
            if (Accept("<")) {
                const std::optional<TypeRef> scalar = TryParseType();
                if (!scalar || scalar->rows != 1 || scalar->columns != 1) Unexpected("a scalar type");
                type.base = scalar->base;
                if (type.isMatrix) {
                    Expect(",");
                    type.rows = std::min<UINT>(ExpectCount(), 4);
                }
                Expect(",");
                type.columns = std::min<UINT>(ExpectCount(), 4);
                Expect(">");
            }
            return type;
        }
        static constexpr std::pair<std::string_view, BaseType> scalars[] = {
            {"float", BaseType::Float}, {"half", BaseType::Float}, {"double", BaseType::Float},
            {"int", BaseType::Int},     {"uint", BaseType::Int},   {"dword", BaseType::Int},
            {"bool", BaseType::Bool}};
        for (const auto& [name, base] : scalars) {
            // A matching prefix is not enough, the rest must be a valid dimension: float4x3 is
            // float with the suffix 4x3, while floatPack fails in ParseDimensions and ends as an
            // unknown type.
            if (word.substr(0, name.size()) == name &&
                ParseDimensions(word.substr(name.size()), type.rows, type.columns, type.isMatrix)) {
                Next();
                type.base = base;
                return type;
            }
        }
        return std::nullopt;
    }

    TypeRef ExpectType() {
        std::optional<TypeRef> type = TryParseType();
        if (!type) {
            if (Cur().kind == TokenKind::Identifier) Fail(Cur(), "unknown type '" + std::string(Cur().text) + "'");
            Unexpected("a type");
        }
        return *type;
    }

    // ---- constants, annotations ----
    void ParseConstant(ConstantValue& value) {
        // A string fills text and leaves numbers empty. Other constants append their components,
        // so {1, 2, 3} gives three numbers and no text.
        if (Cur().kind == TokenKind::String) {
            value.text = DecodeStringToken(Next().text);
            return;
        }
        const ConstantNumbers numbers = Evaluate(kNoStateValues);
        value.numbers.insert(value.numbers.end(), numbers.numbers.begin(), numbers.numbers.end());
    }

    // A constant expression; a name is a value of the state kind first, then a constant
    // declared before.
    ConstantNumbers Evaluate(std::optional<StateValueKind> stateKind) {
        // With a state kind, a name the state knows wins over a constant of the same name and does
        // not mark the expression as using a parameter. Without one, only constants_ is searched.
        // The flag is only ever raised here, never lowered, so it covers all names of one
        // expression.
        const ConstantLookup lookup = [&](std::string_view name) -> std::optional<ConstantNumbers> {
            if (stateKind) {
                if (const std::optional<DWORD> v = FindStateValue(*stateKind, name)) return ConstantNumbers{{double(*v)}, 0};
            }
            const auto it = constants_.find(name);
            if (it == constants_.end()) return std::nullopt;
            namesParameter_ = namesParameter_ || parameters_.count(name) != 0;
            return it->second;
        };
        try {
            return EvaluateConstant(source_.tokens, index_, lookup);
        } catch (const ConstantError& e) {
            const Token& at = source_.tokens[e.token];
            using Reason = ConstantError::Reason;
            if (e.reason == Reason::UnknownName && stateKind) Fail(at, "unknown state value '" + std::string(at.text) + "'");
            if (e.reason == Reason::NoValue) {
                Fail(at, stateKind ? "syntax error: expected a state value" : "initial value must be a constant");
            }
            Fail(at, e.message);
        }
    }

    // What later constant expressions may name.
    void Remember(const std::string& name, const std::vector<double>& numbers, UINT elements) {
        // An array also stores how many numbers one element takes: 6 numbers in 2 elements give an
        // elementSize of 3. Zero marks a value that is not an array. A name declared again
        // replaces its earlier value.
        constants_[name] = {numbers, elements > 0 ? numbers.size() / elements : 0};
    }

    // An array size: a constant expression of a whole number from 1 to 65536.
    UINT ExpectArraySize() {
        const Token& at = Cur();
        const ConstantNumbers n = Evaluate(kNoStateValues);
        // Anything but a single number becomes 0 and fails the test below. There the range is
        // tested before the cast, because converting a NaN or an out-of-range double to UINT is
        // undefined. 2.5 passes the range, is cast to 2, differs and is refused.
        const double size = n.numbers.size() == 1 ? n.numbers[0] : 0;
        if (!(size >= 1 && size <= 65536) || size != static_cast<double>(static_cast<UINT>(size)))
            Fail(at, "an array size must be a whole number from 1 to 65536");
        return static_cast<UINT>(size);
    }

    // Annotations "< type name = value; ... >"; blanks them when blank is set.
    std::vector<Annotation> ParseAnnotations(bool blank) {
        // Without a '<' there are no annotations and nothing is consumed. Parameters ask for
        // blanking because their declaration may stay in the HLSL; ParseTechnique blanks its whole
        // block at once, so techniques and passes do not.
        std::vector<Annotation> annotations;
        if (!Is("<")) return annotations;
        const std::size_t begin = Next().begin;
        while (!Is(">")) {
            Annotation a;
            a.type = ExpectType();
            a.name = ExpectIdentifier("an annotation name");
            Expect("=");
            ParseConstant(a.value);
            Expect(";");
            annotations.push_back(std::move(a));
        }
        const std::size_t end = Next().end;
        if (blank) Blank(begin, end);
        return annotations;
    }

    // ---- structs ----
    void ParseStruct() {
        // The struct's text is left in the HLSL; only its layout is recorded, for parameters of
        // that type. The declaration is added once complete, so the name is no known type inside
        // its own body and a struct must come before its users.
        Next();
        StructDecl decl;
        decl.name = ExpectIdentifier("a structure name");
        Expect("{");
        while (!Accept("}")) {
            while (IsWord("row_major") || IsWord("column_major") || IsWord("nointerpolation") || IsWord("linear") ||
                   IsWord("centroid") || IsWord("noperspective")) {
                Next();
            }
            const TypeRef type = ExpectType();
            // One type can serve several members: float2 a, b[3]; gives two entries of the same
            // type, with elements 0 and 3.
            do {
                StructMember m;
                m.type = type;
                m.name = ExpectIdentifier("a member name");
                if (Accept("[")) {
                    m.elements = ExpectArraySize();
                    Expect("]");
                }
                if (Accept(":")) m.semantic = ExpectIdentifier("a semantic");
                decl.members.push_back(std::move(m));
            } while (Accept(","));
            Expect(";");
        }
        Expect(";");
        out_.structs.push_back(std::move(decl));
    }

    // ---- global declarations ----
    void ParseDeclaration() {
        // What is being declared shows only after the name: a '(' makes it a function, whatever
        // the qualifiers. Otherwise static or const makes it a value that belongs to HLSL, and
        // what remains is an effect parameter.
        const Token& first = Cur();
        bool isStatic = false;
        bool rowMajor = false;
        while (Cur().kind == TokenKind::Identifier &&
               std::find(std::begin(kQualifiers), std::end(kQualifiers), Cur().text) != std::end(kQualifiers)) {
            isStatic = isStatic || Cur().text == "static" || Cur().text == "const";
            rowMajor = rowMajor || Cur().text == "row_major";
            Next();
        }
        const std::size_t typeBegin = Cur().begin;
        TypeRef type;
        const bool isVoid = IsWord("void");
        if (isVoid) {
            Next();
        } else {
            type = ExpectType();
        }
        type.rowMajor = rowMajor;
        // The token before index_ closes the type, so a return type such as vector<float, 3> is
        // copied whole, without the qualifiers in front of it.
        const std::size_t typeEnd = source_.tokens[index_ - 1].end;
        const std::string name = ExpectIdentifier("a name");
        if (Is("(")) {
            ParseFunction(name, std::string(text_.substr(typeBegin, typeEnd - typeBegin)));
            return;
        }
        if (isStatic) {
            RememberStatic(name);
            return;
        }
        if (isVoid) Fail(first, "a variable cannot be of type void");
        ParseDeclarators(type, name);
        const std::size_t end = Expect(";").end;
        // Textures and strings leave the HLSL entirely, qualifiers included. The other parameters
        // keep their declaration and lose just the register, annotations and initial value, which
        // ParseDeclarators blanks.
        if (type.base == BaseType::Texture || type.base == BaseType::String) Blank(first.begin, end);
    }

    // Parses what follows the leading letter, so s3 gives 3. Trailing characters, as in s3x, and
    // numbers above 15 are errors at that token. The caller has checked that there is something
    // after the letter.
    int RegisterNumber(const Token& t) const {
        int n = -1;
        const auto [end, ec] = std::from_chars(t.text.data() + 1, t.text.data() + t.text.size(), n);
        if (ec != std::errc() || end != t.text.data() + t.text.size() || n < 0 || n >= 16)
            Fail(t, "a sampler register is s0 to s15");
        return n;
    }

    // Samplers with a register take its stage; the others the lowest stages left, in order.
    void AssignSamplerStages() {
        // One bit per stage. All registers are collected before a stage is given out, because a
        // sampler with a register may be declared after one without.
        std::uint32_t taken = 0;
        for (const ParameterDecl& p : out_.parameters) {
            if (p.samplerRegister >= 0) taken |= 1u << p.samplerRegister;
        }
        // With three samplers of which just the first has a register, s1, taken is 2: the second
        // sampler gets stage 0, then 1 is passed over and the third gets 2. The bound of 32 in the
        // loop keeps the shift defined.
        int next = 0;
        for (ParameterDecl& p : out_.parameters) {
            if (p.type.base != BaseType::Sampler) continue;
            if (p.samplerRegister >= 0) {
                p.samplerStage = p.samplerRegister;
                continue;
            }
            while (next < 32 && (taken & (1u << next)) != 0) ++next;
            p.samplerStage = next++;
        }
    }

    // "static const float Pi = 3.14159, TwoPi = Pi * 2;" belongs to HLSL, but later constant
    // expressions of the effect may use its values; one the evaluator cannot take stays HLSL's alone.
    void RememberStatic(std::string name) {
        // The position is kept because reading the values may stop anywhere. Whether that succeeds
        // or fails, reading restarts here and SkipStatement passes the whole statement, which
        // stays in the HLSL unchanged.
        const std::size_t start = index_;
        try {
            while (true) {
                UINT elements = 0;
                if (Accept("[")) {
                    elements = ExpectArraySize();
                    Expect("]");
                }
                if (!Accept("=")) break;
                ConstantValue value;
                ParseConstant(value);
                // Stored before the next declarator is read, so that one can use the value. If a
                // later declarator fails, the values stored before it remain known.
                Remember(name, value.numbers, elements);
                if (!Accept(",")) break;
                name = ExpectIdentifier("a name");
            }
        } catch (const ParseError&) {
            // Not a constant the effect can know.
        }
        index_ = start;
        SkipStatement();
    }

    // Reads the declarators that share one type and adds one parameter for each. It returns at the
    // first declarator not followed by a comma and leaves the check for ';' to the caller, which
    // needs that token's end.
    void ParseDeclarators(const TypeRef& type, std::string name) {
        while (true) {
            ParameterDecl p;
            p.type = type;
            p.name = std::move(name);
            if (Accept("[")) {
                p.elements = ExpectArraySize();
                Expect("]");
                if (Is("[")) Fail(Cur(), "arrays of arrays are not supported in effect parameters");
            }
            while (Is(":")) {
                const std::size_t colon = Next().begin;
                if (IsWord("register")) {
                    // The parameter block and the stages are the effect's: the register is not HLSL's to place.
                    Next();
                    // index_ is at the '(' here, so first is the token after it. It is looked at
                    // only after SkipGroup, which throws when the group is missing or unclosed, so
                    // the index is in range.
                    const std::size_t first = index_ + 1;
                    const std::size_t end = SkipGroup("(", ")");
                    const Token& reg = source_.tokens[first];
                    if (type.base == BaseType::Sampler && reg.kind == TokenKind::Identifier && reg.text.size() > 1 &&
                        (reg.text[0] == 's' || reg.text[0] == 'S')) {
                        p.samplerRegister = RegisterNumber(reg);
                    }
                    // Blanked from the colon on, whatever the type. A register such as c4 on a
                    // float is dropped from the HLSL without being recorded.
                    Blank(colon, end);
                } else {
                    p.semantic = ExpectIdentifier("a semantic");
                }
            }
            p.annotations = ParseAnnotations(true);
            if (Is("=")) {
                const std::size_t begin = Next().begin;
                if (type.base == BaseType::Sampler) {
                    ParseSamplerState(p);
                } else {
                    ConstantValue value;
                    ParseConstant(value);
                    Remember(p.name, value.numbers, p.elements);
                    p.initialValue = std::move(value);
                }
                // index_ already stands on the token after the value, so the token before it gives
                // the end of the range that began at the '='.
                Blank(begin, source_.tokens[index_ - 1].end);
            }
            // A state value that uses one of these names keeps its expression, because the
            // application can change a numeric parameter after parsing.
            if (IsNumeric(p.type)) {
                parameters_.insert(p.name);
                // Without an initial value a parameter starts as zeros.
                if (!p.initialValue) {
                    // float4 x[3] gives 1 * 4 * 3 = 12 zeros, which Remember splits into elements
                    // of 4. A parameter that is no array has elements 0, which max turns into 1
                    // for the product.
                    const std::size_t count = p.type.rows * p.type.columns * std::max(p.elements, 1u);
                    Remember(p.name, std::vector<double>(count), p.elements);
                }
            }
            out_.parameters.push_back(std::move(p));
            if (!Accept(",")) return;
            name = ExpectIdentifier("a name");
        }
    }

    // Starts on the word sampler_state and stops after the '}', so that ParseDeclarators can blank
    // the range. The texture is kept by name, written <Name>, (Name) or bare; the other states go
    // through ParseState and may be expressions.
    void ParseSamplerState(ParameterDecl& p) {
        if (!IsWord("sampler_state")) Unexpected("'sampler_state'");
        Next();
        Expect("{");
        while (!Accept("}")) {
            const Token& nameToken = Cur();
            const std::string state = ExpectIdentifier("a sampler state");
            Expect("=");
            if (Lower(state) == "texture") {
                const bool angle = Accept("<");
                const bool paren = !angle && Accept("(");
                p.samplerTexture = ExpectIdentifier("a texture name");
                if (angle) Expect(">");
                if (paren) Expect(")");
            } else {
                const std::optional<SamplerStateInfo> info = FindSamplerState(state);
                if (!info) Fail(nameToken, "unsupported sampler state '" + state + "'");
                p.samplerStates.push_back(ParseState<SamplerState>(info->state, info->kind));
            }
            Expect(";");
        }
    }

    // A state value: names of the state's values, numbers, constants and expressions of them.
    // One that names a parameter keeps its text, to be evaluated again as the parameter changes.
    template <class State>
    State ParseState(decltype(State::state) state, StateValueKind kind) {
        const std::size_t first = index_;
        // Evaluate only raises this flag, so without the reset a parameter named in an earlier
        // expression would mark this value too.
        namesParameter_ = false;
        const ConstantNumbers value = Evaluate(kind);
        const Token& at = source_.tokens[first];
        if (value.numbers.size() != 1) Fail(at, "a state value is a single number");
        const std::optional<DWORD> number = StateValueOfNumber(kind, value.numbers[0]);
        if (!number) Fail(at, "state value out of range");
        // SamplerState and RenderState both list state, value and expression in this order, which
        // the initialisation relies on.
        State out{state, *number, std::nullopt};
        if (namesParameter_) {
            const std::size_t end = source_.tokens[index_ - 1].end;
            // For Level + 1, where Level is a parameter starting at 2, the state's number is made
            // from 3, and the text Level + 1 is kept with its kind for later evaluation. The text
            // is cut from text_, which Blank does not touch.
            out.expression = StateExpression{std::string(text_.substr(at.begin, end - at.begin)), kind};
        }
        return out;
    }

    void ParseFunction(const std::string& name, std::string returnType) {
        FunctionDecl f;
        f.name = name;
        f.returnType = std::move(returnType);
        Expect("(");
        // (void) means no parameters; without this test the word void would be recorded as one.
        if (IsWord("void") && Ahead(1).text == ")") Next();
        while (!Accept(")")) {
            FunctionParam param;
            int depth = 0;
            bool inName = true;
            // The depth keeps commas inside brackets within their parameter. The name is the last
            // identifier outside brackets before a ':' or '=': uniform float4 tint : COLOR0 gives
            // the name tint, isUniform, and the text "float4 tint : COLOR0". The words are joined
            // by single spaces, where IntegerOverloads splits them again.
            while (depth > 0 || (!Is(",") && !Is(")"))) {
                if (Cur().kind == TokenKind::End) Unexpected("')'");
                if (Is("(") || Is("[")) ++depth;
                if (Is(")") || Is("]")) --depth;
                if (depth == 0 && (Is(":") || Is("="))) inName = false;
                if (IsWord("uniform")) {
                    param.isUniform = true;
                } else {
                    if (inName && depth == 0 && Cur().kind == TokenKind::Identifier) param.name = Cur().text;
                    if (!param.text.empty()) param.text += ' ';
                    param.text += Cur().text;
                }
                Next();
            }
            f.params.push_back(std::move(param));
            Accept(",");
        }
        while (Accept(":")) {
            std::string semantic(ExpectIdentifier("a semantic"));
            f.returnSemantic += ": " + semantic;
        }
        // A prototype is not recorded. Functions with a body enter bodyEnds_ and out_.functions
        // together, and must go on doing so, because AddIntegerOverloads pairs the two lists by
        // index.
        if (Accept(";")) return;
        if (!Is("{")) Unexpected("'{'");
        const std::size_t end = SkipGroup("{", "}");
        bodyEnds_.emplace_back(f.name, end);
        out_.functions.push_back(std::move(f));
    }

    // glslang crashes converting an int vector passed to an inout (or out) float parameter. Each
    // function with such parameters gets overloads taking ints in their place, which convert on
    // the way in and out themselves; they are put right after the function, on its last line,
    // so that every line keeps its number. Not for shader entry functions, which must stay one,
    // nor for functions the file overloads itself.
    void AddIntegerOverloads() {
        std::set<std::string> entries;
        for (const TechniqueDecl& t : out_.techniques) {
            for (const PassDecl& p : t.passes) {
                for (const std::optional<ShaderCall>* call : {&p.vertexShader, &p.pixelShader}) {
                    if (*call) entries.insert((*call)->function);
                }
            }
        }
        std::vector<std::pair<std::size_t, std::string>> insertions;
        for (std::size_t i = 0; i < out_.functions.size() && i < bodyEnds_.size(); ++i) {
            const FunctionDecl& f = out_.functions[i];
            // A function the file overloads itself may have these overloads already.
            const auto sameName = std::count_if(out_.functions.begin(), out_.functions.end(),
                                                [&](const FunctionDecl& g) { return g.name == f.name; });
            if (entries.count(f.name) != 0 || sameName > 1) continue;
            std::string overloads = IntegerOverloads(f);
            if (!overloads.empty()) insertions.emplace_back(bodyEnds_[i].second, std::move(overloads));
        }
        // Last position first: an insertion shifts everything after it, so the positions still to
        // be used, which lie earlier in the text, stay correct.
        std::sort(insertions.begin(), insertions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [at, text] : insertions) out_.hlsl.insert(std::min(at, out_.hlsl.size()), text);
    }

    // The overloads of one function, one per non-empty set of its inout and out float
    // parameters (at most three of them) taking ints.
    static std::string IntegerOverloads(const FunctionDecl& f) {
        struct Converted {
            std::size_t param;
            std::size_t typeWord;  // index of the type among the words of the parameter's text
            // True for inout. A parameter that is just out has no incoming value, so its local
            // copy is declared without one.
            bool copyIn;
        };
        std::vector<std::vector<std::string>> words;
        std::vector<Converted> candidates;
        for (std::size_t i = 0; i < f.params.size(); ++i) {
            std::vector<std::string>& w = words.emplace_back();
            for (std::size_t at = 0; at <= f.params[i].text.size();) {
                // When no space is left this is the size of the text, so the last word is taken
                // whole and at passes the end, which stops the loop.
                const std::size_t space = std::min(f.params[i].text.find(' ', at), f.params[i].text.size());
                w.push_back(f.params[i].text.substr(at, space - at));
                at = space + 1;
            }
            const bool out = std::find(w.begin(), w.end(), "out") != w.end();
            const bool inout = std::find(w.begin(), w.end(), "inout") != w.end();
            // A parameter with a semantic or an array size is left as it is and never converted.
            const bool plain = std::none_of(w.begin(), w.end(), [](const std::string& x) { return x == ":" || x == "["; });
            for (std::size_t k = 0; k < w.size() && (out || inout) && plain; ++k) {
                if (w[k].rfind("float", 0) == 0 || w[k].rfind("half", 0) == 0) {
                    candidates.push_back({i, k, inout});
                    break;
                }
            }
        }
        // Each candidate doubles the number of sets: three give 2 * 2 * 2 - 1 = 7 overloads. A
        // function with more than three gets none.
        if (candidates.empty() || candidates.size() > 3) return {};
        // For void f(inout float2 a, float b) the result is: void f(inout int2 a, float b) {
        // float2 vellmora_a = (float2)a; f(vellmora_a, b); a = (int2)vellmora_a; }. The inner call
        // passes a float2 where the original takes one, so it reaches the original and not the
        // overload itself.
        std::string text;
        // Bit c of set says that candidate c takes ints. With two candidates set runs through 1, 2
        // and 3: the first, the second, both. It starts at 1 because the empty set would define
        // the function itself again.
        for (unsigned set = 1; set < (1u << candidates.size()); ++set) {
            std::vector<std::string> params;
            std::vector<std::string> arguments;
            for (const FunctionParam& p : f.params) {
                params.push_back(p.text);
                arguments.push_back(p.name);
            }
            std::string in;
            std::string back;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                if ((set & (1u << c)) == 0) continue;
                const Converted& v = candidates[c];
                std::vector<std::string> w = words[v.param];
                const std::string floatType = w[v.typeWord];
                // The dimension is carried over from its first digit: float4x4 becomes int4x4,
                // half3 becomes int3, and plain float, which has no digit, becomes int.
                const std::size_t digits = floatType.find_first_of("1234");
                const std::string intType = "int" + (digits == std::string::npos ? "" : floatType.substr(digits));
                w[v.typeWord] = intType;
                params[v.param].clear();
                for (const std::string& x : w) params[v.param] += (params[v.param].empty() ? "" : " ") + x;
                const std::string name = f.params[v.param].name;
                const std::string local = "vellmora_" + name;
                in += floatType + " " + local + (v.copyIn ? " = (" + floatType + ")" + name : "") + "; ";
                back += name + " = (" + intType + ")" + local + "; ";
                arguments[v.param] = local;
            }
            std::string list;
            std::string call;
            for (std::size_t i = 0; i < params.size(); ++i) {
                list += (i == 0 ? "" : ", ") + params[i];
                call += (i == 0 ? "" : ", ") + arguments[i];
            }
            // A result is stored in a local first, since the converted values still have to be
            // copied back between the call and the return.
            const bool returns = f.returnType != "void";
            text += " " + f.returnType + " " + f.name + "(" + list + ") { " + in +
                    (returns ? f.returnType + " vellmora_result = " : "") + f.name + "(" + call + "); " + back +
                    (returns ? "return vellmora_result; " : "") + "}";
        }
        return text;
    }

    // ---- techniques ----
    void ParseTechnique() {
        // The block is blanked from its keyword to the closing brace once it has been read. The
        // passes lose nothing by that, because the source text they keep is copied from text_ and
        // not from the HLSL. A technique without a name keeps an empty one.
        const std::size_t begin = Next().begin;
        TechniqueDecl t;
        if (Cur().kind == TokenKind::Identifier) t.name = Next().text;
        t.annotations = ParseAnnotations(false);
        Expect("{");
        while (!Is("}")) {
            if (!IsWord("pass")) Unexpected("'pass'");
            t.passes.push_back(ParsePass());
        }
        Blank(begin, Next().end);
        out_.techniques.push_back(std::move(t));
    }

    PassDecl ParsePass() {
        PassDecl pass;
        pass.where = Where(Next());
        if (Cur().kind == TokenKind::Identifier) pass.name = Next().text;
        pass.annotations = ParseAnnotations(false);
        Expect("{");
        while (!Accept("}")) {
            const Token& nameToken = Cur();
            const std::string state = ExpectIdentifier("a pass state");
            Expect("=");
            const std::string lower = Lower(state);
            if (lower == "vertexshader" || lower == "pixelshader") {
                const ShaderStage stage = lower == "vertexshader" ? ShaderStage::Vertex : ShaderStage::Pixel;
                // NULL gives an empty optional, the same as a pass that does not set this shader.
                // A second assignment for the same stage replaces the first.
                std::optional<ShaderCall> call = ParseShaderCall(stage);
                (stage == ShaderStage::Vertex ? pass.vertexShader : pass.pixelShader) = std::move(call);
            } else {
                const std::optional<PassStateInfo> info = FindPassState(state);
                if (!info) Fail(nameToken, "unsupported pass state '" + state + "'");
                pass.renderStates.push_back(ParseState<RenderState>(info->state, info->kind));
            }
            Expect(";");
        }
        return pass;
    }

    std::optional<ShaderCall> ParseShaderCall(ShaderStage stage) {
        if (IsWord("NULL") || IsWord("null")) {
            Next();
            return std::nullopt;
        }
        ShaderCall call;
        call.where = Where(Cur());
        call.stage = stage;
        if (!IsWord("compile")) Unexpected("'compile'");
        Next();
        const Token& profileToken = Cur();
        call.profile = ExpectIdentifier("a shader profile");
        // Shader model 1 is compiled as 2: the HLSL front end takes any profile's language, and
        // what compiles for 1 fits in 2.
        static constexpr std::string_view vertexProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_2_sw", "vs_3_0",
                                                              "vs_3_sw"};
        static constexpr std::string_view pixelProfiles[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0",
                                                             "ps_2_a", "ps_2_b", "ps_2_sw", "ps_3_0", "ps_3_sw"};
        const bool known = stage == ShaderStage::Vertex
                               ? std::find(std::begin(vertexProfiles), std::end(vertexProfiles), call.profile) !=
                                     std::end(vertexProfiles)
                               : std::find(std::begin(pixelProfiles), std::end(pixelProfiles), call.profile) !=
                                     std::end(pixelProfiles);
        // The profile is compared as written and only with the list of its own stage, so vs_2_0
        // for a pixel shader is refused here.
        if (!known) Fail(profileToken, "unsupported shader profile '" + call.profile + "'");
        call.function = ExpectIdentifier("a function name");
        Expect("(");
        while (!Accept(")")) {
            // An argument is the slice of source up to a comma or ')' outside parentheses:
            // Main(float2(1, 2), 3) gives "float2(1, 2)" and "3". It is not evaluated, so it may
            // be any HLSL expression, parameters included.
            const std::size_t begin = Cur().begin;
            std::size_t end = begin;
            int depth = 0;
            while (depth > 0 || (!Is(",") && !Is(")"))) {
                if (Cur().kind == TokenKind::End) Unexpected("')'");
                if (Is("(")) ++depth;
                if (Is(")")) --depth;
                end = Next().end;
            }
            call.arguments.emplace_back(text_.substr(begin, end - begin));
            Accept(",");
        }
        return call;
    }

    // Compile statements with arguments get a wrapper entry point that passes them as the
    // function's uniform parameters; the wrapper is appended with a #line pointing at the statement.
    void BindEntryPoints() {
        std::map<std::string, std::string> wrappers;
        for (TechniqueDecl& t : out_.techniques) {
            for (PassDecl& p : t.passes) {
                for (std::optional<ShaderCall>* call : {&p.vertexShader, &p.pixelShader}) {
                    if (*call) BindEntryPoint(**call, wrappers);
                }
            }
        }
    }

    void BindEntryPoint(ShaderCall& call, std::map<std::string, std::string>& wrappers) {
        const auto f = std::find_if(out_.functions.begin(), out_.functions.end(),
                                    [&](const FunctionDecl& d) { return d.name == call.function; });
        // Reports at the compile statement, whose place ParseShaderCall saved, because by now the
        // reading position is at the end of the file. It throws, so f points to a function once
        // the first check is passed.
        auto fail = [&](std::string message) {
            Diagnostic d = call.where;
            d.message = std::move(message);
            throw ParseError{d};
        };
        if (f == out_.functions.end()) fail("undeclared shader function '" + call.function + "'");
        const std::size_t uniforms = static_cast<std::size_t>(
            std::count_if(f->params.begin(), f->params.end(), [](const FunctionParam& p) { return p.isUniform; }));
        // With nothing to bind, the function itself serves as the entry point and no wrapper is
        // written.
        if (call.arguments.empty() && uniforms == 0) {
            call.entryPoint = call.function;
            return;
        }
        if (call.arguments.size() != uniforms) {
            fail("'" + call.function + "' takes " + std::to_string(uniforms) + " uniform arguments, " +
                 std::to_string(call.arguments.size()) + " given");
        }
        // Compile statements with the same function and argument texts share one wrapper. The
        // separator keeps argument lists apart that would otherwise run together into the same
        // key. The comparison is by text, so 1 and 1.0 make two wrappers.
        std::string key = call.function;
        for (const std::string& a : call.arguments) key += "\x1f" + a;
        if (const auto it = wrappers.find(key); it != wrappers.end()) {
            call.entryPoint = it->second;
            return;
        }
        // Each wrapper made adds one entry to the map, so its size is a number not used before: 0,
        // then 1, then 2.
        call.entryPoint = "vellmora_entry_" + std::to_string(wrappers.size());
        std::string params;
        std::string args;
        std::size_t nextArgument = 0;
        // In declaration order, a uniform parameter takes the next argument and any other becomes
        // a parameter of the wrapper, passed on by name. For Main(float2 uv : TEXCOORD0, uniform
        // float k) compiled with 0.5, params is "float2 uv : TEXCOORD0" and args is "uv, (0.5)".
        // The count was checked above, so nextArgument stays in range.
        for (const FunctionParam& p : f->params) {
            if (!args.empty()) args += ", ";
            if (p.isUniform) {
                args += "(" + call.arguments[nextArgument++] + ")";
            } else {
                args += p.name;
                if (!params.empty()) params += ", ";
                params += p.text;
            }
        }
        out_.hlsl += "\n#line " + std::to_string(call.where.line) + " \"" + call.where.file + "\"\n" +
                     f->returnType + " " + call.entryPoint + "(" + params + ") " + f->returnSemantic + " { " +
                     (f->returnType == "void" ? "" : "return ") + call.function + "(" + args + "); }\n";
        wrappers.emplace(key, call.entryPoint);
    }

    static bool IsNumeric(const TypeRef& type) {
        return type.base == BaseType::Float || type.base == BaseType::Int || type.base == BaseType::Bool;
    }

    static constexpr std::optional<StateValueKind> kNoStateValues{};

    // A view the parser does not own: the caller's text must stay alive during the parse. Unlike
    // out_.hlsl it is never changed, so source text is copied from here.
    std::string_view text_;
    EffectSource& out_;
    TokenizedSource source_;
    std::size_t index_ = 0;
    // std::less<> allows a lookup with the string_view that ConstantLookup receives, without
    // building a string.
    std::map<std::string, ConstantNumbers, std::less<>> constants_;  // by name, for constant expressions
    std::set<std::string, std::less<>> parameters_;  // the names among them that are parameters
    bool namesParameter_ = false;  // whether the expression evaluated last named a parameter
    // The offsets fit out_.hlsl until the first overload is inserted.
    std::vector<std::pair<std::string, std::size_t>> bodyEnds_;  // of each function, where its body ends
};

}  // namespace

// Parsing stops at the first error, which adds one diagnostic to errors and keeps those already
// there. On false, out may hold what was read up to that point and is no complete effect.
// Exceptions other than ParseError pass through to the caller.
bool ParseEffect(std::string_view preprocessed, const std::string& mainFile, EffectSource& out,
                 std::vector<Diagnostic>& errors) {
    // Emptied before the Parser is built, since its constructor already fills out.hlsl.
    out = EffectSource{};
    try {
        Parser(preprocessed, out).Run(mainFile);
        return true;
    } catch (const ParseError& e) {
        errors.push_back(e.diagnostic);
        return false;
    }
}

}  // namespace vellmora::d3dx::effect
