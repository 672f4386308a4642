// The front-panel stand-in: publishes the front-panel device interface in the
// runtime folder, sends each line of its input FIFO to the PC as one packet
// ("A0F01", "K3E") and logs, one line each, what the PC sends: the LED command as
// the lit LED numbers ("leds 0 61", "leds none"), the init command ("Offde"), the
// lock toggle ("Q"), any other byte ("byte 4F") and each control value
// ("control 1"). It runs until SIGTERM, SIGINT or the end of its input's writers
// cannot end it (the FIFO is held open for writing too).
//   frontpanel [--instance NAME] INPUT_FIFO LOG_FILE
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/settings.h"
#include "device_folder.h"

namespace {

const char* const kInterface = "{A1AFAD26-62A0-11D2-95FE-006008B0E30A}";
std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop = true; }

FILE* g_log = nullptr;

void logLine(const std::string& line)
{
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

// Bytes from the PC, a command at a time.
class Decoder {
public:
    void take(unsigned char c)
    {
        if (pending_.empty()) {
            if (c == 'L') {
                need_ = 9;
            } else if (c == 'O') {
                need_ = 9;   // "Offde", its zero and three more bytes
            } else if (c == 'Q') {
                logLine("Q");
                return;
            } else {
                char t[16];
                std::snprintf(t, sizeof t, "byte %02X", c);
                logLine(t);
                return;
            }
        }
        pending_.push_back(static_cast<char>(c));
        if (pending_.size() < need_)
            return;
        if (pending_[0] == 'L') {
            std::string line = "leds";
            for (int n = 0; n < 64; ++n) {
                const auto byte = static_cast<unsigned char>(pending_[1 + n / 8]);
                if (byte & (0x80 >> (n % 8)))
                    line += " " + std::to_string(n);
            }
            logLine(line == "leds" ? "leds none" : line);
        } else {
            logLine(std::string(pending_.c_str()));
        }
        pending_.clear();
    }

private:
    std::string pending_;
    size_t need_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string instance = "0";
    int a = 1;
    if (argc > 2 && std::strcmp(argv[1], "--instance") == 0) {
        instance = argv[2];
        a = 3;
    }
    if (argc - a != 2) {
        std::fprintf(stderr, "usage: frontpanel [--instance NAME] INPUT_FIFO LOG_FILE\n");
        return 2;
    }
    const std::string input = argv[a], logFile = argv[a + 1];
    g_log = std::fopen(logFile.c_str(), "a");
    if (!g_log) {
        std::perror(logFile.c_str());
        return 1;
    }
    struct stat st {};
    if (stat(input.c_str(), &st) != 0 && mkfifo(input.c_str(), 0600) != 0) {
        std::perror(input.c_str());
        return 1;
    }
    // Read and write: the FIFO stays open when a writer goes.
    const int in = open(input.c_str(), O_RDWR | O_CLOEXEC);
    if (in < 0) {
        std::perror(input.c_str());
        return 1;
    }
    mvlfiles::PublishedDevice device;
    if (!mvlfiles::publishDevice(win32::runtimeDir(), kInterface, instance, device)) {
        std::perror("publish");
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    logLine("ready");

    const std::string controlFile = device.folder + "/control";
    std::streamoff controlSeen = 0;
    // The platform appends "0x00222004 VALUE" per control call.
    auto readControls = [&] {
        std::ifstream control(controlFile);
        control.seekg(controlSeen);
        std::string entry;
        while (std::getline(control, entry)) {
            if (control.eof())
                break;   // a line still being written
            controlSeen = control.tellg();
            const auto space = entry.find(' ');
            if (space != std::string::npos)
                logLine("control " + entry.substr(space + 1));
        }
    };
    Decoder decoder;
    std::string line;
    while (!g_stop) {
        pollfd fds[2] = {{device.fromPc, POLLIN, 0}, {in, POLLIN, 0}};
        const int ready = poll(fds, 2, 50);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            // Control calls written before these bytes are logged before them.
            readControls();
            unsigned char buf[256];
            const ssize_t n = read(device.fromPc, buf, sizeof buf);
            for (ssize_t k = 0; k < n; ++k)
                decoder.take(buf[k]);
        }
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char buf[256];
            const ssize_t n = read(in, buf, sizeof buf);
            for (ssize_t k = 0; k < n; ++k) {
                if (buf[k] != '\n') {
                    line.push_back(buf[k]);
                    continue;
                }
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty() && write(device.toPc, line.data(), line.size()) < 0)
                    std::perror("to_pc");
                line.clear();
            }
        }
        readControls();
    }
    return 0;
}
