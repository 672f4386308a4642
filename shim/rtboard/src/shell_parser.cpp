// Tokeniser and parser of one shell line. Nothing here may fail on any input but
// with an error text: the shell reads whatever a user types.
#include "shell_parser.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// The kind decides which member holds the value: i for Int, d for Float, text for Ident and for
// String, whose escapes are already resolved. A default-constructed Token is an End token.
struct Token {
    enum Kind { End, Ident, Int, Float, String, Amp, Comma, LParen, RParen, Equals } kind = End;
    intptr_t i = 0;
    double d = 0.0;
    std::string text;
};

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// holding a byte above 0x7F can have.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Lexer {
public:
    explicit Lexer(const std::string& line) : s_(line) {}

    // Splits the whole line; false with error_ set on a bad token.
    bool run(std::vector<Token>& out)
    {
        for (;;) {
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            // A '#' starts a comment only here, between tokens. One inside quotes is consumed by
            // string() and stays text.
            if (pos_ >= s_.size() || s_[pos_] == '#') {
                // A successful run ends the list with an End token, so the list is not empty.
                // Parser::peek() and take() rely on that.
                out.push_back(Token{});
                return true;
            }
            Token t;
            if (!next(t))
                return false;
            out.push_back(std::move(t));
        }
    }

    std::string error_;

