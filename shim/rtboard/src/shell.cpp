// Evaluation of shell lines. A user can type anything: every failure ends in an
// error line, never in a crash of rtboard (a call through a bad address excepted).
#include "shell.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstring>
#include <deque>
#include <fstream>

#include "fioLib.h"
#include "shellLib.h"
#include "shell_call.h"
#include "taskLib.h"
#include "vxsim.h"

// Turns one line of text into a variable access or a call and prints what came of it. execute
// parses the line, deals with exit and the built-ins, then resolves the head name. A function goes
// through call, which evaluates the arguments and hands them to shellCallTyped or shellCallWords;
// other heads go through evaluate. With an assignment the value ends in assign instead of being
// printed. Resolved carries what resolve found between these steps, and vars_ keeps the shell's
// own variables from line to line. serve and runScript run their lines under the shell lock, while
// the kernel's interpreter hook calls execute directly.
struct Shell::Resolved {
    enum Kind { None, TypedFunc, TypedVar, ShellVariable, HostFunc, HostData } kind = None;
    const ShellSym* sym = nullptr;
    void* address = nullptr;
    size_t size = 0;   // host data: the symbol's size in bytes
};

namespace {

// The host's lowest mappable address (vm.mmap_min_addr, 64 KiB by default).
constexpr intptr_t kLowestMappedAddress = 0x10000;

// String arguments live as long as the process: called code may keep the pointer.
const char* intern(const std::string& text)
{
    // A deque does not move its elements when one is added at the end, so pointers given out
    // earlier stay valid; a vector would break them. The container is never deleted, and equal
    // texts get separate copies.
    static auto* strings = new std::deque<std::string>;
    strings->push_back(text);
    return strings->back().c_str();
}

ShellValue intValue(intptr_t v)
{
    ShellValue s;
    s.i = v;
    return s;
}

// Narrow integers are sign-extended: a byte holding 0xff reads as -1. Floating types also switch
// kind, which decides how the value is printed and whether an unsigned function may take it as an
// argument.
ShellValue readTyped(ShellVarType type, const void* a)
{
    ShellValue v;
    switch (type) {
    case ShellVarType::Int8: v.i = *static_cast<const int8_t*>(a); break;
    case ShellVarType::Int16: v.i = *static_cast<const int16_t*>(a); break;
    case ShellVarType::Int32: v.i = *static_cast<const int32_t*>(a); break;
    case ShellVarType::Int64: v.i = static_cast<intptr_t>(*static_cast<const int64_t*>(a)); break;
    case ShellVarType::Pointer: v.i = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a)); break;
    case ShellVarType::Float:
        v.kind = ShellValue::Float;
        v.d = *static_cast<const float*>(a);
        break;
    case ShellVarType::Double:
        v.kind = ShellValue::Float;
        v.d = *static_cast<const double*>(a);
        break;
    }
    return v;
}

// Converts the value to the variable's type whatever kind it has. Narrow integer types keep only
// the low bits, so writing 300 to an Int8 stores 44. The address must have been checked with
// writable first.
void writeTyped(ShellVarType type, void* a, const ShellValue& v)
{
    switch (type) {
    case ShellVarType::Int8: *static_cast<int8_t*>(a) = static_cast<int8_t>(v.asInt()); break;
    case ShellVarType::Int16: *static_cast<int16_t*>(a) = static_cast<int16_t>(v.asInt()); break;
    case ShellVarType::Int32: *static_cast<int32_t*>(a) = static_cast<int32_t>(v.asInt()); break;
    case ShellVarType::Int64: *static_cast<int64_t*>(a) = v.asInt(); break;
    case ShellVarType::Pointer: *static_cast<void**>(a) = reinterpret_cast<void*>(v.asInt()); break;
    case ShellVarType::Float: *static_cast<float*>(a) = static_cast<float>(v.asDouble()); break;
    case ShellVarType::Double: *static_cast<double*>(a) = v.asDouble(); break;
    }
}

