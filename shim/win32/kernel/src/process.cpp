// Processes on posix_spawn and pidfds: the pidfd is the process object's wait
// descriptor (readable once the process has ended), and the wait that sees it
// reaps a child of ours and keeps its exit code.
#include "kernel/process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "base/text.h"
#include "kernel/object.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "process_internal.h"

extern char** environ;

namespace win32 {

namespace {

// Carries the command line to the child, which takes it out of its environment.
constexpr const char* kCommandLineVar = "MVL_WIN32_COMMAND_LINE";
// And the start-up record's show state (STARTF_USESHOWWINDOW), for GetStartupInfo.
constexpr const char* kShowWindowVar = "MVL_WIN32_SHOW_WINDOW";
// -1 means that the parent passed no show state; takeCommandLine sets it and GetStartupInfoA reads
// it.
int startupShow = -1;

struct CommandLine {
    std::string narrowText;
    std::u16string wideText;
};

// A static inside the function is built on first use, so it is ready when takeCommandLine runs
// before main.
CommandLine& commandLine()
{
    static CommandLine c;
    return c;
}

// Quotes one argument so that splitCommandLine gives it back.
std::string quoteArgument(const std::string& a)
{
    // An empty argument must be quoted as well, or it would vanish from the line.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos)
        return a;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes count double only before a quote: x\"y gives "x\\\"y", the one backslash
        // doubled and one more for the quote itself. Before any other character they stay as they
        // are.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    // The closing quote follows, so backslashes at the end are doubled; otherwise the last one
    // would turn it into a literal quote.
    out.append(slashes * 2, '\\');
    return out + "\"";
}

// Runs before main, so the command line and show state are ready for the program's first call.
// Both variables are removed once read, so that programs started later by other means do not
// inherit them.
__attribute__((constructor)) void takeCommandLine()
{
    CommandLine& c = commandLine();
    if (const char* v = std::getenv(kCommandLineVar)) {
        c.narrowText = v;
        ::unsetenv(kCommandLineVar);
    } else {
        // Started by the host: the arguments quoted back into one line.
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string arg;
        bool first = true;
        // Each argument in this file ends with a zero byte, which serves as the separator here:
        // the arguments prog and a b become the line prog "a b".
        while (std::getline(in, arg, '\0')) {
            c.narrowText += (first ? "" : " ") + quoteArgument(utf8ToCp1252(arg));
            first = false;
        }
    }
    c.wideText = widen(c.narrowText);
    if (const char* v = std::getenv(kShowWindowVar)) {
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        // Taken only if the whole text is a number that fits the WORD field wShowWindow; "5x" or
        // 70000 leaves -1 in place.
        if (end != v && *end == 0 && n >= 0 && n <= 0xFFFF)
            startupShow = static_cast<int>(n);
        ::unsetenv(kShowWindowVar);
    }
}

int pidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// One per process this process knows of, shared by all its handles.
struct ProcessState {
    pid_t pid = 0;
    int pidfd = -1;
    // Only a child can be waited for, so only a child's real exit status can be learned.
    bool child = false;
    std::mutex m;
    bool reaped = false;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    // These two are atomic because TerminateProcess sets them without taking m.
    std::atomic<bool> terminated{false};
    std::atomic<DWORD> terminateCode{0};

    ~ProcessState()
    {
        // A child that has already ended is collected here, or it would remain a zombie. No lock
        // is needed, as no other reference is left, and a child still running is not waited for.
        if (child && !reaped)
            reap(false);
        if (pidfd >= 0)
            ::close(pidfd);
    }