private:
    // Expects pos_ on a non-blank character inside the line. On success pos_ stands just behind
    // the token.
    bool next(Token& t)
    {
        char c = s_[pos_];
        switch (c) {
        case '&': ++pos_; t.kind = Token::Amp; return true;
        case ',': ++pos_; t.kind = Token::Comma; return true;
        case '(': ++pos_; t.kind = Token::LParen; return true;
        case ')': ++pos_; t.kind = Token::RParen; return true;
        case '=': ++pos_; t.kind = Token::Equals; return true;
        case '"': return string(t);
        default: break;
        }
        if (identStart(c)) {
            size_t start = pos_;
            while (pos_ < s_.size() && identChar(s_[pos_]))
                ++pos_;
            t.kind = Token::Ident;
            t.text = s_.substr(start, pos_ - start);
            return true;
        }
        // A minus belongs to a number only when a digit or point follows directly: "-7" is one
        // token, while "- 1" ends in the error below.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
            (c == '-' && pos_ + 1 < s_.size() &&
             (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '.')))
            return number(t);
        error_ = std::string("unexpected character '") + c + "'";
        return false;
    }

    // Takes the sign off first, converts the magnitude and applies the sign at the end. start
    // stays on the sign so that error texts show the number as typed.
    bool number(Token& t)
    {
        size_t start = pos_;
        bool negative = s_[pos_] == '-';
        if (negative)
            ++pos_;
        const char* begin = s_.c_str() + pos_;
        char* end = nullptr;
        // The conversion functions set errno on failure but do not clear it on success, so an old
        // ERANGE would reject a good number.
        errno = 0;
        if (begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
            // strtoull skips blanks and accepts a sign, so without this test "0x -5" would pass as
            // a number and a bare "0x" as 0.
            if (!std::isxdigit(static_cast<unsigned char>(begin[2]))) {
                error_ = "bad hex number";
                return false;
            }
            unsigned long long v = std::strtoull(begin + 2, &end, 16);
            if (errno == ERANGE) {
                error_ = "number out of range: " + s_.substr(start, end - s_.c_str() - start);
                return false;
            }
            t.kind = Token::Int;
            // The negation is done unsigned, where wrapping is defined: for -0x10 it gives 2^64 -
            // 16, which as a 64-bit intptr_t is -16.
            t.i = static_cast<intptr_t>(negative ? 0 - v : v);
        } else {
            // The character behind the leading digits decides the type: "60" is an integer, "1e3"
            // and "3." are floating point. For ".5" the run is 0 and the point itself is looked
            // at.
            size_t run = 0;
            while (std::isdigit(static_cast<unsigned char>(begin[run])))
                ++run;
            bool isFloat = begin[run] == '.' || begin[run] == 'e' || begin[run] == 'E';
            if (isFloat) {
                double v = std::strtod(begin, &end);
                // A lone "." converts nothing and leaves end at begin.
                if (end == begin) {
                    error_ = "bad number";
                    return false;
                }
                if (errno == ERANGE) {
                    error_ = "number out of range: " + s_.substr(start, end - s_.c_str() - start);
                    return false;
                }
                t.kind = Token::Float;
                t.d = negative ? -v : v;
            } else {
                unsigned long long v = std::strtoull(begin, &end, 10);
                // A positive number may use all 64 bits, so 18446744073709551615 is accepted and
                // becomes -1. A negative one stops at 2^63, the magnitude of the smallest signed
                // value, so -9223372036854775809 is rejected.
                bool tooBig = errno == ERANGE || (negative ? v > 0x8000000000000000ull : false);
                if (tooBig) {
                    error_ = "number out of range: " + s_.substr(start, end - s_.c_str() - start);
                    return false;
                }
                t.kind = Token::Int;
                t.i = static_cast<intptr_t>(negative ? 0 - v : v);
            }
        }
        pos_ = end - s_.c_str();
        // The number must end where the conversion stopped. "12abc" stops at 'a' and is reported
        // as "bad number: 12a"; "1.2.3" stops at its second point. An exponent without digits, as
        // in "1e", is caught here too.
        if (pos_ < s_.size() && (identChar(s_[pos_]) || s_[pos_] == '.')) {
            error_ = "bad number: " + s_.substr(start, pos_ + 1 - start);
            return false;
        }
        return true;
    }

    // Starts on the opening quote and ends behind the closing one. The text is gathered in v and
    // handed to the token only when the closing quote is found.
    bool string(Token& t)
    {
        ++pos_;   // opening quote
        std::string v;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') {
                t.kind = Token::String;
                t.text = std::move(v);
                return true;
            }
            if (c != '\\') {
                v += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (pos_ >= s_.size())
                break;
            char e = s_[pos_++];
            switch (e) {
            case 'n': v += '\n'; break;
            case 't': v += '\t'; break;
            case 'r': v += '\r'; break;
            case 'a': v += '\a'; break;
            case 'b': v += '\b'; break;
            case 'f': v += '\f'; break;
            case 'v': v += '\v'; break;
            case 'e': v += '\x1b'; break;
            case '\\': v += '\\'; break;
            case '"': v += '"'; break;
            case '\'': v += '\''; break;
            case '?': v += '?'; break;
            case 'x': {
                int value = 0, digits = 0;
                // Takes at most two digits, so in "\x41B" the B stays ordinary text. For "\x41"
                // value goes 4, then 4 * 16 + 1 = 65, the letter A.
                while (digits < 2 && pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
                    char h = s_[pos_++];
                    value = value * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                    ++digits;
                }
                if (digits == 0) {
                    error_ = "bad \\x escape in string";
                    return false;
                }
                v += static_cast<char>(value);
                break;
            }
            default:
                // Octal escapes take one to three digits, the first of which is already in e. For
                // "\101" value goes 1, 8, 65, again the letter A.
                if (e >= '0' && e <= '7') {
                    int value = e - '0', digits = 1;
                    while (digits < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7') {
                        value = value * 8 + (s_[pos_++] - '0');
                        ++digits;
                    }
                    v += static_cast<char>(value);
                    break;
                }
                error_ = std::string("unknown escape \\") + e + " in string";
                return false;
            }
        }
        error_ = "unterminated string";
        return false;
    }

    // A reference, not a copy: the line must outlive the lexer.
    const std::string& s_;
    size_t pos_ = 0;
};

// Gives the wording for error texts. Int and Float share one word, so "5 6" and "5 6.5" both
// report an unexpected number.
const char* describe(const Token& t)
{
    switch (t.kind) {
    case Token::End: return "end of line";
    case Token::Ident: return "name";
    case Token::Int:
    case Token::Float: return "number";
    case Token::String: return "string";
    case Token::Amp: return "'&'";
    case Token::Comma: return "','";
    case Token::LParen: return "'('";
    case Token::RParen: return "')'";
    case Token::Equals: return "'='";
    }
    return "token";
}

