// Pending overlapped reads of devices. The bytes are read on the caller's own
// thread (GetOverlappedResult), never by another thread into its buffer; one
// service thread per process only watches the descriptors of the pending reads
// in a poll and sets each read's event when its device has bytes, so that a
// wait on the event (with others, as the front panel's reader does) wakes.
#pragma once
#include <cstddef>

#include "base/types.h"

namespace mvlfiles {

struct PendingRead {
    int fd = -1;
    void* buffer = nullptr;
    DWORD size = 0;
    HANDLE event = nullptr;
};

// Registers ov's read. It belongs to the calling thread: when the thread ends,
// the read is forgotten, and with it every reference to the thread's buffer.
void startPendingRead(LPOVERLAPPED ov, const PendingRead& read);
// The pending read of ov (false: none); aborted when its handle was closed.
bool pendingRead(LPOVERLAPPED ov, PendingRead& read, bool& aborted);
// Forgets ov's read (it completed).
void endPendingRead(LPOVERLAPPED ov);
// The handle of fd is closing: its pending reads are aborted and their events
// set. Their OVERLAPPED records are left alone here (their threads may be
// ending); GetOverlappedResult reports ERROR_OPERATION_ABORTED on the reading
// thread.
void abortPendingReads(int fd);

}  // namespace mvlfiles
