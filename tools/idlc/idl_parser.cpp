// A recursive-descent parser for the IDL subset: comments, import and cpp_quote
// are skipped; attribute lists are kept as written and checked by the compiler.
#include <cctype>
#include <stdexcept>

#include "idl_model.h"

namespace idlc {

// Returns a pointer into attrs, good only until the list changes. Null means the attribute is
// absent, while a pointer to "" means it was written without an argument. The first of two equal
// names wins.
const std::string* findAttribute(const Attributes& attrs, const std::string& name)
{
    // The binding must stay a reference: with a copy, &v would point at a loop variable that is
    // gone on return.
    for (const auto& [n, v] : attrs)
        if (n == name) return &v;
    return nullptr;
}

bool hasAttribute(const Attributes& attrs, const std::string& name)
{
    return findAttribute(attrs, name) != nullptr;
}

namespace {

// kind defaults to End, so a fresh Token already stands for the end of the text. Text of a String
// holds the contents without quotes.
struct Token {
    enum Kind { End, Ident, Number, String, Punct } kind = End;
    std::string text;
    int line = 0;
};

// Thrown from any depth of the descent and caught in parse(), which adds the file name.
struct ParseError {
    int line;
    std::string message;
};

// Works with one token of lookahead. Between calls tok_ is the next token not yet used and pos_
// stands just behind it in the text; every helper that consumes a token must restore this through
// advance().
class Parser {
public:
    Parser(const std::string& file, const std::string& text) : text_(text) { out_.file = file; }

