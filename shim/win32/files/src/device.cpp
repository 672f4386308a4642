// Device control codes: the read time-out of a handle, and the front panel's
// control word, appended as a line to the device's "control" file for its peer.
#include "files/device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "file_object.h"
#include "host_file.h"
#include "kernel/event.h"

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID /*out*/, DWORD /*outSize*/,
                     LPDWORD returned, LPOVERLAPPED overlapped)
{
    auto f = mvlfiles::fileObject(device);
    if (!f)
        return FALSE;
    if (returned)
        *returned = 0;
    if (!f->device) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    uint32_t value = 0;
    if (inSize >= sizeof value && in != nullptr)
        std::memcpy(&value, in, sizeof value);
    else if (code == IOCTL_MVL_SET_READ_TIMEOUT || code == IOCTL_MVL_FRONT_PANEL_CONTROL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL ok = FALSE;
    if (code == IOCTL_MVL_SET_READ_TIMEOUT) {
        f->readTimeoutUs.store(value);
        ok = TRUE;
    } else if (code == IOCTL_MVL_FRONT_PANEL_CONTROL && !f->controlFile.empty()) {
        char line[32];
        int n = std::snprintf(line, sizeof line, "0x%08X %u\n", static_cast<unsigned>(code), value);
        // One append of the whole line, so lines of several writers never mix.
        int fd = open(f->controlFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ok = fd >= 0 && write(fd, line, static_cast<size_t>(n)) == n;
        if (!ok)
            SetLastError(fd < 0 ? ERROR_FILE_NOT_FOUND : mvlfiles::errorFromErrno(errno));
        if (fd >= 0)
            close(fd);
    } else {
        SetLastError(ERROR_INVALID_FUNCTION);
    }
    if (overlapped) {
        overlapped->Internal = ok ? 0 : (0xC0000000 | GetLastError());
        overlapped->InternalHigh = 0;
        if (overlapped->hEvent)
            SetEvent(overlapped->hEvent);
    }
    return ok;
}
