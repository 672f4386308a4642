// For the platform's own modules (sockets): descriptors a thread's message queue
// polls in every wait of that thread, with a routine run on the thread when one is
// ready, so socket events become messages without a helper thread.
#pragma once

#include <functional>

#include "base/types.h"

namespace win32 {

// Events and revents are poll flags. The routine runs on the calling thread, inside
// its message reads and waits, while the descriptor shows one of events; a routine
// that has posted its notice narrows the events until the state is read again.
// It answers true when it did, without posting, what a wait of the thread may be
// for (a call's reply read): the wait it ran in then ends as for input.
void watchFd(int fd, short events, std::function<bool(short revents)> ready);
void setWatchEvents(int fd, short events);
void unwatchFd(int fd);

// Asks the calling thread's queue to look at its descriptors again (after a
// descriptor's events were widened from another thread).
void wakeQueueOfThread(DWORD threadId);

}  // namespace win32
