// A guard against deadlocks: shortly before ctest's TIMEOUT ends a hung test, every
// thread of the test prints its stack, so the report shows where each one waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace watchdog {

inline void printStack(int)
{
    void* frames[64];
    int n = ::backtrace(frames, 64);
    char head[64];
    int len = std::snprintf(head, sizeof head, "--- thread %ld\n", static_cast<long>(::syscall(SYS_gettid)));
    ssize_t w = ::write(2, head, len);
    (void)w;
    ::backtrace_symbols_fd(frames, n, 2);
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::signal(SIGUSR2, printStack);
        void* warm[1];
        ::backtrace(warm, 1);  // loads the unwinder before it is needed in a handler
        std::thread([] {
            // ctest's TIMEOUT for these tests is 60 s.
            std::this_thread::sleep_for(std::chrono::seconds(50));
            std::fprintf(stderr, "watchdog: the test hangs; every thread's stack:\n");
            if (DIR* d = ::opendir("/proc/self/task")) {
                while (dirent* e = ::readdir(d)) {
                    long tid = std::atol(e->d_name);
                    if (tid > 0)
                        ::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR2);
                }
                ::closedir(d);
            }
        }).detach();
    }
};

inline auto* const installed = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace watchdog
