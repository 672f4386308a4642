// Overlapped reads of pipes and devices. One service thread per process polls the
// descriptors of every pending read together with its wake-up descriptor and
// completes each read as its bytes arrive; the caller learns of it through what
// the completion does (set the OVERLAPPED event, queue a completion routine).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace mvlfiles {

// error: 0 or a Win32 error; data: the bytes read (none on error).
using ReadDone = std::function<void(uint32_t error, std::vector<char>& data)>;

struct ReadResult {
    bool pending = false;
    uint32_t error = 0;
    std::vector<char> data;
};

// Reads up to size bytes of fd. When bytes (or the end) are there now, or no
// other read of fd waits before this one, the result is immediate; otherwise the
// read is pending and done runs on the service thread when it ends. A pending
// read belongs to the calling thread: when the thread ends it is dropped
// without done, as the buffers it named may be gone with the thread.
ReadResult submitRead(int fd, size_t size, ReadDone done);

// Ends the pending reads of fd (the handle is closing): each done runs with
// ERROR_OPERATION_ABORTED before this returns.
void abortReads(int fd);

}  // namespace mvlfiles
