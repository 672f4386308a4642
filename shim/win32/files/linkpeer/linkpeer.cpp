// The board's end of the virtual GPIB channel for tests. Opens "/dbios/GPIBIO"
// for reading, then for writing, then "/dbios/GPIBCTL" for writing, as the board
// does, and answers the PC's frames (16-byte big-endian header: type, flags,
// value, data length; then the data) from a script:
//   on <type> data <flags> <text>     answer with a data frame (type 1) on GPIBIO
//   on <type> status <type> <value>   answer with a status frame on GPIBCTL
//   hold                              take no frame: the PC's writes fill the pipe
// A text may hold "\n". Each frame taken is recorded as a line of the record file:
//   frame <type> <flags> <value> <length> <data in hex>
// and the end of the PC's input as "end".
//   linkpeer <data root> <script> <record file>
// It says "ready" once the PC may open the devices and ends at the end of the
// PC's input (or when it is killed).
#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dbioLib.h"
#include "vxfs.h"

namespace {

struct Action {
    uint32_t on = 0;
    bool status = false;
    uint32_t type = 0;    // status frames
    uint32_t value = 0;   // data frames: the flags; status frames: the value
    std::string text;
};

std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '\\' && k + 1 < s.size() && s[k + 1] == 'n') {
            out += '\n';
            ++k;
        } else {
            out += s[k];
        }
    }
    return out;
}

bool readScript(const char* path, std::vector<Action>& actions, bool& hold)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w;
        if (!(words >> w) || w[0] == '#')
            continue;
        if (w == "hold") {
            hold = true;
            continue;
        }
        Action a;
        std::string kind;
        if (w != "on" || !(words >> a.on >> kind))
            return false;
        if (kind == "data") {
            if (!(words >> a.value))
                return false;
            std::getline(words >> std::ws, a.text);
            a.text = unescape(a.text);
        } else if (kind == "status") {
            a.status = true;
            if (!(words >> a.type >> a.value))
                return false;
        } else {
            return false;
        }
        actions.push_back(a);
    }
    return true;
}

// Whether the thread sleeps in an open (x86-64 openat, 257): the only open of the
// opening thread is the one of the device, where it waits for the PC.
bool inOpen(pid_t tid)
{
    if (tid == 0)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    std::ifstream stat(path);
    std::string text;
    std::getline(stat, text);
    size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] != 'S')
        return false;
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    std::ifstream sys(path);
    long nr = -1;
    return (sys >> nr) && nr == 257;
}

bool readAll(int fd, void* buffer, size_t n)
{
    return dbioRead(fd, buffer, n) == static_cast<long>(n);
}

bool writeAll(int fd, const void* buffer, size_t n)
{
    const char* p = static_cast<const char*>(buffer);
    while (n > 0) {
        long w = dbioWrite(fd, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool sendFrame(int fd, uint32_t type, uint32_t flags, uint32_t value, const std::string& data)
{
    uint32_t header[4] = {htonl(type), htonl(flags), htonl(value), htonl(static_cast<uint32_t>(data.size()))};
    std::string frame(reinterpret_cast<const char*>(header), sizeof header);
    frame += data;
    return writeAll(fd, frame.data(), frame.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: linkpeer <data root> <script> <record file>\n");
        return 2;
    }
    std::vector<Action> actions;
    bool hold = false;
    if (!readScript(argv[2], actions, hold)) {
        std::fprintf(stderr, "linkpeer: bad script %s\n", argv[2]);
        return 2;
    }
    FILE* record = std::fopen(argv[3], "w");
    if (record == nullptr)
        return 1;
    setvbuf(record, nullptr, _IOLBF, 0);
    vxfsSetDataRoot(argv[1]);
    // The board's first open waits for the PC's, and "ready" may only be said once
    // it does: a PC that opened, wrote and closed before would leave the open
    // waiting for a next writer.
    std::atomic<pid_t> opener{0};
    std::atomic<bool> returned{false};
    int commands = -1;
    std::thread first([&] {
        opener = static_cast<pid_t>(syscall(SYS_gettid));
        commands = dbioOpenStream("/dbios/GPIBIO", false);
        returned = true;
    });
    while (!returned.load() && !inOpen(opener.load()))
        std::this_thread::yield();
    std::printf("ready\n");
    std::fflush(stdout);
    first.join();
    int responses = commands >= 0 ? dbioOpenStream("/dbios/GPIBIO", true) : -1;
    int status = responses >= 0 ? dbioOpenStream("/dbios/GPIBCTL", true) : -1;
    if (status < 0) {
        std::perror("linkpeer: dbioOpenStream");
        return 1;
    }
    if (hold) {
        for (;;)
            pause();
    }
    for (;;) {
        uint32_t header[4];
        if (!readAll(commands, header, sizeof header))
            break;
        uint32_t type = ntohl(header[0]), flags = ntohl(header[1]), value = ntohl(header[2]);
        uint32_t length = ntohl(header[3]);
        std::string data(length, '\0');
        if (length > 0 && !readAll(commands, data.data(), length))
            break;
        std::fprintf(record, "frame %u %u %u %u ", type, flags, value, length);
        for (unsigned char c : data)
            std::fprintf(record, "%02x", c);
        std::fprintf(record, "\n");
        for (const Action& a : actions) {
            if (a.on != type)
                continue;
            bool ok = a.status ? sendFrame(status, a.type, 0, a.value, "")
                               : sendFrame(responses, 1, a.value, 0, a.text);
            if (!ok)
                std::fprintf(record, "write failed\n");
        }
    }
    std::fprintf(record, "end\n");
    std::fclose(record);
    return 0;
}
