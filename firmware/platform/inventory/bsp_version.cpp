#include "platform/bsp_version.h"

#include <cstring>

#include "platform/sys_log.h"
#include "sysLib.h"

namespace {

// Versions are compared over the length of one "x.x.x.x" revision.
const size_t kVersionLength = std::strlen("1.0.3.0");
const size_t kBootRomTextMax = 32;

// The boot ROM's version text, read at its fixed board address.
void readBootRomVersion(char* text)
{
    size_t i = 0;
    for (; i < kBootRomTextMax - 1; ++i) {
        text[i] = static_cast<char>(sysBusRead8(BOOT_ROM_VERSION_ADDR + i));
        if (text[i] == '\0')
            break;
    }
    text[i] = '\0';
}

bool bspRevBeginsWith(const char* revision)
{
    return std::strncmp(sysBspRev(), revision, kVersionLength) == 0;
}

}  // namespace

int bspKernelBootCmp()
{
    char bootRom[kBootRomTextMax];
    readBootRomVersion(bootRom);
    const char* kernel = sysBspRev();
    int result = std::strncmp(kernel, bootRom, kVersionLength);
    if (result != 0)
        SYS_syncLogMsg("Kernel version %s does not match Boot ROM version %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(kernel),
                       reinterpret_cast<_Vx_usr_arg_t>(bootRom));
    return result;
}

bool bspIs1030()
{
    return bspRevBeginsWith("1.0.3.0");
}

bool bspIs1040()
{
    return bspRevBeginsWith("1.0.4.0");
}

bool bspIs1070()
{
    return bspRevBeginsWith("1.0.7.0");
}
