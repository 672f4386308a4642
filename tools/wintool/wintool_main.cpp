// wintool: a PC program's windows and named events, seen from another program of
// the same runtime folder, and a registry default, for ./run.sh and the system tests.
//   wintool close CLASS [SECONDS]   posts WM_CLOSE to the top-level window of CLASS and
//                                   waits until it is gone ("closed"; "none" when there
//                                   was none; status 1 when it outlived the wait)
//   wintool minimize CLASS          minimises it ("minimized")
//   wintool restore CLASS           restores it, as the user does from the task bar ("restored")
//   wintool state CLASS             "none", or "iconic 0|1 visible 0|1 foreground 0|1 rect L T R B"
//   wintool event NAME              "open" when the named event exists, else "none"
//   wintool waitevent NAME SECONDS  waits until the named event exists ("open"; "none"
//                                   and status 1 after the wait)
//   wintool post CLASS MESSAGE WPARAM LPARAM  posts the registered message MESSAGE (a name)
//                                   with the two numbers to the window of CLASS ("posted")
//   wintool command CLASS ID        posts WM_COMMAND ID (no control) to the window of
//                                   CLASS, as a menu entry or an accelerator sends it ("posted")
//   wintool posthandle HWND MESSAGE WPARAM LPARAM  the same to the window of that handle
//                                   (a number)
//   wintool procs                   the runtime's process list, one "PID NAME.exe" a line
//   wintool regdefault KEY NAME TEXT  sets HKLM KEY's NAME to the text TEXT unless it has a
//                                   value already ("set" or "kept"; status 1 on failure)
//   wintool regdword KEY NAME NUMBER  sets HKLM KEY's NAME to the DWORD NUMBER ("set";
//                                   status 1 on failure)
//   wintool settime Y M D H MIN S   sets the system time (UTC) as another program would
//                                   ("set"; status 1 when refused)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "kernel/event.h"
#include "registry/registry.h"
#include "kernel/handle.h"
#include "kernel/time.h"
#include "kernel/toolhelp.h"
#include "user/geometry.h"
#include "user/message.h"
#include "user/window.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "procs") == 0) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 e{};
        e.dwSize = sizeof e;
        for (BOOL more = Process32First(snapshot, &e); more; more = Process32Next(snapshot, &e))
            std::printf("%lu %s\n", static_cast<unsigned long>(e.th32ProcessID), e.szExeFile);
        CloseHandle(snapshot);
        return 0;
    }
    if (argc == 8 && std::strcmp(argv[1], "settime") == 0) {
        SYSTEMTIME st{};
        WORD* fields[] = {&st.wYear, &st.wMonth, &st.wDay, &st.wHour, &st.wMinute, &st.wSecond};
        for (int i = 0; i < 6; ++i) *fields[i] = static_cast<WORD>(std::strtoul(argv[2 + i], nullptr, 10));
        const bool set = SetSystemTime(&st) != FALSE;
        std::printf("%s\n", set ? "set" : "refused");
        return set ? 0 : 1;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: wintool close|minimize|state CLASS | event NAME\n");
        return 2;
    }
    const std::string cmd = argv[1];
    if (cmd == "event") {
        HANDLE h = OpenEventA(EVENT_ALL_ACCESS, FALSE, argv[2]);
        std::printf("%s\n", h ? "open" : "none");
        if (h)
            CloseHandle(h);
        return 0;
    }
    if (cmd == "regdefault" && argc == 5) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS) {
            std::printf("cannot open\n");
            return 1;
        }
        DWORD type = 0, size = 0;
        const bool present = RegQueryValueExA(key, argv[3], nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
        LONG r = ERROR_SUCCESS;
        if (!present)
            r = RegSetValueExA(key, argv[3], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                               static_cast<DWORD>(std::strlen(argv[4]) + 1));
        RegCloseKey(key);
        std::printf("%s\n", present ? "kept" : r == ERROR_SUCCESS ? "set" : "cannot write");
        return r == ERROR_SUCCESS ? 0 : 1;
    }
    if (cmd == "regdword" && argc == 5) {
        HKEY key = nullptr;
        const DWORD value = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 0));
        const bool set =
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
                ERROR_SUCCESS &&
            RegSetValueExA(key, argv[3], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        std::printf("%s\n", set ? "set" : "cannot write");
        return set ? 0 : 1;
    }
    if (cmd == "waitevent") {
        const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (HANDLE h = OpenEventA(EVENT_ALL_ACCESS, FALSE, argv[2])) {
                CloseHandle(h);
                std::printf("open\n");
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::printf("none\n");
        return 1;
    }
    if (cmd == "posthandle" && argc == 6) {
        HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 0)));
        const UINT message = RegisterWindowMessageA(argv[3]);
        const long long wParam = std::strtoll(argv[4], nullptr, 0), lParam = std::strtoll(argv[5], nullptr, 0);
        if (!message || !PostMessageA(target, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
            std::printf("not posted\n");
            return 1;
        }
        std::printf("posted\n");
        return 0;
    }
    HWND w = FindWindowA(argv[2], nullptr);
    if (!w) {
        std::printf("none\n");
        return 0;
    }
    if (cmd == "post" && argc == 6) {
        const UINT message = RegisterWindowMessageA(argv[3]);
        const long long wParam = std::strtoll(argv[4], nullptr, 0), lParam = std::strtoll(argv[5], nullptr, 0);
        if (!message || !PostMessageA(w, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
            std::printf("not posted\n");
            return 1;
        }
        std::printf("posted\n");
        return 0;
    }
    if (cmd == "command" && argc == 4) {
        const WPARAM id = static_cast<WPARAM>(std::strtoul(argv[3], nullptr, 0));
        if (!PostMessageA(w, WM_COMMAND, id, 0)) {
            std::printf("not posted\n");
            return 1;
        }
        std::printf("posted\n");
        return 0;
    }
    if (cmd == "close") {
        const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
        PostMessageA(w, WM_CLOSE, 0, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (IsWindow(w)) {
            if (std::chrono::steady_clock::now() > end) {
                std::printf("still open\n");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::printf("closed\n");
        return 0;
    }
    if (cmd == "minimize") {
        ShowWindow(w, SW_MINIMIZE);
        std::printf("minimized\n");
        return 0;
    }
    if (cmd == "restore") {
        ShowWindow(w, SW_RESTORE);
        std::printf("restored\n");
        return 0;
    }
    if (cmd == "state") {
        RECT r{};
        GetWindowRect(w, &r);
        std::printf("iconic %d visible %d foreground %d rect %d %d %d %d\n", IsIconic(w) ? 1 : 0,
                    IsWindowVisible(w) ? 1 : 0, GetForegroundWindow() == w ? 1 : 0, static_cast<int>(r.left),
                    static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
        return 0;
    }
    std::fprintf(stderr, "wintool: unknown command %s\n", cmd.c_str());
    return 2;
}