    // Good for one call per Parser, since the result is moved out. The first advance() loads tok_,
    // which topLevel() expects to be filled.
    Idl run()
    {
        advance();
        while (tok_.kind != Token::End) topLevel(false);
        return std::move(out_);
    }

private:
    // ---- lexer
    void skipSpace()
    {
        // Loops because a comment may be followed by more blanks or another comment; it ends when
        // neither is found.
        for (;;) {
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                if (text_[pos_] == '\n') ++line_;
                ++pos_;
            }
            // compare() throws if pos_ is beyond the size but accepts pos_ equal to it, so the end
            // of the text needs no test here. Keep pos_ from ever passing the size.
            if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) throw ParseError{line_, "unterminated comment"};
                // Lines are counted before pos_ jumps, or every later token would report too small
                // a line. An unterminated comment has thrown by now, with the line where it opens.
                for (size_t i = pos_; i < end; ++i)
                    if (text_[i] == '\n') ++line_;
                pos_ = end + 2;
            } else if (pos_ < text_.size() && text_[pos_] == '#') {
                // Preprocessor lines are not part of the subset.
                throw ParseError{line_, "preprocessor directives are not supported"};
            } else {
                return;
            }
        }
    }

    void advance()
    {
        skipSpace();
        // Clearing the token first makes the early return below yield End, and further calls at
        // the end keep yielding it.
        tok_ = Token{};
        tok_.line = line_;
        if (pos_ >= text_.size()) return;
        char c = text_[pos_];
        // The cast matters: the character tests are undefined for a negative char, which a
        // non-ASCII byte can be.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            tok_.kind = Token::Ident;
            tok_.text = text_.substr(start, pos_ - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos_;
            // Letters and dots are taken too, so 0x1F or 1.0 is one token. A sign is not part of
            // it; number() handles a leading minus.
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
                ++pos_;
            tok_.kind = Token::Number;
            tok_.text = text_.substr(start, pos_ - start);
        } else if (c == '"') {
            ++pos_;
            std::string s;
            while (pos_ < text_.size() && text_[pos_] != '"') {
                if (text_[pos_] == '\n') throw ParseError{line_, "unterminated string"};
                // The backslash is dropped and the next character kept as it is, so \" puts a
                // quote in the string instead of ending it.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
                s.push_back(text_[pos_++]);
            }
            if (pos_ >= text_.size()) throw ParseError{line_, "unterminated string"};
            ++pos_;
            tok_.kind = Token::String;
            tok_.text = s;
        } else {
            tok_.kind = Token::Punct;
            // Punctuation is always a single character, whatever follows it.
            tok_.text = std::string(1, c);
            ++pos_;
        }
    }

    // The raw text up to the closing parenthesis (for uuid(...)), consumed.
    std::string rawArgument()
    {
        // tok_ is the '(' just read; the raw text starts at pos_.
        size_t end = text_.find(')', pos_);
        if (end == std::string::npos) throw ParseError{line_, "missing ')'"};
        std::string raw = text_.substr(pos_, end - pos_);
        // pos_ is set on the parenthesis, not behind it, so that advance() makes it the current
        // token and expect() then loads the one after.
        pos_ = end;
        advance();  // ')'
        expect(")");
        // Trims blanks, tabs and quotes at both ends, so a quoted and a bare argument give the
        // same text. If nothing else is left, the result is "".
        size_t a = raw.find_first_not_of(" \t\"");
        size_t b = raw.find_last_not_of(" \t\"");
        return a == std::string::npos ? std::string() : raw.substr(a, b - a + 1);
    }

    // ---- helpers
    bool is(const char* p) const { return (tok_.kind == Token::Punct || tok_.kind == Token::Ident) && tok_.text == p; }
    void expect(const char* p)
    {
        if (!is(p)) throw ParseError{tok_.line, std::string("expected '") + p + "' but found '" + tok_.text + "'"};
        advance();
    }
    // The way optional syntax and choices are parsed: on a mismatch nothing is consumed and the
    // caller can try the next keyword.
    bool accept(const char* p)
    {
        if (!is(p)) return false;
        advance();
        return true;
    }
    std::string ident(const char* what)
    {
        // Keywords are not reserved by the lexer, so a word such as "library" passes as a name
        // wherever a name is expected.
        if (tok_.kind != Token::Ident) throw ParseError{tok_.line, std::string("expected ") + what};
        std::string s = tok_.text;
        advance();
        return s;
    }

    Attributes attributes()
    {
        Attributes attrs;
        // No bracket means no attributes, so callers can call this wherever a list is optional.
        if (!accept("[")) return attrs;
        while (!is("]")) {
            std::string name = ident("an attribute");
            std::string value;
            if (is("(")) {
                // A GUID has to bypass the tokens: the loop below would turn 12ab-34 into "12ab-
                // 34".
                if (name == "uuid") {
                    value = rawArgument();
                } else {
                    advance();
                    int depth = 1;
                    while (depth > 0) {
                        if (tok_.kind == Token::End) throw ParseError{tok_.line, "missing ')'"};
                        if (is("(")) ++depth;
                        // Only the outermost parenthesis ends the argument, and it is not added to
                        // value; inner ones are. A parenthesis inside a quoted string does not
                        // count, as is() never matches a String.
                        if (is(")") && --depth == 0) break;
                        // Rebuilds the text from tokens, with a space before each one that is not
                        // punctuation: (a,b) gives "a, b" and ((a)) gives "( a)".
                        if (!value.empty() && tok_.kind != Token::Punct) value += ' ';
                        value += tok_.text;
                        advance();
                    }
                    advance();
                }
            }
            attrs.emplace_back(name, value);
            // A comma may also stand before the closing bracket, since the loop tests for it
            // again.
            if (!accept(",")) break;
        }
        expect("]");
        return attrs;
    }

    Type type()
    {
        Type t;
        t.line = tok_.line;
        accept("const");
        if (accept("SAFEARRAY")) {
            t.name = "SAFEARRAY";
            expect("(");
            // Recurses, so arrays can nest. SAFEARRAY(BSTR)* becomes name "SAFEARRAY", elem "BSTR"
            // and pointers 1; the stars behind the parenthesis belong to the array, not the
            // element.
            t.elem = std::make_shared<Type>(type());
            expect(")");
        } else {
            t.name = ident("a type");
            // Two words are joined with one space, as in "unsigned long", whatever stood between
            // them in the source.
            if (t.name == "unsigned") t.name += " " + ident("a type");
            if (t.name == "enum") t.name = ident("an enum name");
        }
        while (accept("*")) ++t.pointers;
        return t;
    }

    // Parses one declaration. The library body calls it again with inLibrary set, and its
    // declarations go into the same lists as those outside, with nothing to tell them apart.
    void topLevel(bool inLibrary)
    {
        int line = tok_.line;
        if (accept(";")) return;
        if (accept("import")) {
            // Skips by token, so a semicolon inside a quoted file name does not end the import.
            while (!accept(";")) {
                if (tok_.kind == Token::End) throw ParseError{line, "missing ';'"};
                advance();
            }
            return;
        }
        if (accept("cpp_quote")) {
            expect("(");
            // Takes exactly one token as the argument. A semicolon after the parenthesis is
            // consumed by the next call as an empty declaration.
            advance();
            expect(")");
            return;
        }
        if (inLibrary && accept("importlib")) {
            expect("(");
            if (tok_.kind != Token::String) throw ParseError{tok_.line, "expected a file name"};
            out_.importlibs.push_back(tok_.text);
            advance();
            expect(")");
            expect(";");
            return;
        }
        Attributes attrs = attributes();
        // Read again after the attributes, so that the declaration reports the line of its keyword
        // and not that of the bracket.
        line = tok_.line;
        if (accept("library")) {
            if (inLibrary || out_.hasLibrary) throw ParseError{line, "only one library per file"};
            out_.hasLibrary = true;
            out_.libraryAttrs = attrs;
            out_.libraryLine = line;
            out_.libraryName = ident("a library name");
            expect("{");
            while (!accept("}")) {
                // Without this test the end of the text would be reported as an unexpected token;
                // this names the line where the library began.
                if (tok_.kind == Token::End) throw ParseError{line, "missing '}' of library"};
                topLevel(true);
            }
            accept(";");
        } else if (accept("interface")) {
            interfaceBody(attrs, line, false);
        } else if (accept("dispinterface")) {
            interfaceBody(attrs, line, true);
        } else if (accept("coclass")) {
            Coclass c;
            c.attrs = attrs;
            c.line = line;
            c.name = ident("a coclass name");
            expect("{");
            while (!accept("}")) {
                CoclassMember m;
                m.attrs = attributes();
                m.line = tok_.line;
                if (!accept("interface") && !accept("dispinterface"))
                    throw ParseError{tok_.line, "expected 'interface' or 'dispinterface'"};
                m.name = ident("an interface name");
                expect(";");
                c.members.push_back(std::move(m));
            }
            accept(";");
            // The index is the size before the push_back below, so the two statements must keep
            // this order. The other kinds of item do the same.
            out_.items.push_back({Item::CoclassItem, out_.coclasses.size()});
            out_.coclasses.push_back(std::move(c));
        } else if (accept("typedef")) {
            // Attributes may stand before or after the typedef keyword. Those before come first in
            // the merged list, so findAttribute() prefers them.
            Attributes more = attributes();
            attrs.insert(attrs.end(), more.begin(), more.end());
            line = tok_.line;
            if (accept("enum")) {
                Enum e;
                e.attrs = attrs;
                e.line = line;
                // The tag after enum is optional; it is read only to get past it, as the name
                // behind the closing brace replaces it.
                if (tok_.kind == Token::Ident) e.name = ident("an enum name");
                expect("{");
                long long next = 0;
                while (!accept("}")) {
                    Attributes va = attributes();
                    EnumValue v;
                    v.name = ident("an enumerator");
                    if (const std::string* doc = findAttribute(va, "helpstring")) v.doc = *doc;
                    // An explicit value also restarts the count: A, B = 5, C gives 0, 5 and 6.
                    if (accept("=")) next = number();
                    v.value = next++;
                    e.values.push_back(std::move(v));
                    // Without a comma the list must close here; with one, the loop test still
                    // accepts a brace, so a trailing comma is allowed.
                    if (!accept(",")) {
                        expect("}");
                        break;
                    }
                }
                // The typedef's name is the type's name.
                e.name = ident("the enum's type name");
                expect(";");
                out_.items.push_back({Item::EnumItem, out_.enums.size()});
                out_.enums.push_back(std::move(e));
            } else {
                Alias a;
                a.attrs = attrs;
                a.line = line;
                a.type = type();
                a.name = ident("the alias name");
                expect(";");
                out_.items.push_back({Item::AliasItem, out_.aliases.size()});
                out_.aliases.push_back(std::move(a));
            }
        } else {
            throw ParseError{line, "unexpected '" + tok_.text + "'"};
        }
    }

    long long number()
    {
        bool neg = accept("-");
        if (tok_.kind != Token::Number) throw ParseError{tok_.line, "expected a number"};
        long long v;
        try {
            // Base 0 lets the prefix decide: 0x10 is 16 and 010 is 8. A value too large for long
            // long throws and is reported as a bad number.
            v = std::stoll(tok_.text, nullptr, 0);
        } catch (const std::exception&) {
            throw ParseError{tok_.line, "bad number '" + tok_.text + "'"};
        }
        advance();
        return neg ? -v : v;
    }

    void interfaceBody(const Attributes& attrs, int line, bool dispinterface)
    {
        Interface itf;
        itf.attrs = attrs;
        itf.line = line;
        itf.dispinterface = dispinterface;
        itf.name = ident("an interface name");
        if (accept(";")) {
            // A forward declaration gets an entry of its own, with no base or methods; a later
            // definition is added as a second entry of the same name.
            itf.forwardOnly = true;
            out_.items.push_back({Item::InterfaceItem, out_.interfaces.size()});
            out_.interfaces.push_back(std::move(itf));
            return;
        }
        // An interface with a body must name its base, while a dispinterface has none and leaves
        // base empty.
        if (!dispinterface) {
            expect(":");
            itf.base = ident("a base interface");
        }
        expect("{");
        while (!accept("}")) {
            if (tok_.kind == Token::End) throw ParseError{line, "missing '}' of interface"};
            // Section labels are consumed and not recorded. They are tried only in a
            // dispinterface; elsewhere these words are read as type names.
            if (dispinterface && (accept("properties") || accept("methods"))) {
                expect(":");
                continue;
            }
            Method m;
            m.attrs = attributes();
            m.line = tok_.line;
            m.ret = type();
            m.name = ident("a method name");
            expect("(");
            if (!accept(")")) {
                // (void) and () both leave params empty.
                if (is("void")) {
                    advance();
                    expect(")");
                } else {
                    for (;;) {
                        Param p;
                        p.attrs = attributes();
                        p.line = tok_.line;
                        p.type = type();
                        p.name = ident("a parameter name");
                        m.params.push_back(std::move(p));
                        if (accept(")")) break;
                        expect(",");
                    }
                }
            }
            expect(";");
            itf.methods.push_back(std::move(m));
        }
        accept(";");
        out_.items.push_back({Item::InterfaceItem, out_.interfaces.size()});
        out_.interfaces.push_back(std::move(itf));
    }

    // Held by reference, so the caller's text must outlive the parser.
    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
    Token tok_;
    Idl out_;
};

}  // namespace

bool parse(const std::string& file, const std::string& text, Idl& out, Error& error)
{
    try {
        // The assignment happens only after run() has returned, so on a syntax error out keeps
        // what it held before.
        out = Parser(file, text).run();
        return true;
    } catch (const ParseError& e) {
        error = {file, e.line, e.message};
        return false;
    }
}

}  // namespace idlc