    bool hasEnded()
    {
        // A pidfd becomes readable when its process ends, even before it is reaped. The timeout of
        // 0 makes this a question, not a wait.
        pollfd p{pidfd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    // Collects the status of an ended child; true when the process has ended.
    bool reap(bool lock = true)
    {
        std::unique_lock lk(m, std::defer_lock);
        if (lock)
            lk.lock();
        // The status of a child can be collected only once, so the first call that sees the end
        // keeps the result and later ones return at once.
        if (ended)
            return true;
        if (!hasEnded())
            return false;
        ended = true;
        if (!child) {
            // The system gives the exit status to the parent alone. For other processes the code
            // is the one this process passed to TerminateProcess, or else 0.
            exitCode = terminated ? terminateCode.load() : 0;
            return true;
        }
        siginfo_t info{};
        if (::waitid(P_PID, pid, &info, WEXITED) == 0) {
            reaped = true;
            // After TerminateProcess with code 7 the child dies by SIGKILL and reports 7. If it
            // managed to exit by itself first, its own code counts. A death by another signal
            // gives 128 plus its number, so SIGSEGV, 11, gives 139.
            if (terminated && info.si_code != CLD_EXITED)
                exitCode = terminateCode;
            else if (info.si_code == CLD_EXITED)
                exitCode = static_cast<DWORD>(info.si_status);
            else
                exitCode = 128 + static_cast<DWORD>(info.si_status);
        }
        return true;
    }
};

// Finds the state of a process by its pid. The pointers are weak, so the table does not keep a
// state alive after its last handle.
struct Known {
    std::mutex m;
    std::map<pid_t, std::weak_ptr<ProcessState>> byPid;
};

Known& known()
{
    static auto* k = new Known;
    return *k;
}

class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
    int waitFd() const override { return state->pidfd; }
    // Nothing is used up by the wait: once the process has ended, this succeeds for every waiter
    // and every later wait.
    Acquire acquire() override { return state->reap() ? Acquire::Taken : Acquire::NotReady; }
    const char* kind() const override { return "process"; }
    std::shared_ptr<ProcessState> state;
};

// The lock is held from the search to the insertion, so two threads asking for one pid get the
// same state. The child flag counts only for a new state: OpenProcess on a child whose handle is
// still open gets the state that can read its exit code.
std::shared_ptr<ProcessState> stateFor(pid_t pid, bool child)
{
    Known& k = known();
    std::lock_guard lk(k.m);
    if (auto s = k.byPid[pid].lock())
        return s;
    auto s = std::make_shared<ProcessState>();
    s->pid = pid;
    s->child = child;
    s->pidfd = pidfdOpen(pid);
    if (s->pidfd < 0)
        return nullptr;
    k.byPid[pid] = s;
    return s;
}

// The host program for a Windows program name.
std::string findProgram(const std::string& name)
{
    std::string base = dropSuffix(baseName(name), ".exe");
    if (base.empty())
        return {};
    for (const auto& dir : programPath()) {
        std::string p = findInFolder(dir, cp1252ToUtf8(base));
        if (!p.empty() && ::access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

}  // namespace

// Example: prog "a b" c\"d gives the three arguments prog, a b and c"d. A line that is not empty
// yields at least the program name, which CreateProcessA relies on when it reads args[0].
std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0;
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    if (line.empty())
        return args;
    // The program name: quotes group, backslashes are plain. A line that starts
    // with a blank has an empty program name (the program came apart from it).
    std::string prog;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && blank(i))
            break;
        else
            prog += line[i];
    }
    args.push_back(prog);
    for (;;) {
        while (i < line.size() && blank(i))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        quoted = false;
        while (i < line.size() && (quoted || !blank(i))) {
            size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Before a quote, two backslashes make one. An odd one left over makes the quote
                // literal: three give \" in the argument, while two give one backslash and a quote
                // that opens or closes a group.
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // Two quotes in a row inside a group stand for one literal quote, and the
                    // group stays open.
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                // Tested again because the backslashes just read may be followed by a blank, which
                // ends an unquoted argument, or by the end of the line.
                if (i < line.size() && (quoted || !blank(i)))
                    arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace win32

using namespace win32;

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    registerProcess();
    std::string line = lpCommandLine ? lpCommandLine : "";
    // Without a command line, the application name becomes the whole line, quoted so that a blank
    // in it does not split it.
    if (line.empty() && lpApplicationName != nullptr)
        line = quoteArgument(lpApplicationName);
    std::vector<std::string> args = splitCommandLine(line);
    // A current directory for the child is not supported, so asking for one is refused, not
    // ignored.
    if (args.empty() || lpProcessInformation == nullptr
        || (lpCurrentDirectory != nullptr && *lpCurrentDirectory != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string program = findProgram(lpApplicationName ? lpApplicationName : args[0]);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    // argv and environment in the host's text (UTF-8); the command line as it came.
    std::vector<std::string> hostArgs;
    // The child's argv[0] is the host path that was found; the name as the caller wrote it travels
    // in the command line variable.
    hostArgs.push_back(program);
    for (size_t i = 1; i < args.size(); ++i)
        hostArgs.push_back(cp1252ToUtf8(args[i]));
    std::vector<std::string> env;
    if (lpEnvironment != nullptr) {
        // The block is a row of zero-ended strings closed by an empty one: A=1, zero, B=2, zero,
        // zero gives two entries.
        for (auto* p = static_cast<const char*>(lpEnvironment); *p; p += std::strlen(p) + 1)
            env.push_back(p);
    } else {
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
    }
    std::string var = std::string(kCommandLineVar) + "=";
    // An entry that is already there would come first, and the child's getenv would return it
    // instead of the new one.
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, var.size(), var) == 0; });
    env.push_back(var + line);
    std::string showVar = std::string(kShowWindowVar) + "=";
    // Removed even if no show state is passed on, so that the child does not take over one meant
    // for another process.
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, showVar.size(), showVar) == 0; });
    if (lpStartupInfo != nullptr && (lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW))
        env.push_back(showVar + std::to_string(lpStartupInfo->wShowWindow));
    std::vector<char*> argv, envp;
    // argv and envp point into the strings of hostArgs and env, so neither list may change from
    // here until the spawn.
    for (auto& a : hostArgs)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so rc is compared and not errno.
    int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND
                     : rc == EACCES ? ERROR_ACCESS_DENIED
                                    : ERROR_BAD_EXE_FORMAT);
        return FALSE;
    }
    // A child's pid is not given to another process before the child is reaped, so the pidfd names
    // the right process even if it has already ended.
    auto state = stateFor(pid, true);
    if (!state) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    lpProcessInformation->hProcess = handleInsert(std::make_shared<ProcessObject>(state));
    // The thread handle is a second object on the same state: waiting for it waits for the whole
    // process. Both handles need to be closed.
    lpProcessInformation->hThread = handleInsert(std::make_shared<ProcessObject>(state));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId)
{
    if (dwProcessId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto state = stateFor(static_cast<pid_t>(dwProcessId), false);
    if (!state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return handleInsert(std::make_shared<ProcessObject>(state));
}

static std::shared_ptr<ProcessState> processOf(HANDLE h)
{
    // The pseudo handle is not in the handle table, so the state is found by our own pid.
    if (h == GetCurrentProcess())
        return stateFor(::getpid(), false);
    auto p = handleObjectAs<ProcessObject>(h);
    return p ? p->state : nullptr;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    // Ends by std::exit, which does not return, so the code below deals only with real handles.
    if (hProcess == GetCurrentProcess())
        ExitProcess(uExitCode);
    auto s = processOf(hProcess);
    if (!s)
        return FALSE;
    if (s->hasEnded()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The code is stored before the flag, and both before the signal: a waiter may see the end at
    // once, and reap must then find the code in place.
    s->terminateCode = uExitCode;
    s->terminated = true;
    // Sent through the pidfd, so it cannot hit a newer process that was given the same pid.
    if (::syscall(SYS_pidfd_send_signal, s->pidfd, SIGKILL, nullptr, 0) < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto s = processOf(hProcess);
    if (!s)
        return FALSE;
    if (lpExitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Collects the status itself if need be, so the exit code is available without an earlier wait
    // on the handle.
    if (!s->reap()) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::lock_guard lk(s->m);
    *lpExitCode = s->exitCode;
    return TRUE;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

void ExitProcess(UINT uExitCode)
{
    std::exit(static_cast<int>(uExitCode));
}

void GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo)
{
    if (lpStartupInfo == nullptr)
        return;
    *lpStartupInfo = STARTUPINFOA{};
    lpStartupInfo->cb = sizeof(STARTUPINFOA);
    // dwFlags is set only when the parent passed a show state, which tells the caller whether
    // wShowWindow means anything.
    if (startupShow >= 0) {
        lpStartupInfo->dwFlags = STARTF_USESHOWWINDOW;
        lpStartupInfo->wShowWindow = static_cast<WORD>(startupShow);
    }
}

LPSTR GetCommandLineA()
{
    // Points into the shared string, so each call returns the same buffer, and a change made by
    // the caller is seen by later ones but not by GetCommandLineW.
    return commandLine().narrowText.data();
}

LPWSTR GetCommandLineW()
{
    return commandLine().wideText.data();
}