// Host data of unknown type: an integer of the symbol's size (a word when the size
// says nothing useful).
ShellVarType hostDataType(size_t size)
{
    // The symbol table gives a size but no type, so a double (8 bytes) shows its bit pattern as an
    // integer, and a 40-byte array shows and takes only its first four bytes.
    switch (size) {
    case 1: return ShellVarType::Int8;
    case 2: return ShellVarType::Int16;
    case 8: return ShellVarType::Int64;
    default: return ShellVarType::Int32;
    }
}

// Assigning to constant data must give an error, not a fault: the mapping that
// holds the variable has to be writable.
bool writable(const void* address, size_t length)
{
    // Without the map nothing can be proved writable, so the assignment is refused.
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    auto a = reinterpret_cast<uintptr_t>(address);
    bool ok = false;
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    // Each round reads the address range and the permissions, such as "rw-p", where index 1 is the
    // write flag. The width 7 leaves room in perms for the terminating zero.
    while (std::fscanf(maps, "%lx-%lx %7s", &start, &end, perms) == 3) {
        // The whole variable has to lie inside one mapping; one that no single range contains
        // counts as not writable.
        if (a >= start && a + length <= end) {
            ok = perms[1] == 'w';
            break;
        }
        // Skips the offset, device and path, so that the next fscanf starts at the next line's
        // range. Without this the match would fail and end the loop early.
        int c;
        while ((c = std::fgetc(maps)) != EOF && c != '\n') {
        }
    }
    std::fclose(maps);
    return ok;
}

// These sizes must agree with what writeTyped stores, because assign checks exactly this many
// bytes before writing. The default covers Int64, Pointer and Double.
size_t typedSize(ShellVarType type)
{
    switch (type) {
    case ShellVarType::Int8: return 1;
    case ShellVarType::Int16: return 2;
    case ShellVarType::Int32:
    case ShellVarType::Float: return 4;
    default: return 8;
    }
}

const char* kHelp =
    "Kernel shell. A line is one of:\n"
    "  name                 call a function without arguments, or show a variable\n"
    "  name arg, arg ...    call a function (also: name(arg, arg))\n"
    "  x = expression       set a variable, or keep the value in shell variable x\n"
    "Arguments: 42, -7, 0x1f, 2.5, \"text\\n\", a variable or function name, &name.\n"
    "A call runs in a task of its own; a task that gets suspended (a failed assertion)\n"
    "leaves the shell running. Everything after # is a comment.\n"
    "Built-in commands: i (task list), lkup \"text\", help, exit or quit.\n"
    "To find a command: lkup \"text\" lists the published functions and variables\n"
    "whose names contain the text (lkup \"dbms\").\n";

}  // namespace

// Only Float has a text form of its own. A string value prints as the number of its address, like
// an integer.
std::string shellValueText(const ShellValue& value)
{
    char text[96];
    if (value.kind == ShellValue::Float) {
        // to_chars without a precision gives the shortest text that reads back as the same double,
        // so 1.5 stays "1.5". It writes no terminating zero, hence the byte held back for it.
        char number[64];
        auto r = std::to_chars(number, number + sizeof number - 1, value.d);
        *r.ptr = '\0';
        std::snprintf(text, sizeof text, "value = %s", number);
        return text;
    }
    intptr_t v = value.i;
    // Values that fit a signed or unsigned 32-bit word get 32-bit hex: -1 prints as 0xffffffff,
    // not as sixteen f digits. 4294967296 is past the range and prints in full as 0x100000000.
    bool fits32 = v >= INT32_MIN && v <= static_cast<intptr_t>(UINT32_MAX);
    uint64_t hex = fits32 ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
    std::snprintf(text, sizeof text, "value = %" PRIdPTR " = 0x%" PRIx64, v, hex);
    return text;
}

