/*
 * Cuts preprocessed effect source into tokens in a single forward pass that keeps the current file
 * and line in step with the "#line" directives. Tokenize builds one Scanner per call; its Run loop
 * consumes white space, comments and directives itself and hands everything else to NextToken,
 * which appends one token. The shared state is the read position, the start of the current
 * physical line, and the logical line and file that are stamped on each token and diagnostic. The
 * first error stops the scan. Token texts are views into the input, so that text must outlive the
 * tokens.
 */
#include "fx_tokenizer.h"

#include "source_text.h"

#include <cctype>
#include <charconv>

namespace vellmora::d3dx::effect {
namespace {

// Larger line numbers mean a broken or hostile file, not a real one.
constexpr long long kMaxLineNumber = 10'000'000;

// The character tests cast to unsigned char because the cctype functions are undefined for
// negative values, which bytes above 127 would be where char is signed.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

class Scanner {
public:
    // Results of an earlier use of out are dropped. The main file becomes entry 0, which matches
    // the initial file_.
    Scanner(std::string_view text, const std::string& mainFile, TokenizedSource& out)
        : text_(text), out_(out) {
        out_.tokens.clear();
        out_.files.assign(1, mainFile);
    }

    bool Run(Diagnostic& error) {
        // True until something other than white space is met on the line, so an indented "#" still
        // opens a directive, while one after a token or a comment is read as punctuation.
        bool lineStart = true;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                NewLine();
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
                continue;
            }
            if (c == '#' && lineStart) {
                // Directive leaves pos_ on the newline, not after it, so the branch above does the
                // line counting for it.
                if (!Directive(error)) return false;
                continue;
            }
            lineStart = false;
            if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
                continue;
            }
            if (c == '/' && Peek(1) == '*') {
                if (!BlockComment(error)) return false;
                continue;
            }
            if (!NextToken(error)) return false;
        }
        // The End token is empty and sits at the end of the text with a real position, so a
        // message about a premature end has a place to point to.
        Token end;
        end.begin = end.end = text_.size();
        end.file = file_;
        end.line = line_;
        end.column = Column();
        out_.tokens.push_back(end);
        return true;
    }

