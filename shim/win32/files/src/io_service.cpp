// The watcher sleeps in poll on its wake-up descriptor and the pending reads'
// descriptors; a read whose device has bytes gets its event set once. It touches
// no memory of the reading thread.
#include "io_service.h"

#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kernel/event.h"

namespace mvlfiles {
namespace {

// One registered read. The entry stays in the map after its event was set, until the read ends,
// its thread ends or the same OVERLAPPED is registered again.
struct Entry {
    PendingRead read;
    bool signalled = false;   // the event was set for it
    bool aborted = false;     // its handle was closed
};

// The lock guards all the other fields; the watcher gives it up while it sleeps in poll.
struct Service {
    std::mutex lock;
    std::map<LPOVERLAPPED, Entry> pending;
    int wake = -1;
    bool started = false;
};

Service& service()
{
    static auto* s = new Service;   // as long-lived as the watcher thread
    return *s;
}

// Call with the lock held, as it reads started. Before the first read there is no descriptor to
// write to.
void wakeWatcher(Service& s)
{
    if (!s.started)
        return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(s.wake, &one, sizeof one);
}

void watch()
{
    Service& s = service();
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            // Slot 0 is the wake-up descriptor. Reads already signalled are left out: their unread
            // bytes would make poll return at once, over and over.
            fds.assign(1, pollfd{s.wake, POLLIN, 0});
            for (const auto& [ov, e] : s.pending)
                if (!e.signalled)
                    fds.push_back(pollfd{e.read.fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) <= 0)
            continue;
        if (fds[0].revents) {
            // Reading resets the eventfd counter, so several wake-ups cost one round; left unread,
            // it would keep poll from sleeping.
            uint64_t count;
            [[maybe_unused]] ssize_t n = read(s.wake, &count, sizeof count);
        }
        std::lock_guard<std::mutex> hold(s.lock);
        for (size_t k = 1; k < fds.size(); ++k) {
            if (fds[k].revents == 0)
                continue;
            // The map may have changed during poll, so entries are found again by descriptor, not
            // by position. Two reads on one descriptor are both signalled here.
            for (auto& [ov, e] : s.pending)
                if (e.read.fd == fds[k].fd && !e.signalled) {
                    e.signalled = true;
                    if (e.read.event)
                        SetEvent(e.read.event);
                }
        }
    }
}

// Forgets the calling thread's pending reads when it ends.
struct ThreadReads {
    std::vector<LPOVERLAPPED> mine;
    ~ThreadReads()
    {
        Service& s = service();
        std::lock_guard<std::mutex> hold(s.lock);
        for (LPOVERLAPPED ov : mine)
            s.pending.erase(ov);
        wakeWatcher(s);
    }
};

thread_local ThreadReads threadReads;

}  // namespace

void startPendingRead(LPOVERLAPPED ov, const PendingRead& read)
{
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.started) {
        // The descriptor must exist before the thread starts. The lock is still held, so the
        // watcher's first look at the map already finds this read.
        s.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::thread(watch).detach();
        s.started = true;
    }
    // Registering the same OVERLAPPED again replaces its entry and clears both flags.
    s.pending[ov] = Entry{read, false};
    auto& mine = threadReads.mine;
    std::erase_if(mine, [&](LPOVERLAPPED old) { return s.pending.count(old) == 0; });
    mine.push_back(ov);
    wakeWatcher(s);
}

bool pendingRead(LPOVERLAPPED ov, PendingRead& read, bool& aborted)
{
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.pending.find(ov);
    if (it == s.pending.end())
        return false;
    read = it->second.read;
    aborted = it->second.aborted;
    return true;
}

void endPendingRead(LPOVERLAPPED ov)
{
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    // The watcher may be asleep with this descriptor in its poll set; waking it makes it build the
    // set anew.
    if (s.pending.erase(ov) != 0)
        wakeWatcher(s);
}

void abortPendingReads(int fd)
{
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    for (auto& [ov, e] : s.pending) {
        if (e.read.fd != fd || e.aborted)
            continue;
        // The entry is kept so that pendingRead can still report the abort. Marking it signalled
        // takes it out of the next poll set and keeps the watcher from setting the event again.
        e.aborted = true;
        e.signalled = true;
        if (e.read.event)
            SetEvent(e.read.event);
    }
    wakeWatcher(s);
}

}  // namespace mvlfiles