// The first table that knows the name wins, so a published symbol hides a shell variable of the
// same name, and a shell variable hides an exported C symbol. Kind None means that no table has
// it.
Shell::Resolved Shell::resolve(const std::string& name) const
{
    Resolved r;
    if (const ShellSym* sym = shellSymFind(name.c_str())) {
        // A symbol table entry with an invoke function is callable; one without it is a variable
        // described by varType.
        r.kind = sym->invoke ? Resolved::TypedFunc : Resolved::TypedVar;
        r.sym = sym;
        r.address = sym->address;
        return r;
    }
    if (auto it = vars_.find(name); it != vars_.end()) {
        r.kind = Resolved::ShellVariable;
        r.address = &it->second->i;
        return r;
    }
    // RTLD_DEFAULT searches the global scope, which includes the firmware object because it is
    // loaded with RTLD_GLOBAL.
    void* p = dlsym(RTLD_DEFAULT, name.c_str());
    if (!p)
        return r;
    r.address = p;
    // A function is assumed until the ELF symbol entry says otherwise. If dladdr1 finds no entry
    // the name therefore stays callable and cannot be assigned to.
    r.kind = Resolved::HostFunc;
    Dl_info info;
    void* entry = nullptr;
    if (dladdr1(p, &info, &entry, RTLD_DL_SYMENT) && entry) {
        const auto* elf = static_cast<const ElfW(Sym)*>(entry);
        int type = ELF64_ST_TYPE(elf->st_info);
        if (type != STT_FUNC && type != STT_GNU_IFUNC) {
            r.kind = Resolved::HostData;
            r.size = elf->st_size;
        }
    }
    return r;
}

// Returns Result::Error so that execute can report and leave in one statement. Callers that return
// bool ignore the result and return false themselves.
Shell::Result Shell::error(const std::string& text)
{
    std::fprintf(out_, "error: %s\n", text.c_str());
    std::fflush(out_);
    return Result::Error;
}

void Shell::printValue(const ShellValue& value)
{
    std::fprintf(out_, "%s\n", shellValueText(value).c_str());
    std::fflush(out_);
}

void Shell::printVariable(const std::string& name, const void* address, const ShellValue& value)
{
    std::fprintf(out_, "%s = %p: %s\n", name.c_str(), address, shellValueText(value).c_str());
    std::fflush(out_);
}

// The pointer stays valid for as long as the shell lives, since variables are never removed; a
// later assignment changes the value behind it.
const ShellValue* Shell::variable(const std::string& name) const
{
    auto it = vars_.find(name);
    return it == vars_.end() ? nullptr : it->second.get();
}

// True means the line has been dealt with and execute must not look the name up. Lines that assign
// are left alone, so a built-in's name can still stand in an expression.
bool Shell::builtin(const ShellCommand& cmd)
{
    if (!cmd.assignTo.empty() || cmd.head.kind != ShellTerm::Name)
        return false;
    const std::string& n = cmd.head.text;
    if (n == "lkup") {
        lookUp(cmd);
        return true;
    }
    // From here on call syntax is declined: "i()" and "help()" go on to symbol lookup, whereas
    // lkup accepts both forms.
    if (cmd.callSyntax)
        return false;
    if (n == "i") {
        // Text still buffered in out_ goes out before the task list is printed.
        std::fflush(out_);
        i();
        return true;
    }
    if (n == "help") {
        std::fputs(kHelp, out_);
        std::fflush(out_);
        return true;
    }
    return false;
}

// Names of the typed symbol table only: those are the ones meant for the shell,
// where the process's exported symbols would bury them under the C library's.
void Shell::lookUp(const ShellCommand& cmd)
{
    if (cmd.args.size() != 1 || cmd.args[0].kind != ShellTerm::String) {
        error("lkup takes the text to look for in quotes: lkup \"dbms\"");
        return;
    }
    const std::string& text = cmd.args[0].text;
    std::vector<const ShellSym*> found = shellSymMatching(text);
    // The longest name sets the column width. With names of 4 and 9 characters, both are padded to
    // 9 and the kinds line up.
    size_t width = 0;
    for (const ShellSym* s : found)
        width = std::max(width, s->name.size());
    for (const ShellSym* s : found)
        std::fprintf(out_, "%-*s  %s\n", static_cast<int>(width), s->name.c_str(),
                     s->invoke ? "function" : "variable");
    if (found.empty())
        std::fprintf(out_, "no published name contains \"%s\"\n", text.c_str());
    std::fflush(out_);
}

