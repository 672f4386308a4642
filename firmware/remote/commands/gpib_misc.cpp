#include "remote/commands/gpib_misc.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/sys_assert.h"

char GpibMisc_ddtCmd[kDdtCmdSize] = {};
char gpibIdn[kGpibIdnSize] = {};

namespace {

// One lock for both buffers: a *DDT on one channel and *TRG or *IDN? on another
// never see half a text.
std::mutex& miscLock()
{
    static auto* lock = new std::mutex;   // never freed: channel tasks may run until the end
    return *lock;
}

}  // namespace

void gpibDdtStore(const char* text, int32_t length)
{
    SYS_ASSERT(length >= 0 && length < kDdtCmdSize);
    std::lock_guard<std::mutex> hold(miscLock());
    if (length > 0)
        std::memcpy(GpibMisc_ddtCmd, text, static_cast<size_t>(length));
    std::memset(GpibMisc_ddtCmd + length, 0, static_cast<size_t>(kDdtCmdSize - length));
}

int32_t gpibDdtCopy(char* out)
{
    std::lock_guard<std::mutex> hold(miscLock());
    const auto length = static_cast<int32_t>(strnlen(GpibMisc_ddtCmd, kDdtCmdSize - 1));
    std::memcpy(out, GpibMisc_ddtCmd, static_cast<size_t>(length));
    out[length] = '\0';
    return length;
}

void gpibDdtClear()
{
    std::lock_guard<std::mutex> hold(miscLock());
    std::memset(GpibMisc_ddtCmd, 0, sizeof GpibMisc_ddtCmd);
}

int32_t gpibIdnBuild(const char* model, const char* serial, const char* version, char* out)
{
    std::lock_guard<std::mutex> hold(miscLock());
    // A blank, not a comma, between the firmware part and "FV:".
    int n = std::snprintf(gpibIdn, sizeof gpibIdn, "MORVANTEL,%s,%s,CF:91.1CT FV:%s", model, serial, version);
    if (n < 0)
        n = 0;
    if (n >= kGpibIdnSize)
        n = kGpibIdnSize - 1;
    std::memcpy(out, gpibIdn, static_cast<size_t>(n) + 1);
    return n;
}
