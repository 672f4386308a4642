// rtboard: the real-time board on Linux. Prepares the board, loads the firmware,
// runs the start-up script, then serves the kernel shell on this terminal.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "board_boot.h"
#include "boardsim.h"
#include "shell.h"
#include "vxsim.h"

namespace {

// Ends the board: what the log task still holds is printed (unless it is held up),
// the NVRAM is on disk, and the firmware's tasks end with the process.
[[noreturn]] void shutDown(int status)
{
    auto printed = std::make_shared<std::promise<void>>();
    std::future<void> done = printed->get_future();
    std::thread([printed] {
        vxsimLogFlush();
        printed->set_value();
    }).detach();
    done.wait_for(std::chrono::seconds(2));
    boardsimFlushNvram();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RtboardOptions options;
    std::string error;
    if (!rtboardParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "rtboard: %s\n%s", error.c_str(), rtboardUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(rtboardUsage(), stdout);
        return 0;
    }
    if (!rtboardPrepareBoard(options, error)) {
        std::fprintf(stderr, "rtboard: %s\n", error.c_str());
        return 1;
    }
    if (!options.firmware.empty() && !rtboardLoadFirmware(options.firmware, error)) {
        std::fprintf(stderr, "rtboard: %s\n", error.c_str());
        return 1;
    }

    Shell shell(stdout);
    if (!options.script.empty()) {
        Shell::Result r = shell.runScript(options.script);
        if (r == Shell::Result::Error)
            shutDown(1);
        if (r == Shell::Result::Exit)
            shutDown(0);
    }
    if (options.shell)
        shell.serve(stdin);
    shutDown(0);
}
