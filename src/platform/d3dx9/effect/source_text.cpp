/*
 * Readies effect source for the preprocessor and, once tokens come back, turns string tokens into
 * the characters they stand for. PrepareSourceText works on the whole file in place, swapping each
 * backslash escape for marker characters. DecodeStringToken undoes that for one token, so the
 * markers written by HideStringEscapes and the cases in Escaped must stay in step.
 */
#include "source_text.h"

#include <cstring>

namespace vellmora::d3dx::effect {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// UTF-16 and UTF-32 put a zero byte next to every ASCII character; text never has one.
std::string_view WideEncoding(std::string_view text) {
    // The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one, so the four-byte
    // marks are tested first. Their lengths are given because the literals contain zero bytes.
    if (StartsWith(text, std::string_view("\xFF\xFE\0\0", 4)) || StartsWith(text, std::string_view("\0\0\xFE\xFF", 4)))
        return "UTF-32";
    if (StartsWith(text, "\xFF\xFE") || StartsWith(text, "\xFE\xFF")) return "UTF-16";
    if (text.find('\0') != std::string_view::npos) return "UTF-16 or UTF-32";
    return {};
}

// Hides the escapes of every string literal outside comments and preprocessor lines (the
// preprocessor reads #include and #line names itself). Lengths stay the same, so do columns.
void HideStringEscapes(std::string& text) {
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        const bool directive = lineStart && c == '#';
        lineStart = false;
        if (directive || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            // To the end of the line, a continued one included.
            while (i + 1 < text.size() && (text[i + 1] != '\n' || text[i] == '\\')) ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            // Lands on the closing slash, which the loop's own step then passes; an unclosed
            // comment ends the scan.
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
                if (text[i] != '\\' || i + 1 >= text.size() || text[i + 1] == '\n') continue;
                text[i] = kEscape;
                // Steps over the escaped character, so the second backslash of a pair starts no
                // escape of its own and an escaped quote does not end the string.
                ++i;
                if (text[i] == '"') text[i] = kEscapedQuote;
                if (text[i] == '\\') text[i] = kEscapedBackslash;
            }
        }
    }
}

char Escaped(char c) {
    switch (c) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        // One digit only: \012 gives a zero character followed by "12".
        case '0': return '\0';
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'v': return '\v';
        case kEscapedQuote: return '"';
        case kEscapedBackslash: return '\\';
        // An unlisted character stands for itself, so "\q" loses just its backslash.
        default: return c;
    }
}

}  // namespace

bool PrepareSourceText(std::string& text, std::string& error) {
    const std::string_view wide = WideEncoding(text);
    if (!wide.empty()) {
        error = "the file is " + std::string(wide) + " text; effect files are read as UTF-8 or ASCII: save it as UTF-8";
        return false;
    }
    if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    HideStringEscapes(text);
    return true;
}

std::string DecodeStringToken(std::string_view token) {
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
    std::string out;
    out.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        // A plain backslash counts as well as the marker; either one at the very end has nothing
        // to escape and is copied as it is.
        const bool escape = (token[i] == kEscape || token[i] == '\\') && i + 1 < token.size();
        out += escape ? Escaped(token[++i]) : token[i];
    }
    return out;
}

}  // namespace vellmora::d3dx::effect