// The value of an argument: literals as written, a variable's value, a function's
// address.
bool Shell::evaluate(const ShellTerm& term, ShellValue& value)
{
    // Literals are finished inside this switch; only Name and AddressOf leave it, to be resolved
    // below. On failure the message is already printed and value is unchanged.
    switch (term.kind) {
    case ShellTerm::Int:
        value = intValue(term.i);
        return true;
    case ShellTerm::Float:
        value = ShellValue{};
        value.kind = ShellValue::Float;
        value.d = term.d;
        return true;
    case ShellTerm::String:
        value = ShellValue{};
        value.kind = ShellValue::Str;
        // A string travels as the address of its interned copy in i, so a call without a signature
        // can pass it on as an ordinary word.
        value.i = reinterpret_cast<intptr_t>(intern(term.text));
        return true;
    case ShellTerm::AddressOf:
    case ShellTerm::Name:
        break;
    }
    Resolved r = resolve(term.text);
    if (r.kind == Resolved::None) {
        error("undefined symbol: " + term.text);
        return false;
    }
    // &name gives the address for every kind of symbol. For a function that is the same value as
    // the bare name gives.
    if (term.kind == ShellTerm::AddressOf) {
        value = intValue(reinterpret_cast<intptr_t>(r.address));
        return true;
    }
    switch (r.kind) {
    case Resolved::TypedVar: value = readTyped(r.sym->varType, r.address); break;
    // at cannot throw here, because resolve has just found this name in vars_.
    case Resolved::ShellVariable: value = *vars_.at(term.text); break;
    case Resolved::HostData: value = readTyped(hostDataType(r.size), r.address); break;
    default: value = intValue(reinterpret_cast<intptr_t>(r.address)); break;   // a function
    }
    return true;
}

// Returns true only when the function came back, and result is written only then. In every other
// case a message has been printed, so execute adds none.
bool Shell::call(const Resolved& target, const ShellCommand& cmd, ShellValue& result)
{
    const std::string& name = cmd.head.text;
    if (cmd.args.size() > kShellMaxArgs) {
        error(name + ": too many arguments (at most " + std::to_string(kShellMaxArgs) + ")");
        return false;
    }
    // All arguments are evaluated, left to right, before a task is spawned; one undefined name
    // means the function is not called at all.
    std::vector<ShellValue> args;
    for (const ShellTerm& t : cmd.args) {
        ShellValue v;
        if (!evaluate(t, v))
            return false;
        args.push_back(v);
    }
    ShellCallOutcome outcome;
    if (target.kind == Resolved::TypedFunc) {
        for (size_t k = 0; k < args.size(); ++k) {
            // Bit k of pointerArgs marks argument k, counted from zero: a mask of 5 marks the
            // first and third. Only plain integers are checked, as a string already carries a real
            // address.
            if (!(target.sym->pointerArgs & (1u << k)) || args[k].kind != ShellValue::Int)
                continue;
            // A mistyped number would be followed as an address and end the board.
            // Nothing is mapped that low, nor at a negative address; zero stays, it
            // means "none" to many commands.
            intptr_t v = args[k].i;
            // So 4096 and -1 are refused, while 0 and 65536 pass. The test catches mistyped small
            // numbers; it does not show that a larger one is mapped.
            if (v < 0 || (v != 0 && v < kLowestMappedAddress)) {
                error(name + ": argument " + std::to_string(k + 1) + " (" + std::to_string(args[k].i) +
                      ") is not an address");
                return false;
            }
        }
        outcome = shellCallTyped(*target.sym, args);
    } else {
        std::vector<intptr_t> words;
        for (const ShellValue& v : args) {
            // Without a signature a float would land in the wrong register.
            if (v.kind == ShellValue::Float) {
                error(name + " has no published signature: floating-point arguments need SHELL_FUNC");
                return false;
            }
            words.push_back(v.i);
        }
        // An int result of -1 can arrive as 0x00000000ffffffff; the narrowing below makes it -1
        // again. A word with bits set in its upper half, such as a typical 64-bit pointer, is kept
        // whole.
        outcome = shellCallWords(target.address, words);
        // An untyped int result leaves the upper half of the word undefined.
        if (outcome.status == ShellCallOutcome::Returned &&
            (static_cast<uint64_t>(outcome.result.i) >> 32) == 0)
            outcome.result.i = static_cast<int32_t>(outcome.result.i);
    }
    switch (outcome.status) {
    case ShellCallOutcome::Returned:
        result = outcome.result;
        return true;
    // The suspended task is left as it is and its name and id are printed, so that it can be found
    // in the task list.
    case ShellCallOutcome::Suspended:
        std::fprintf(out_, "%s: task %s (0x%x) suspended, the call did not return\n", name.c_str(),
                     outcome.taskName.c_str(), static_cast<unsigned>(outcome.taskId));
        break;
    case ShellCallOutcome::Ended: {
        int status = 0;
        std::fprintf(out_, "%s: task %s (0x%x) ended without returning", name.c_str(), outcome.taskName.c_str(),
                     static_cast<unsigned>(outcome.taskId));
        // The exit status is added only when the kernel reports one for this task.
        if (vxsimTaskExitStatus(outcome.taskId, &status))
            std::fprintf(out_, " (exit status %d)", status);
        std::fprintf(out_, "\n");
        break;
    }
    case ShellCallOutcome::SpawnFailed:
        std::fprintf(out_, "error: %s: no task could be spawned for the call\n", name.c_str());
        break;
    }
    std::fflush(out_);
    return false;
}

