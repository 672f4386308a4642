// rtboard: the real-time board on Linux. Prepares the board, loads the firmware,
// runs the start-up script, then serves the kernel shell on this terminal.
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "board_boot.h"
#include "boardsim.h"
#include "shell.h"
#include "vxsim.h"

namespace {

// Ends the board in an orderly way: the firmware's power-off path (reboot hooks)
// first, then what the log task still holds is printed (unless it is held up), the
// NVRAM is on disk, and the firmware's tasks end with the process.
[[noreturn]] void shutDown(int status)
{
    // One stop only: a second caller (the shell and a signal at once) waits for the
    // first to end the process.
    static std::mutex stopping;
    stopping.lock();
    vxsimRunRebootHooks(0);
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

sem_t terminateRequested;

void onTerminate(int) { sem_post(&terminateRequested); }

// SIGTERM and SIGINT (Ctrl-C) stop the board like the shell's "exit"; the handler
// only wakes a thread, which does the work outside signal context.
void stopOnTerminate()
{
    sem_init(&terminateRequested, 0, 0);
    std::thread([] {
        while (sem_wait(&terminateRequested) != 0 && errno == EINTR) {
        }
        shutDown(0);
    }).detach();
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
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
    stopOnTerminate();
    if (!rtboardPrepareBoard(options, error)) {
        std::fprintf(stderr, "rtboard: %s\n", error.c_str());
        return 1;
    }
    if (!options.firmware.empty() && !rtboardLoadFirmware(options.firmware, error)) {
        std::fprintf(stderr, "rtboard: %s\n", error.c_str());
        return 1;
    }

    Shell shell(stdout);
    shell.serveKernelLines();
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
