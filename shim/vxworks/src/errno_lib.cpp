// errnoGet/errnoSet: a task's error number is the C library's errno of its thread,
// so kernel calls and host library calls report through the same word.
// errnoText names an error number for reports that are formatted later, by the log
// task: every text lives in static storage.
#include <cerrno>
#include <cstring>

#include "vmLib.h"
#include "vxWorks.h"

int errnoGet() { return errno; }

STATUS errnoSet(int value)
{
    errno = value;
    return OK;
}

namespace {

struct ErrnoName {
    int number;
    const char* text;
};

#define KERNEL_ERRNO(name) {name, #name}
// Every error number the kernel sets for its own failures.
constexpr ErrnoName kKernelErrnos[] = {
    KERNEL_ERRNO(S_objLib_OBJ_ID_ERROR),
    KERNEL_ERRNO(S_objLib_OBJ_UNAVAILABLE),
    KERNEL_ERRNO(S_objLib_OBJ_DELETED),
    KERNEL_ERRNO(S_objLib_OBJ_TIMEOUT),
    KERNEL_ERRNO(S_semLib_NOT_ISR_CALLABLE),
    KERNEL_ERRNO(S_semLib_INVALID_OPERATION),
    KERNEL_ERRNO(S_msgQLib_INVALID_MSG_LENGTH),
    KERNEL_ERRNO(S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL),
    KERNEL_ERRNO(S_taskLib_NAME_NOT_FOUND),
    KERNEL_ERRNO(S_taskLib_ILLEGAL_PRIORITY),
    KERNEL_ERRNO(S_intLib_NOT_ISR_CALLABLE),
    KERNEL_ERRNO(S_memLib_NOT_ENOUGH_MEMORY),
    KERNEL_ERRNO(S_dosFsLib_DISK_FULL),
    KERNEL_ERRNO(S_ioLib_DEVICE_ERROR),
    KERNEL_ERRNO(S_iosLib_DEVICE_NOT_FOUND),
    KERNEL_ERRNO(S_vmLib_NOT_PAGE_ALIGNED),
    KERNEL_ERRNO(S_vmLib_BAD_STATE_PARAM),
    KERNEL_ERRNO(S_vmLib_ADDR_NOT_MAPPED),
};
#undef KERNEL_ERRNO

}  // namespace

const char* errnoText(int number)
{
    for (const ErrnoName& e : kKernelErrnos)
        if (e.number == number) return e.text;
    // The POSIX calls report the host's numbers; their descriptions are static too.
    if (const char* host = strerrordesc_np(number)) return host;
    return "unknown error";
}