// Existing program data is written in place; a name that resolves to nothing becomes a new shell
// variable. Function names are refused, so a typing slip cannot overwrite code or hide a command.
bool Shell::assign(const std::string& name, const ShellValue& value)
{
    Resolved r = resolve(name);
    switch (r.kind) {
    case Resolved::TypedFunc:
    case Resolved::HostFunc:
        error(name + " is a function, not a variable");
        return false;
    case Resolved::TypedVar:
    case Resolved::HostData: {
        ShellVarType type = r.kind == Resolved::TypedVar ? r.sym->varType : hostDataType(r.size);
        if (!writable(r.address, typedSize(type))) {
            error(name + " is read-only");
            return false;
        }
        writeTyped(type, r.address, value);
        // Reads the variable back instead of printing the value given, so any narrowing shows:
        // after 300 goes into an Int8 the line says 44.
        printVariable(name, r.address, readTyped(type, r.address));
        return true;
    }
    case Resolved::ShellVariable:
    case Resolved::None:
        break;
    }
    // A new entry starts as a null pointer and must be filled at once, since resolve dereferences
    // entries without a check. An existing one is overwritten in place, which keeps addresses
    // taken earlier with & valid.
    auto& slot = vars_[name];
    if (!slot)
        slot = std::make_unique<ShellValue>();
    *slot = value;
    printVariable(name, &slot->i, *slot);
    return true;
}

