// The kernel shell: runs typed lines and script files. Names resolve first in the
// kernel's typed symbol table, then among the shell's own variables, then among the
// process's exported C symbols. Every call runs in a task of its own.
#pragma once
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include "shell_parser.h"
#include "shellSym.h"

class Shell {
public:
    enum class Result { Ok, Error, Exit };

    explicit Shell(FILE* out) : out_(out) {}
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // One line as typed. Errors are reported on the output as a line of their own.
    Result execute(const std::string& line);
    // The same while holding the kernel's shell lock, as the console and the
    // script run their lines, so that a line handed in by firmware (below) never
    // runs beside one of theirs.
    Result executeLocked(const std::string& line);
    // Makes this shell the interpreter of the kernel's execute(): a firmware task
    // hands it a line under the shell lock. "exit" from there stops nothing.
    void serveKernelLines();
    // Every line of the file, each echoed after the prompt; a failing line does not
    // stop the script. Error when the file cannot be read; Exit when a line said so.
    Result runScript(const std::string& path);
    // Prompts and executes lines from in until end of input or "exit". Lines that do
    // not come from a terminal are echoed after the prompt, as a script's are.
    void serve(FILE* in);

    // A shell variable's value, if it exists (tests).
    const ShellValue* variable(const std::string& name) const;

private:
    struct Resolved;

    Resolved resolve(const std::string& name) const;
    bool builtin(const ShellCommand& cmd);
    void lookUp(const ShellCommand& cmd);
    bool evaluate(const ShellTerm& term, ShellValue& value);
    bool call(const Resolved& target, const ShellCommand& cmd, ShellValue& result);
    bool assign(const std::string& name, const ShellValue& value);
    Result error(const std::string& text);
    void printValue(const ShellValue& value);
    void printVariable(const std::string& name, const void* address, const ShellValue& value);

    FILE* out_;
    bool servesKernel_ = false;
    std::map<std::string, std::unique_ptr<ShellValue>> vars_;   // stable addresses for '&'
};

// The value line of the shell ("value = 10 = 0xa", "value = 1.5").
std::string shellValueText(const ShellValue& value);