// Recursive descent over the token list, which must end with an End token. The parsing methods
// return false with error set, and may by then have filled part of the command.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    bool statement(ShellCommand& cmd, std::string& error)
    {
        // Succeeds with cmd.empty still true, which is how a blank or comment line is told apart.
        if (peek().kind == Token::End)
            return true;
        cmd.empty = false;
        // Two tokens of lookahead separate the assignment "x = 5" from the call "x 5"; nothing is
        // consumed until that is known.
        if (peek().kind == Token::Ident && peek(1).kind == Token::Equals) {
            cmd.assignTo = take().text;
            take();
            if (peek().kind == Token::End)
                return fail(error, "missing value after '='");
        }
        // Only a leading name can take arguments. After a literal or an address a further token is
        // left over, so "5 6" fails at the End check below.
        if (peek().kind == Token::Ident) {
            cmd.head.kind = ShellTerm::Name;
            cmd.head.text = take().text;
            if (!arguments(cmd, error))
                return false;
        } else if (!term(cmd.head, error)) {
            return false;
        }
        if (peek().kind != Token::End)
            return fail(error, std::string("unexpected ") + describe(peek()));
        return true;
    }

private:
    bool arguments(ShellCommand& cmd, std::string& error)
    {
        // The lexer has dropped the blanks, so "f (1,2)" and "f(1,2)" are the same here.
        bool parens = peek().kind == Token::LParen;
        if (parens) {
            take();
            cmd.callSyntax = true;
            if (peek().kind == Token::RParen) {
                take();
                return true;
            }
        } else if (peek().kind == Token::End) {
            // A bare name leaves callSyntax false, so it can still turn out to be a variable;
            // "f()" sets it although it has no arguments either.
            return true;
        } else {
            cmd.callSyntax = true;
        }
        for (;;) {
            ShellTerm arg;
            // After a comma the loop comes back here, so a trailing comma as in "f 1," or "f(1,)"
            // fails with "expected a value".
            if (!term(arg, error))
                return false;
            cmd.args.push_back(std::move(arg));
            if (peek().kind == Token::Comma) {
                take();
                continue;
            }
            break;
        }
        if (parens) {
            if (peek().kind != Token::RParen)
                return fail(error, std::string("expected ')' but found ") + describe(peek()));
            take();
        }
        return true;
    }

    bool term(ShellTerm& out, std::string& error)
    {
        // The token is consumed even if it turns out to be wrong, which does no harm because a
        // failure here ends the whole parse.
        Token t = take();
        switch (t.kind) {
        case Token::Int: out.kind = ShellTerm::Int; out.i = t.i; return true;
        case Token::Float: out.kind = ShellTerm::Float; out.d = t.d; return true;
        case Token::String: out.kind = ShellTerm::String; out.text = std::move(t.text); return true;
        case Token::Ident: out.kind = ShellTerm::Name; out.text = std::move(t.text); return true;
        case Token::Amp:
            if (peek().kind != Token::Ident)
                return fail(error, "'&' must be followed by a name");
            out.kind = ShellTerm::AddressOf;
            out.text = take().text;
            return true;
        default:
            return fail(error, std::string("expected a value but found ") + describe(t));
        }
    }

    static bool fail(std::string& error, std::string text)
    {
        error = std::move(text);
        return false;
    }

    const Token& peek(size_t ahead = 0) const
    {
        // Looking past the end yields the last token, End, so callers need no bounds check.
        size_t k = pos_ + ahead;
        return k < t_.size() ? t_[k] : t_.back();
    }
    Token take()
    {
        Token t = peek();
        // Does not step past End, which can thus be taken repeatedly: in "f 1," term() takes it
        // and reports "end of line".
        if (pos_ < t_.size() - 1)
            ++pos_;
        return t;
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
};

}  // namespace

ShellParse shellParse(const std::string& line)
{
    ShellParse result;
    std::vector<Token> tokens;
    Lexer lexer(line);
    // The whole line is split before any grammar is checked, so in "f 1 2 $" the bad character is
    // reported and not the unexpected number before it.
    if (!lexer.run(tokens)) {
        result.error = lexer.error_;
        return result;
    }
    Parser parser(std::move(tokens));
    result.ok = parser.statement(result.command, result.error);
    // Throws away what was filled before the error, such as the target of "x =", so a failed parse
    // hands back an empty command.
    if (!result.ok)
        result.command = ShellCommand{};
    return result;
}
