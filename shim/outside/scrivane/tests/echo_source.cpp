// A data source for the host's tests, with its own WinMain: holds
// "SV_ISCOPE_MUTEX", then prints its command line as "command line [<text>]"
// (a second instance
// prints "already running" and ends with 0) and serves the shared memory: a FID
// list is answered by the field database of ECHO_SOURCE_FDB with made-up values
// (integer fid * 10, double fid + 0.5, text "t<fid>", double with text
// fid + 0.25 and "d<fid>", unknown FIDs status 255), ERROR with "warning ",
// Close with the close acknowledge and exit code 0. With the application name
// "silent" it takes the requests and never answers. It reads the type before it
// resets exec, so that the host knows a stray type taken once exec is reset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/mapping.h"
#include "kernel/mutex.h"
#include "kernel/wait.h"
#include "mfc/winit.h"
#include "outside/rasvendt.h"

namespace {

void putWord(BYTE* p, size_t v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

void done()
{
    HANDLE d = CreateEventA(nullptr, TRUE, FALSE, "SvI_SI_Done");
    SetEvent(d);
    CloseHandle(d);
}

void errorFrame(BYTE* view, const char* text)
{
    size_t n = std::strlen(text);
    putWord(view, n + 5);
    putWord(view + 2, 0);
    view[4] = 7;
    putWord(view + 5, n);
    std::memcpy(view + 7, text, n + 1);
    done();
}

void reply(BYTE* view, const CFDBFile& fdb)
{
    std::map<WORD, bool> fids;
    size_t n = view[5] | (view[6] << 8);
    for (size_t k = 0; k < n; ++k)
        fids[static_cast<WORD>(view[7 + 2 * k] | (view[8 + 2 * k] << 8))] = true;
    size_t at = 5;
    auto text = [&](const std::string& t) {
        putWord(view + at, t.size());
        std::memcpy(view + at + 2, t.data(), t.size());
        at += 2 + t.size();
    };
    for (const auto& [fid, unused] : fids) {
        (void)unused;
        CFDBField f;
        bool known = fdb.GetField(fid, f) != 0;
        putWord(view + at, fid);
        view[at + 2] = known ? 0 : 255;
        at += 3;
        if (!known)
            continue;
        if (f.type == 14) {
            int32_t v = fid * 10;
            std::memcpy(view + at, &v, 4);
            at += 4;
        } else if (f.type == 15 || f.type == 22) {
            double d = fid + (f.type == 15 ? 0.5 : 0.25);
            std::memcpy(view + at, &d, 8);
            at += 8;
            if (f.type == 22)
                text("d" + std::to_string(fid));
        } else if (f.type == 16 || f.type == 17) {
            text("t" + std::to_string(fid));
        }
    }
    putWord(view, at);
    putWord(view + 2, 0);
    view[4] = 3;
    done();
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    if (!AfxWinInit(instance, nullptr, commandLine, show))
        return 1;
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "SV_ISCOPE_MUTEX");
    if (mutex == nullptr)
        return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        std::printf("already running\n");
        CloseHandle(mutex);
        return 0;
    }
    // Said once the mutex is held: a second instance then finds it.
    std::printf("command line [%s]\n", commandLine);
    std::fflush(stdout);
    const char* a = std::strstr(commandLine, "/a");
    bool silent = a != nullptr && std::strstr(a, "silent") != nullptr;
    CFDBFile fdb;
    const char* fdbPath = std::getenv("ECHO_SOURCE_FDB");
    if (fdbPath != nullptr)
        fdb.Load(fdbPath);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "SvISIMapFile");
    BYTE* view = mapping ? static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 1048576)) : nullptr;
    HANDLE exec = CreateEventA(nullptr, TRUE, FALSE, "SvI_SI_Exec");
    if (view == nullptr || exec == nullptr)
        return 1;
    for (;;) {
        if (WaitForSingleObject(exec, INFINITE) != WAIT_OBJECT_0)
            return 1;
        BYTE type = view[4];
        ResetEvent(exec);
        if (silent)
            continue;
        if (type == 6) {
            reply(view, fdb);
        } else if (type == 7) {
            errorFrame(view, "warning ");
        } else if (type == 8) {
            HANDLE ack = CreateEventA(nullptr, TRUE, TRUE, "SvI_SI_CloseAck");
            SetEvent(ack);
            CloseHandle(ack);
            UnmapViewOfFile(view);
            CloseHandle(mapping);
            CloseHandle(exec);
            ReleaseMutex(mutex);
            CloseHandle(mutex);
            return 0;
        }
    }
}
