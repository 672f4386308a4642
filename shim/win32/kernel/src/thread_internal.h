// Per-thread state of the kernel objects: the termination request of TerminateThread
// and the queue of I/O completions that alertable waits run.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/types.h"

namespace win32 {

// Shared by a thread created with CreateThread and its thread object.
struct ThreadControl {
    ThreadControl();
    ~ThreadControl();
    int termFd = -1;  // eventfd, readable once termination is asked for
    std::atomic<bool> terminate{false};
    std::atomic<DWORD> terminateCode{0};
    void requestTermination(DWORD code);
};

struct Completion {
    int fd;
    std::function<bool()> run;
};

struct ThreadState {
    std::shared_ptr<ThreadControl> control;  // null for threads not made by CreateThread
    std::deque<Completion> completions;
};

ThreadState& threadState();

// Runs queued completions whose descriptor is ready (or that have none); readyFds
// lists descriptors poll found readable (may be null: a zero-time check). True when
// one finished.
bool runCompletions();

// A new real handle of the calling thread (DuplicateHandle of GetCurrentThread()).
HANDLE currentThreadHandle();

// Ends the calling thread with code, running destructors on its way out.
[[noreturn]] void endCallingThread(DWORD code);

}  // namespace win32

#include <optional>
#include <vector>

struct pollfd;

namespace win32 {

// The one wait loop: tries tryNow(), and while it gives nothing, polls the
// descriptors addFds() lists (with the thread's termination and, when alertable,
// completion descriptors) until the time is up. Returns tryNow()'s value,
// WAIT_TIMEOUT, or WAIT_IO_COMPLETION after completions ran.
DWORD waitLoop(DWORD ms, bool alertable, const std::function<std::optional<DWORD>()>& tryNow,
               const std::function<void(std::vector<pollfd>&)>& addFds);

}  // namespace win32