private:
    char Peek(std::size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    // One-based and counted in bytes from the start of the physical line; a "#line" directive
    // changes line_ but not this.
    int Column() const { return static_cast<int>(pos_ - lineBegin_) + 1; }

    // Must be called with pos_ on a newline. Every newline has to pass through here, or later
    // lines and columns would be off.
    void NewLine() {
        ++pos_;
        ++line_;
        lineBegin_ = pos_;
    }

    void Fail(Diagnostic& error, const std::string& message) const {
        error = {out_.files[static_cast<std::size_t>(file_)], line_, Column(), message};
    }

    // "#line N" and "#line N "file"" renumber the following line; other directives are skipped.
    // A line number outside 0..kMaxLineNumber is an error at the directive itself.
    bool Directive(Diagnostic& error) {
        // The last line may lack a newline; the directive then ends with the text.
        std::size_t endOfLine = text_.find('\n', pos_);
        if (endOfLine == std::string_view::npos) endOfLine = text_.size();
        std::string_view body = text_.substr(pos_ + 1, endOfLine - pos_ - 1);
        const std::size_t first = body.find_first_not_of(" \t");
        if (first == std::string_view::npos || body.substr(first, 4) != "line") {
            pos_ = endOfLine;
            return true;
        }
        body.remove_prefix(first + 4);
        // std::from_chars does not skip leading blanks, so they are stepped over here. With
        // nothing after "line" the error result is built by hand instead.
        const std::size_t digits = body.find_first_not_of(" \t");
        long long number = -1;
        const auto [rest, ec] = digits == std::string_view::npos
                                    ? std::from_chars_result{body.data(), std::errc::invalid_argument}
                                    : std::from_chars(body.data() + digits, body.data() + body.size(), number);
        // from_chars accepts a minus sign, so "-5" parses well and is refused by the range test.
        // The upper limit also keeps the conversion to int below in range.
        if (ec != std::errc() || number < 0 || number > kMaxLineNumber) {
            Fail(error, "#line needs a line number from 0 to " + std::to_string(kMaxLineNumber));
            return false;
        }
        // Moved only after the number is accepted, so that Fail above still reports the column of
        // the "#".
        pos_ = endOfLine;
        const std::string_view tail(rest, static_cast<std::size_t>(body.data() + body.size() - rest));
        const std::size_t open = tail.find('"');
        const std::size_t close = open == std::string_view::npos ? open : tail.find('"', open + 1);
        if (close != std::string_view::npos) file_ = FileIndex(std::string(tail.substr(open + 1, close - open - 1)));
        line_ = static_cast<int>(number) - 1;  // the newline that ends the directive advances to `number`
        return true;
    }

    // Entries are only appended, never moved, so indexes already stored in tokens stay valid. A
    // file that is returned to after an include gets its old index back.
    int FileIndex(const std::string& name) {
        for (std::size_t i = 0; i < out_.files.size(); ++i) {
            if (out_.files[i] == name) return static_cast<int>(i);
        }
        out_.files.push_back(name);
        return static_cast<int>(out_.files.size() - 1);
    }

    bool BlockComment(Diagnostic& error) {
        // Taken before scanning, so that an unterminated comment is reported where it opens, not
        // at the end of the text.
        const Diagnostic start{out_.files[static_cast<std::size_t>(file_)], line_, Column(), "unterminated comment"};
        pos_ += 2;
        while (pos_ < text_.size()) {
            if (text_[pos_] == '*' && Peek(1) == '/') {
                pos_ += 2;
                return true;
            }
            if (text_[pos_] == '\n') {
                NewLine();
            } else {
                ++pos_;
            }
        }
        error = start;
        return false;
    }

    // Expects pos_ on a character that is neither white space nor the start of a comment. The
    // position is recorded before pos_ moves, so a token is located by its first character.
    bool NextToken(Diagnostic& error) {
        Token token;
        token.begin = pos_;
        token.file = file_;
        token.line = line_;
        token.column = Column();
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            token.kind = TokenKind::Identifier;
            while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
        } else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
            token.kind = TokenKind::Number;
            // Takes the whole spelling without checking that it is a valid number. A sign belongs
            // to it only right after an e, so "1.5e-3f" is one token while "1-3" is three. Looking
            // one character back is fine because the first character is never a sign.
            while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.' ||
                                           ((text_[pos_] == '-' || text_[pos_] == '+') &&
                                            (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E')))) {
                ++pos_;
            }
        } else if (c == '"') {
            token.kind = TokenKind::String;
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') {
                // An escape character takes the next one along, so an escaped quote does not end
                // the string. It never takes a newline, which keeps strings on one line and the
                // line count right.
                const bool escape = text_[pos_] == '\\' || text_[pos_] == kEscape;
                pos_ += escape && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n' ? 2 : 1;
            }
            if (pos_ >= text_.size() || text_[pos_] != '"') {
                // Rewound so that Fail reports the opening quote.
                pos_ = token.begin;
                Fail(error, "unterminated string");
                return false;
            }
            ++pos_;
        } else if (std::ispunct(static_cast<unsigned char>(c))) {
            token.kind = TokenKind::Punctuation;
            static constexpr std::string_view pairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=",
                                                         "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};
            pos_ += 1;
            for (std::string_view pair : pairs) {
                // Two-character operators are tried before the single character is settled on.
                // Operators outside the list come out in pieces: "<<" is two tokens, and "<<=" is
                // "<" followed by "<=".
                if (text_.substr(token.begin, 2) == pair) {
                    pos_ = token.begin + 2;
                    break;
                }
            }
        } else {
            Fail(error, "unexpected character");
            return false;
        }
        token.end = pos_;
        // The text is the exact spelling, so a string token still has its quotes and escapes.
        token.text = text_.substr(token.begin, token.end - token.begin);
        out_.tokens.push_back(token);
        return true;
    }

    std::string_view text_;
    TokenizedSource& out_;
    std::size_t pos_ = 0;
    std::size_t lineBegin_ = 0;
    int line_ = 1;
    int file_ = 0;
};

}  // namespace

// After a failure, out holds the tokens read before the error and lacks the closing End token, so
// it should be used only when this returns true.
bool Tokenize(std::string_view text, const std::string& mainFile, TokenizedSource& out, Diagnostic& error) {
    return Scanner(text, mainFile, out).Run(error);
}

}  // namespace vellmora::d3dx::effect
