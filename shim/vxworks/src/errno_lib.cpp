// errnoGet/errnoSet: a task's error number is the C library's errno of its thread,
// so kernel calls and host library calls report through the same word.
#include <cerrno>

#include "vxWorks.h"

int errnoGet() { return errno; }

STATUS errnoSet(int value)
{
    errno = value;
    return OK;
}
