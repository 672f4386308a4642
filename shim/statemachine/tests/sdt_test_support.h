// Test support: a collector queue that the test types report to, and failure hooks
// that record the report instead of ending the test program.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdt.h"

namespace sdttest {

constexpr int32_t TRACE = 900;   // word 5 what happened, word 6 a value

// A queue of the test's own, known to processes as a pid.
class Collector {
public:
    Collector()
    {
        queue_ = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        pid_ = xRegisterQueue(queue_);
    }
    ~Collector()
    {
        xUnregisterQueue(pid_);
        msgQDelete(queue_);
    }
    SDL_PId pid() const { return pid_; }

    struct Trace {
        int32_t code;
        int32_t value;
        SDL_PId from;
    };
    // The next trace; fails the test when none comes within the bound (which only
    // limits a broken run, it times nothing).
    Trace next()
    {
        unsigned char buf[SDT_MAX_RECORD] = {};
        for (int waited = 0; waited < 20000; ++waited) {
            if (msgQReceive(queue_, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT) != ERROR) {
                auto sig = reinterpret_cast<xSignalNode>(buf);
                EXPECT_EQ(sig->id, TRACE);
                return {xGetWord(sig, 5), xGetWord(sig, 6), sig->sender};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no trace came";
        return {-1, -1, 0};
    }
    int pending() const { return msgQNumMsgs(queue_); }
    std::vector<int32_t> codes(size_t n)
    {
        std::vector<int32_t> out;
        for (size_t k = 0; k < n; ++k) out.push_back(next().code);
        return out;
    }

private:
    MSG_Q_ID queue_;
    SDL_PId pid_;
};

// Reports what happened to the collector whose pid the process keeps.
inline void trace(xPrsNode* self, SDL_PId collector, int32_t code, int32_t value = 0)
{
    xSignalNode sig = xNewSignal(TRACE, 8);
    xPutWord(sig, 5, code);
    xPutWord(sig, 6, value);
    xOutput(self, &sig, collector);
}

// Sends a signal from the test (the environment's side): id and up to two words.
inline void send(SDL_PId to, int32_t id, int32_t w5 = 0, int32_t w6 = 0)
{
    unsigned char buf[SDT_HEADER_BYTES + 8] = {};
    auto sig = reinterpret_cast<xSignalNode>(buf);
    sig->id = id;
    sig->receiver = to;
    xPutWord(sig, 5, w5);
    xPutWord(sig, 6, w6);
    xOutputCopy(nullptr, buf, sizeof buf, to);
}

// Polls a condition that other tasks make true; the bound only limits a broken run.
template <typename F>
bool eventually(F f)
{
    for (int waited = 0; waited < 20000; ++waited) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return f();
}

// The failure report, as the log would print it, and the assertion's text.
struct Failures {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::string> lines;
    std::vector<TASK_ID> asserted;

    static Failures& get()
    {
        static Failures f;
        return f;
    }
    static int log(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
                   _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        char buf[512];
        std::snprintf(buf, sizeof buf, format, reinterpret_cast<const char*>(a1),
                      reinterpret_cast<const char*>(a2), reinterpret_cast<const char*>(a3));
        Failures& f = get();
        std::lock_guard<std::mutex> hold(f.lock);
        f.lines.push_back(buf);
        return 0;
    }
    // Returns: the run time then suspends the task, as the firmware's assertion does.
    static void assertion(const char*)
    {
        Failures& f = get();
        std::lock_guard<std::mutex> hold(f.lock);
        f.asserted.push_back(taskIdSelf());
        f.cv.notify_all();
    }
    static void install() { sdtSetFailureHooks(&log, &assertion); }

    // Waits for the assertion of the task; its report line.
    std::string reportOf(TASK_ID tid)
    {
        std::unique_lock<std::mutex> hold(lock);
        cv.wait_for(hold, std::chrono::seconds(20), [&] {
            for (TASK_ID t : asserted)
                if (t == tid) return true;
            return false;
        });
        for (TASK_ID t : asserted)
            if (t == tid) return lines.empty() ? std::string() : lines.back();
        return "no assertion";
    }
};

// A readable, stable test name from a case's description ("null pid" -> NullPid).
inline std::string caseName(const char* what)
{
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else if (*p != '\'') {
            upper = true;
        }
    }
    return name;
}

}  // namespace sdttest
