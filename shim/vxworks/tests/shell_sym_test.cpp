// The shell's typed symbol table: registration from static constructors, functions
// called with their real signature (floating-point arguments included), variables.
#include "shellSym.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

double scaleAndAdd(int n, double x) { return n * x + 0.25; }
float halve(float x) { return x / 2; }
// Integer and floating parameters alternate, and each adds its own share, so a swapped or misread
// argument changes the sum. The fractions 0.5 and 0.25 are exact in binary, so the truncating
// casts lose nothing.
int sumMixed(int a, double b, long c, float d, const char* s)
{
    return a + static_cast<int>(b * 10) + static_cast<int>(c) + static_cast<int>(d * 100) +
           static_cast<int>(std::strlen(s));
}
int calls = 0;
void bump() { ++calls; }

int shellCounter = 5;
double shellGain = 1.5;

SHELL_FUNC(scaleAndAdd);
SHELL_FUNC(halve);
SHELL_FUNC(sumMixed);
SHELL_FUNC(bump);
SHELL_VAR(shellCounter);
SHELL_VAR(shellGain);

// Sets only the integer field and leaves kind at its default, whereas floatArg has to mark the
// value as Float.
ShellValue intArg(intptr_t v)
{
    ShellValue a;
    a.i = v;
    return a;
}
ShellValue floatArg(double v)
{
    ShellValue a;
    a.kind = ShellValue::Float;
    a.d = v;
    return a;
}

// An unknown name records a failure and returns a default ShellValue, with nothing dereferenced.
// EXPECT is used because ASSERT needs a void function.
ShellValue call(const char* name, const std::vector<ShellValue>& args)
{
    const ShellSym* s = shellSymFind(name);
    EXPECT_NE(s, nullptr) << name;
    ShellValue r;
    if (s && s->invoke) s->invoke(s->address, args, &r);
    return r;
}

TEST(ShellSym, FloatingArgumentsReachTheFunction)
{
    const ShellSym* s = shellSymFind("scaleAndAdd");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->returnsFloat);
    EXPECT_FALSE(s->returnsVoid);
    ShellValue r = call("scaleAndAdd", {intArg(3), floatArg(2.5)});
    EXPECT_EQ(r.kind, ShellValue::Float);
    EXPECT_DOUBLE_EQ(r.d, 7.75);
    // An integer literal given for a double parameter is converted, not reinterpreted.
    EXPECT_DOUBLE_EQ(call("scaleAndAdd", {intArg(2), intArg(4)}).d, 8.25);
    // The double 3.0 is narrowed to the float parameter, and the float result comes back in the
    // double field d.
    EXPECT_FLOAT_EQ(static_cast<float>(call("halve", {floatArg(3.0)}).d), 1.5f);
    // Missing arguments are zero.
    EXPECT_DOUBLE_EQ(call("scaleAndAdd", {}).d, 0.25);

    const char* text = "abcd";
    ShellValue str;
    str.kind = ShellValue::Str;
    str.i = reinterpret_cast<intptr_t>(text);
    // The shares are 1, 0.5 * 10 = 5, 100, 0.25 * 100 = 25 and strlen("abcd") = 4, which makes
    // 135.
    ShellValue r2 = call("sumMixed", {intArg(1), floatArg(0.5), intArg(100), floatArg(0.25), str});
    EXPECT_EQ(r2.kind, ShellValue::Int);
    EXPECT_EQ(r2.i, 1 + 5 + 100 + 25 + 4);

    // Reset here so that the count of 1 can only come from the call below.
    calls = 0;
    EXPECT_TRUE(shellSymFind("bump")->returnsVoid);
    call("bump", {});
    EXPECT_EQ(calls, 1);
}

TEST(ShellSym, VariablesAndUnknownNames)
{
    const ShellSym* v = shellSymFind("shellCounter");
    ASSERT_NE(v, nullptr);
    // A null invoke tells a variable from a function, and call() checks it before calling.
    EXPECT_EQ(v->invoke, nullptr);
    EXPECT_EQ(v->varType, ShellVarType::Int32);
    EXPECT_EQ(v->address, &shellCounter);
    const ShellSym* g = shellSymFind("shellGain");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->varType, ShellVarType::Double);
    EXPECT_EQ(shellSymFind("noSuchSymbol"), nullptr);
    EXPECT_EQ(shellSymFind(nullptr), nullptr);
    // The kernel's own shell commands are there.
    EXPECT_NE(shellSymFind("i"), nullptr);
    EXPECT_NE(shellSymFind("taskResume"), nullptr);
}

// Copies the names in the order the look-up returned them, which the ordering checks depend on.
std::vector<std::string> namesMatching(const std::string& text)
{
    std::vector<std::string> names;
    for (const ShellSym* s : shellSymMatching(text))
        names.push_back(s->name);
    return names;
}

TEST(ShellSym, MatchingListsNamesContainingTheTextInOrder)
{
    std::vector<std::string> names = namesMatching("Gai");
    EXPECT_NE(std::find(names.begin(), names.end(), "shellGain"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "shellCounter"), names.end());

    names = namesMatching("shell");
    std::vector<std::string> ours;
    // Other symbols may contain "shell" too, so only this test's two are kept; copy_if preserves
    // their order.
    std::copy_if(names.begin(), names.end(), std::back_inserter(ours),
                 [](const std::string& n) { return n == "shellCounter" || n == "shellGain"; });
    EXPECT_EQ(ours, (std::vector<std::string>{"shellCounter", "shellGain"}));

    // Every name contains the empty text, so this lists the whole table.
    std::vector<std::string> all = namesMatching("");
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_NE(std::find(all.begin(), all.end(), "taskResume"), all.end());
    // Here names still holds the matches for "shell", so each table entry containing that text
    // must be among them.
    for (const std::string& n : all)
        EXPECT_TRUE(n.find("shell") == std::string::npos ||
                    std::find(names.begin(), names.end(), n) != names.end())
            << n << " contains the text but was not listed";
    EXPECT_TRUE(namesMatching("noSuchSymbolAnywhere").empty());
    EXPECT_TRUE(namesMatching("shellgain").empty()) << "the match is case-sensitive";
}

}  // namespace