// Order matters: exit and the built-ins are tested before symbol lookup, otherwise a symbol of the
// same name would be run instead.
Shell::Result Shell::execute(const std::string& line)
{
    ShellParse parse = shellParse(line);
    if (!parse.ok)
        return error("syntax: " + parse.error);
    const ShellCommand& cmd = parse.command;
    if (cmd.empty)
        return Result::Ok;
    // Never the C library's exit: that would end the board under its running tasks.
    if (cmd.assignTo.empty() && cmd.head.kind == ShellTerm::Name &&
        (cmd.head.text == "exit" || cmd.head.text == "quit"))
        return Result::Exit;
    if (builtin(cmd))
        return Result::Ok;

    ShellValue value;
    // A literal or &name at the head is only evaluated, then printed or assigned like any other
    // value.
    if (cmd.head.kind != ShellTerm::Name) {
        if (!evaluate(cmd.head, value))
            return Result::Error;
    } else {
        const std::string& name = cmd.head.text;
        Resolved r = resolve(name);
        switch (r.kind) {
        case Resolved::None:
            return error("undefined symbol: " + name);
        case Resolved::TypedFunc:
        case Resolved::HostFunc:
            if (!call(r, cmd, value))
                return Result::Error;
            break;
        default:
            if (cmd.callSyntax)
                return error(name + " is a variable, not a function");
            if (!evaluate(cmd.head, value))
                return Result::Error;
            // A variable on its own is shown with its name and address. On the right of an
            // assignment its value goes on to assign below.
            if (cmd.assignTo.empty()) {
                printVariable(name, r.address, value);
                return Result::Ok;
            }
            break;
        }
    }
    // assign prints the stored variable itself, so printValue is left for lines without an
    // assignment.
    if (!cmd.assignTo.empty())
        return assign(cmd.assignTo, value) ? Result::Ok : Result::Error;
    printValue(value);
    return Result::Ok;
}

Shell::Result Shell::executeLocked(const std::string& line)
{
    shellLock(TRUE);
    Result r = execute(line);
    shellLock(FALSE);
    return r;
}

// The installed interpreter holds a pointer to this object and must not outlive it. A shell that
// never installed one leaves the kernel's setting alone.
Shell::~Shell()
{
    if (servesKernel_)
        vxsimSetShellInterpreter(nullptr);
}

void Shell::serveKernelLines()
{
    servesKernel_ = true;
    vxsimSetShellInterpreter([this](const char* line) {
        // Echoed as a console line is, so the transcript shows where it came from.
        std::fprintf(out_, "-> %s\n", line);
        std::fflush(out_);
        // Calls execute and not executeLocked, because the task handing in the line already holds
        // the shell lock. Ok and Exit both become OK.
        return execute(line) == Result::Error ? ERROR : OK;
    });
}

Shell::Result Shell::runScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return error("cannot read script " + path);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the newline; this drops the carriage return of a file with CRLF
        // line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Parsed here only to pass over blank and comment lines without an echo. A line with a
        // syntax error is still echoed and run, so that its message appears below it.
        ShellParse parse = shellParse(line);
        if (parse.ok && parse.command.empty)
            continue;
        std::fprintf(out_, "-> %s\n", line.c_str());
        std::fflush(out_);
        // Only Exit ends the loop. Failed lines have printed their errors, and the script as a
        // whole still returns Ok.
        if (executeLocked(line) == Result::Exit)
            return Result::Exit;
    }
    return Result::Ok;
}

void Shell::serve(FILE* in)
{
    // getline allocates this buffer and enlarges it as needed; it is reused for every line and
    // freed once after the loop.
    char* buffer = nullptr;
    size_t capacity = 0;
    const bool echo = !isatty(fileno(in));
    // A call that reads console lines (fioRdString) takes them from this input: the
    // shell waits on the call meanwhile, so the next lines are the call's.
    fioSetConsoleInput(in);
    for (;;) {
        // A terminal gets its prompt before the line is typed. From a pipe the
        // prompt and the line go out together after the read, so that another
        // task's log line can never fall between them in the transcript.
        if (!echo) {
            std::fputs("-> ", out_);
            std::fflush(out_);
        }
        ssize_t n = getline(&buffer, &capacity, in);
        if (n < 0) {
            // At end of input a terminal already shows a prompt and needs only the newline; a pipe
            // gets prompt and newline together.
            std::fputs(echo ? "-> \n" : "\n", out_);
            break;
        }
        std::string line(buffer, static_cast<size_t>(n));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (echo) {
            std::fprintf(out_, "-> %s\n", line.c_str());
            std::fflush(out_);
        }
        // The lock is held for one line at a time and not while waiting for input, so firmware can
        // hand in its own lines in between.
        if (executeLocked(line) == Result::Exit)
            break;
    }
    std::free(buffer);
    std::fflush(out_);
}
