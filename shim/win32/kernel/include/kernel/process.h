// Processes. CreateProcess splits the command line by the Windows rules and starts
// the program with that argv itself, never through a shell; "X.exe" (any folder,
// any letter case of ".exe") is the host program X on MVL_PROGRAM_PATH. The child's
// GetCommandLine is the parent's text byte for byte. A process handle is signalled
// when the process ends.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_ALL_ACCESS 0x001F0FFF
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define NORMAL_PRIORITY_CLASS 0x00000020
#define STARTF_USESHOWWINDOW 0x00000001

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;
using STARTUPINFO = STARTUPINFOA;
using LPSTARTUPINFO = LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// lpCurrentDirectory must be null (the child starts in the caller's folder);
// lpEnvironment, when given, is a block of "name=value" strings ending in an empty
// one. hThread of the answer is a handle of the process too (its only thread that
// the caller can see).
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
#define CreateProcess CreateProcessA

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Kills the process (SIGKILL); its exit code is then uExitCode.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// STILL_ACTIVE while it runs. A process ended by a signal N other than through
// TerminateProcess has the code 128 + N; exit codes pass the host's 8 bits. A
// process that is no child of the caller (OpenProcess) reports 0 once ended, or the
// code of the caller's own TerminateProcess.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD GetCurrentProcessId();
[[noreturn]] void ExitProcess(UINT uExitCode);

// The show state the parent's start-up record gave (STARTF_USESHOWWINDOW), or none.
void GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo);
#define GetStartupInfo GetStartupInfoA

LPSTR GetCommandLineA();
LPWSTR GetCommandLineW();
#define GetCommandLine GetCommandLineA

namespace win32 {

// The Windows rules for one command line: argv[0] ends at the first blank outside
// quotes, without escapes (empty when the line starts with a blank); later arguments treat 2n backslashes before a quote as n
// and the quote as a delimiter, 2n+1 as n and a literal quote, and "" inside quotes
// as a literal quote.
std::vector<std::string> splitCommandLine(const std::string& line);

}  // namespace win32
