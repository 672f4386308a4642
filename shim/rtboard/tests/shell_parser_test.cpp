/*
 * Table-driven tests of shellParse(). For accepted lines show() flattens the parsed command into a
 * short text, so one comparison covers assignment, call syntax, head and the kind and value of
 * each argument. For rejected lines the tests look for a fragment of the error text and check that
 * no half-filled command comes back.
 */
#include "shell_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A parsed command written back as text: "x=" assignment, "!" for call syntax,
// then head and arguments (i:int f:float s:"string" n:name &:address).
std::string show(const ShellTerm& t)
{
    switch (t.kind) {
    case ShellTerm::Int: return "i" + std::to_string(t.i);
    case ShellTerm::Float: {
        char b[32];
        // %g drops trailing zeros, so the table expects f1000 for 1e3 and f3 for "3.".
        std::snprintf(b, sizeof b, "f%g", t.d);
        return b;
    }
    case ShellTerm::String: return "s\"" + t.text + "\"";
    case ShellTerm::Name: return "n" + t.text;
    case ShellTerm::AddressOf: return "&" + t.text;
    }
    return "?";
}

std::string show(const ShellCommand& c)
{
    // Has to come first: an empty command still has a default head, which would print as i0.
    if (c.empty)
        return "<empty>";
    std::string out;
    if (!c.assignTo.empty())
        out += c.assignTo + "=";
    // This mark is what separates "f()", shown as !nf, from a bare "f", shown as nf.
    if (c.callSyntax)
        out += "!";
    out += show(c.head);
    for (const ShellTerm& a : c.args)
        out += " " + show(a);
    return out;
}

TEST(ShellParser, AcceptedLines)
{
    // The escapes are resolved twice, by C++ and then by the parser: \\x41\\101 reaches the parser
    // as \x41\101 and becomes AA. The numeric rows pin the width: 0xFFFFFFFF stays 4294967295,
    // while the largest 64-bit value turns into -1.
    struct Case {
        const char* line;
        const char* parsed;
    } cases[] = {
        {"", "<empty>"},
        {"   # only a comment", "<empty>"},
        {"i", "ni"},
        {"tsComp   # last", "ntsComp"},
        {"nvram_initFileSys()", "!nnvram_initFileSys"},
        {"taskDelay 60", "!ntaskDelay i60"},
        {"f(1, 2)", "!nf i1 i2"},
        {"f (1,2)", "!nf i1 i2"},
        {"f 0x1F, -7, -0x10", "!nf i31 i-7 i-16"},
        {"f 0xFFFFFFFF", "!nf i4294967295"},
        {"f 18446744073709551615", "!nf i-1"},
        {"f 2.5, -0.125, 1e3, .5, 3.", "!nf f2.5 f-0.125 f1000 f0.5 f3"},
        {"f \"a, b\", \"#not a comment\"", "!nf s\"a, b\" s\"#not a comment\""},
        {"f \"tab\\there\\n\\x41\\101\\\\\\\"\"", "!nf s\"tab\there\nAA\\\"\""},
        {"f &TmgrTaskId, gain", "!nf &TmgrTaskId ngain"},
        {"x = dlReg \"Rtl_Dll\", 4", "x=!ndlReg s\"Rtl_Dll\" i4"},
        {"x=5", "x=i5"},
        {"x = y", "x=ny"},
        {"x = &y", "x=&y"},
        {"x = f()", "x=!nf"},
        {"42", "i42"},
        {"&name", "&name"},
        {"\"text\"", "s\"text\""},
        {"logMsgTickPrint = 1", "logMsgTickPrint=i1"},
    };
    for (const Case& c : cases) {
        ShellParse p = shellParse(c.line);
        EXPECT_TRUE(p.ok) << c.line << ": " << p.error;
        EXPECT_EQ(c.parsed, show(p.command)) << c.line;
    }
}

TEST(ShellParser, RejectedLines)
{
    // The rows cover both stages. "f - 1" fails in the lexer because of the blank after the minus;
    // "x = y = 3" fails in the parser, which takes y as the head and then finds '=' where an
    // argument should start.
    struct Case {
        const char* line;
        const char* error;   // part of the message
    } cases[] = {
        {"f \"open", "unterminated string"},
        {"f \"bad \\q\"", "unknown escape"},
        {"f \"\\x\"", "\\x escape"},
        {"f(1, 2", "expected ')'"},
        {"f(1,)", "expected a value"},
        {"f 1,", "expected a value"},
        {"f 1 2", "unexpected number"},
        {"f(1) 2", "unexpected number"},
        {"f 12abc", "bad number"},
        {"f 1.2.3", "bad number"},
        {"f 0x", "bad hex"},
        {"f 99999999999999999999", "out of range"},
        {"f -9223372036854775809", "out of range"},
        {"f 1e999", "out of range"},
        {"x =", "missing value"},
        {"= 5", "expected a value"},
        {"f &5", "'&' must be followed by a name"},
        {"5 6", "unexpected number"},
        {"f $", "unexpected character"},
        {"f - 1", "unexpected character"},
        {"x = y = 3", "found '='"},
    };
    for (const Case& c : cases) {
        ShellParse p = shellParse(c.line);
        EXPECT_FALSE(p.ok) << c.line;
        EXPECT_NE(std::string::npos, p.error.find(c.error)) << c.line << " gave: " << p.error;
        // A row such as "x =" has already recorded its target when it fails, so this checks that
        // the command is reset.
        EXPECT_TRUE(p.command.empty) << c.line;
    }
}

}  // namespace
