// The kernel shell's line grammar:
//   line      := [statement] [# comment]
//   statement := name "=" expr | expr
//   expr      := name [args | "(" [args] ")"] | literal | "&" name
//   args      := arg {"," arg}
//   arg       := literal | name | "&" name
//   literal   := integer (decimal or 0x hex, optional "-") | floating point | "string"
// Strings take the C escapes. A name alone either calls a function without
// arguments or shows a variable; which one is decided when the line runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ShellTerm {
    enum Kind { Int, Float, String, Name, AddressOf } kind = Int;
    intptr_t i = 0;
    double d = 0.0;
    std::string text;   // string contents, or the name
};

struct ShellCommand {
    bool empty = true;            // blank line or comment only
    std::string assignTo;         // "x = ...": the target name; empty otherwise
    ShellTerm head;               // a name (call or variable), or a value
    std::vector<ShellTerm> args;
    bool callSyntax = false;      // arguments or parentheses were given: head must be a function
};

struct ShellParse {
    bool ok = false;
    std::string error;            // what is wrong, for the error line
    ShellCommand command;
};

ShellParse shellParse(const std::string& line);
