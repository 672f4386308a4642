// Completions run only on their own thread, in its alertable waits: a routine never
// runs at an unexpected point of the program.
#include "kernel/completion.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "kernel/wait.h"
#include "thread_internal.h"

namespace win32 {

ThreadControl::ThreadControl() : termFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ThreadControl::~ThreadControl()
{
    if (termFd >= 0)
        ::close(termFd);
}

void ThreadControl::requestTermination(DWORD code)
{
    terminateCode = code;
    terminate = true;
    uint64_t one = 1;
    ssize_t n = ::write(termFd, &one, sizeof one);
    (void)n;
}

ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

void queueCompletion(int fd, std::function<bool()> run)
{
    threadState().completions.push_back({fd, std::move(run)});
}

bool completionsPending()
{
    return !threadState().completions.empty();
}

bool runCompletions()
{
    auto& q = threadState().completions;
    bool ran = false;
    // Only what is queued now: a routine that queues the next read leaves it for
    // the next alertable wait, as on Windows.
    size_t n = q.size();
    for (size_t i = 0; i < n && !q.empty(); ++i) {
        Completion c = std::move(q.front());
        q.pop_front();
        bool ready = c.fd < 0;
        if (!ready) {
            pollfd p{c.fd, POLLIN, 0};
            ready = ::poll(&p, 1, 0) > 0;
        }
        if (ready && c.run())
            ran = true;
        else
            q.push_back(std::move(c));
    }
    return ran;
}

void terminationPoint()
{
    auto& c = threadState().control;
    if (c && c->terminate)
        endCallingThread(c->terminateCode);
}

DWORD waitForFd(int fd, short events, DWORD ms, bool alertable)
{
    auto ready = [&]() -> std::optional<DWORD> {
        pollfd p{fd, events, 0};
        if (::poll(&p, 1, 0) > 0)
            return WAIT_OBJECT_0;
        return std::nullopt;
    };
    auto fds = [&](std::vector<pollfd>& v) { v.push_back({fd, events, 0}); };
    return waitLoop(ms, alertable, ready, fds);
}

}  // namespace win32
