// The report host's stand-in: creates the shared memory "SvISIMapFile" (1 MiB)
// and the events "SvI_SI_Exec" and "SvI_SI_Done" (manual reset), starts the data
// source with the command line, sends the requests of its arguments in order and
// then Close, and prints what it decoded:
//   scrivane <program> "<command line>" [--fdb FILE] [--timeout MS]
//            [--fids N,N,...] [--error] [--stray TYPE] ...
// --fids sends a FID list (type 6) and decodes the reply by FID through the field
// database FILE; --error sends ERROR (7) and decodes the error frame; --stray
// sends a frame of another type, which the source takes without an answer. Each
// answer is waited for up to the time-out (default 10000 ms); on a time-out it
// prints "timeout <what>", ends the data source and exits 2.
//   started <pid>                the source runs
//   reply <fid> <status> [value] one line per entry of a reply, in its order
//   error "<text>"               an error frame
//   closeack                     the source acknowledged Close
//   exit <code>                  the source's exit code
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/last_error.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/mapping.h"
#include "kernel/process.h"
#include "kernel/wait.h"
#include "outside/rasvendt.h"

namespace {

constexpr DWORD kViewSize = 1048576;

struct Host {
    BYTE* view = nullptr;
    HANDLE exec = nullptr;
    HANDLE done = nullptr;
    HANDLE closeAck = nullptr;
    PROCESS_INFORMATION source{};
    DWORD timeoutMs = 10000;
    CFDBFile fdb;
    bool fdbLoaded = false;
};

int timedOut(Host& h, const char* what)
{
    std::printf("timeout %s\n", what);
    std::fflush(stdout);
    TerminateProcess(h.source.hProcess, 1);
    WaitForSingleObject(h.source.hProcess, INFINITE);
    return 2;
}

// The source has taken the request once it reset exec.
bool execTaken(Host& h)
{
    for (DWORD waited = 0; WaitForSingleObject(h.exec, 0) == WAIT_OBJECT_0; waited += 10) {
        if (waited >= h.timeoutMs)
            return false;
        Sleep(10);
    }
    return true;
}

uint16_t word(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void putWord(BYTE* p, uint16_t v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
}

std::string text(const BYTE* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Prints a reply or error frame; false for a frame that does not hold together.
bool decode(Host& h)
{
    const BYTE* v = h.view;
    size_t length = word(v);
    if (v[4] == 7) {
        size_t n = word(v + 5);
        if (length != n + 5 || 7 + n + 1 > kViewSize)
            return false;
        std::printf("error \"%s\"\n", text(v + 7, n).c_str());
        return true;
    }
    if (v[4] != 3 || length < 5)
        return false;
    size_t at = 5;
    while (at < length) {
        if (at + 3 > length)
            return false;
        WORD fid = word(v + at);
        int status = v[at + 2];
        at += 3;
        std::printf("reply %u %d", static_cast<unsigned>(fid), status);
        CFDBField field;
        int tag = h.fdbLoaded && h.fdb.GetField(fid, field) ? field.type : -1;
        auto textValue = [&]() -> bool {
            if (at + 2 > length)
                return false;
            size_t n = word(v + at);
            at += 2;
            if (status != 0) {
                std::printf(" (%zu)", n);
                return true;
            }
            if (at + n > length)
                return false;
            std::printf(" \"%s\"", text(v + at, n).c_str());
            at += n;
            return true;
        };
        if (tag == 14) {
            if (at + 4 > length)
                return false;
            int32_t x;
            std::memcpy(&x, v + at, 4);
            at += 4;
            std::printf(" %d", x);
        } else if (tag == 15 || tag == 22) {
            if (at + 8 > length)
                return false;
            double d;
            std::memcpy(&d, v + at, 8);
            at += 8;
            std::printf(" %.17g", d);
            if (tag == 22 && !textValue())
                return false;
        } else if (tag == 16 || tag == 17) {
            if (!textValue())
                return false;
        }
        std::printf("\n");
    }
    return true;
}

// Sends a request whose answer sets done; prints the answer.
int request(Host& h, const char* what)
{
    SetEvent(h.exec);
    if (WaitForSingleObject(h.done, h.timeoutMs) != WAIT_OBJECT_0)
        return timedOut(h, what);
    ResetEvent(h.done);
    if (!decode(h))
        std::printf("bad frame\n");
    std::fflush(stdout);
    return 0;
}

std::vector<uint16_t> fidList(const char* list)
{
    std::vector<uint16_t> fids;
    for (const char* p = list; *p;) {
        char* end = nullptr;
        unsigned long n = std::strtoul(p, &end, 10);
        if (end == p || n > 65535)
            return {};
        fids.push_back(static_cast<uint16_t>(n));
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != 0)
            return {};
    }
    return fids;
}

void writeRequest(Host& h, BYTE type)
{
    std::memset(h.view, 0, 7);
    h.view[4] = type;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: scrivane <program> \"<command line>\" [--fdb FILE] [--timeout MS] "
                             "[--fids N,N,...] [--error] [--stray TYPE] ...\n");
        return 2;
    }
    Host h;
    for (int k = 3; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--timeout") == 0)
            h.timeoutMs = static_cast<DWORD>(std::strtoul(argv[k + 1], nullptr, 10));
        else if (std::strcmp(argv[k], "--fdb") == 0)
            h.fdbLoaded = h.fdb.Load(argv[k + 1]) != 0;
    }
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kViewSize, "SvISIMapFile");
    h.view = mapping ? static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kViewSize)) : nullptr;
    h.exec = CreateEventA(nullptr, TRUE, FALSE, "SvI_SI_Exec");
    h.done = CreateEventA(nullptr, TRUE, FALSE, "SvI_SI_Done");
    h.closeAck = CreateEventA(nullptr, TRUE, FALSE, "SvI_SI_CloseAck");
    if (h.view == nullptr || !h.exec || !h.done || !h.closeAck) {
        std::fprintf(stderr, "scrivane: shared objects: error %u\n", static_cast<unsigned>(GetLastError()));
        return 1;
    }
    ResetEvent(h.exec);
    ResetEvent(h.done);
    ResetEvent(h.closeAck);
    std::string line = std::string("\"") + argv[1] + "\" " + argv[2];
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &h.source)) {
        std::fprintf(stderr, "scrivane: cannot start %s: error %u\n", argv[1], static_cast<unsigned>(GetLastError()));
        return 1;
    }
    std::printf("started %u\n", static_cast<unsigned>(h.source.dwProcessId));
    std::fflush(stdout);
    for (int k = 3; k < argc; ++k) {
        std::string a = argv[k];
        if ((a == "--timeout" || a == "--fdb") && k + 1 < argc) {
            ++k;
        } else if (a == "--fids" && k + 1 < argc) {
            std::vector<uint16_t> fids = fidList(argv[++k]);
            writeRequest(h, 6);
            putWord(h.view + 5, static_cast<uint16_t>(fids.size()));
            for (size_t i = 0; i < fids.size(); ++i)
                putWord(h.view + 7 + 2 * i, fids[i]);
            if (int r = request(h, "reply"))
                return r;
        } else if (a == "--error") {
            writeRequest(h, 7);
            if (int r = request(h, "error frame"))
                return r;
        } else if (a == "--stray" && k + 1 < argc) {
            writeRequest(h, static_cast<BYTE>(std::atoi(argv[++k])));
            SetEvent(h.exec);
            if (!execTaken(h))
                return timedOut(h, "stray request");
        } else {
            std::fprintf(stderr, "scrivane: unknown argument %s\n", argv[k]);
            TerminateProcess(h.source.hProcess, 1);
            return 2;
        }
    }
    writeRequest(h, 8);
    SetEvent(h.exec);
    if (WaitForSingleObject(h.closeAck, h.timeoutMs) != WAIT_OBJECT_0)
        return timedOut(h, "close acknowledge");
    std::printf("closeack\n");
    std::fflush(stdout);
    if (WaitForSingleObject(h.source.hProcess, h.timeoutMs) != WAIT_OBJECT_0)
        return timedOut(h, "exit");
    DWORD code = 0;
    GetExitCodeProcess(h.source.hProcess, &code);
    std::printf("exit %u\n", static_cast<unsigned>(code));
    for (HANDLE x : {h.source.hProcess, h.source.hThread, h.exec, h.done, h.closeAck})
        CloseHandle(x);
    UnmapViewOfFile(h.view);
    CloseHandle(mapping);
    return 0;
}
