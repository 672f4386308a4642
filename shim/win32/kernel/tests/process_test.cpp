/*
 * Starts real child programs and checks what they receive, how they show up in a snapshot and how
 * they end. A child reports its command line through a file in the fixture's runtime folder, then
 * waits on a named event, so a test can inspect it while it runs and release it afterwards. Its
 * exit code encodes the number of its arguments, which checks the splitting a second time. Handles
 * of started programs go into the fixture's list, and TearDown ends whatever a failed check left
 * running.
 */
#include "kernel/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/last_error.h"
#include "kernel/thread.h"
#include "kernel/toolhelp.h"
#include "runtime_fixture.h"

using Win32Process = Win32Runtime;

// Backslashes are special only before a quote: a\\b keeps both, while in a\\\"b the first two give
// one backslash and the third makes the quote literal. Inside quotes a doubled quote gives one
// quote. Single quotes and shell characters are plain text.
TEST(Win32CommandLine, SplitsByTheWindowsRules)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* line;
        // The first element is the program's place. A blank line yields one empty string there, an
        // empty line yields no elements at all.
        V args;
    } cases[] = {
        {R"(viewer "C:\My Dir\a;b.txt" -n394100 $(x) &y)", {"viewer", R"(C:\My Dir\a;b.txt)", "-n394100", "$(x)", "&y"}},
        {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
        {R"(C:\dir\x.exe  a	b )", {R"(C:\dir\x.exe)", "a", "b"}},
        {R"(x a\\b \"q\" "c\\" d)", {"x", R"(a\\b)", R"("q")", R"(c\)", "d"}},
        {R"(x a\\\"b "he said ""hi""" "")", {"x", R"(a\"b)", R"(he said "hi")", ""}},
        {R"(x 'single quotes' ;|<>)", {"x", "'single", "quotes'", ";|<>"}},
        // With the program given apart, the line may start with its arguments.
        {" -wOverview -n394100 C:\\Help\\", {"", "-wOverview", "-n394100", "C:\\Help\\"}},
        {"   ", V{std::string()}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::splitCommandLine(c.line), c.args) << c.line;
}

namespace {

struct ViewerReport {
    std::string commandLine;
    std::vector<std::string> args;
};

// Waits until the viewer of pid has written its report (it writes it first thing).
ViewerReport readReport(const std::filesystem::path& dir, DWORD pid, HANDLE process)
{
    auto path = dir / ("viewer-" + std::to_string(pid) + ".args");
    // Polls every 10 ms, but stops when the process ends, so a viewer that dies early gives an
    // empty report instead of a hang.
    while (!std::filesystem::exists(path)) {
        if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0)
            break;
    }
    std::ifstream in(path, std::ios::binary);
    ViewerReport r;
    std::getline(in, r.commandLine);
    std::string arg;
    // Each argument is ended by a NUL, so an empty argument is kept and no extra one appears at
    // the end.
    while (std::getline(in, arg, '\0'))
        r.args.push_back(arg);
    return r;
}

int countInSnapshot(const char* exe)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    int n = 0;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        n += std::string(pe.szExeFile) == exe;
    // A walk that ended for another reason would give too low a count. The error is read before
    // CloseHandle, which may change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(snap);
    return n;
}

}  // namespace

TEST_F(Win32Process, ChildGetsTheCommandLineUnevaluatedAndReturnsItsCode)
{
    // Manual reset, so the single SetEvent below releases both viewers.
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "ViewerQuit");
    const std::string line = R"(viewer "C:\My Dir\a;b.txt" -n394100 $(x) &y)";
    PROCESS_INFORMATION a = start(line);
    PROCESS_INFORMATION b = start(line);
    ASSERT_NE(a.hProcess, nullptr);
    ASSERT_NE(b.hProcess, nullptr);

    for (const auto* pi : {&a, &b}) {
        ViewerReport r = readReport(dir_, pi->dwProcessId, pi->hProcess);
        EXPECT_EQ(r.commandLine, line);
        EXPECT_EQ(r.args, (std::vector<std::string>{R"(C:\My Dir\a;b.txt)", "-n394100", "$(x)", "&y"}));
    }
    EXPECT_EQ(countInSnapshot("viewer.exe"), 2);
    // This test program is in the list under its own name as well.
    EXPECT_EQ(countInSnapshot("win32kernel_process_test.exe"), 1);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(a.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

    SetEvent(quit);
    // Four arguments after the program name: 40 + 4.
    EXPECT_EQ(finish(a), 44u);
    EXPECT_EQ(finish(b), 44u);
    EXPECT_EQ(countInSnapshot("viewer.exe"), 0);
    CloseHandle(quit);
}

TEST_F(Win32Process, ProgramsAreFoundByNameInAnyCaseOnly)
{
    // Created signalled, so these viewers pass their wait at once and need no SetEvent.
    HANDLE quit = CreateEventA(nullptr, TRUE, TRUE, "ViewerQuit");
    PROCESS_INFORMATION pi = start(R"("C:\Program Files\Tools\VIEWER.EXE" one)");
    EXPECT_EQ(finish(pi), 41u);

    // The program named apart; the line holds only its arguments.
    STARTUPINFOA zeroed{};
    PROCESS_INFORMATION apart{};
    std::string args = " -wOverview -n394100 file";
    ASSERT_TRUE(CreateProcessA("Viewer.EXE", args.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &zeroed, &apart));
    // This start bypasses start(), so the handle is listed by hand for TearDown to end and close.
    started_.push_back(apart.hProcess);
    CloseHandle(apart.hThread);
    ViewerReport r = readReport(dir_, apart.dwProcessId, apart.hProcess);
    EXPECT_EQ(r.commandLine, args);
    EXPECT_EQ(r.args, (std::vector<std::string>{"-wOverview", "-n394100", "file"}));
    EXPECT_EQ(finish(apart), 43u);

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION none{};
    for (const char* bad : {"nosuchprogram.exe", "", "sh -c true"}) {
        std::string line = bad;
        // Cleared so that a nonzero code afterwards must come from the failed call.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &si, &none))
            << bad;
        EXPECT_NE(GetLastError(), 0u) << bad;
    }
    CloseHandle(quit);
}

TEST_F(Win32Process, TerminatedProcessSignalsEveryHandleWithTheCode)
{
    PROCESS_INFORMATION pi = startPeer("sleep");
    HANDLE other = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(WaitForSingleObject(other, 20), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(other, 77));
    EXPECT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
    // Ended through one handle, the process reports its code through the handle from its creation
    // too.
    EXPECT_EQ(finish(pi), 77u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(other, &code));
    EXPECT_EQ(code, 77u);
    EXPECT_FALSE(TerminateProcess(other, 1));  // already ended
    CloseHandle(other);
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
}

TEST(Win32ProcessSelf, CommandLineOfAHostStartedProgramIsQuoted)
{
    // This program was started by the host: its arguments quoted back into a line.
    std::string line = GetCommandLineA();
    auto args = win32::splitCommandLine(line);
    ASSERT_FALSE(args.empty());
    EXPECT_NE(args[0].find("win32kernel_process_test"), std::string::npos);
    EXPECT_EQ(std::u16string(GetCommandLineW()).size(), line.size());
}
