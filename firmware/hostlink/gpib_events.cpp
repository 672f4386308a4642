#include "hostlink/gpib_events.h"

#include <mutex>

#include "platform/sys_assert.h"
#include "semLib.h"

struct GpibParser {
    GpibStatusEventFn function;
    void* argument;
};

namespace {

typedef GpibParser StatusSystem;

std::mutex statusLock;
StatusSystem statusSystems[GPIB_MAX_STATUS_SYSTEMS];
int numStatusSystems = 0;

}  // namespace

int gpibRegisterStatusSystem(GpibStatusEventFn function, void* argument)
{
    std::lock_guard<std::mutex> hold(statusLock);
    if (numStatusSystems == GPIB_MAX_STATUS_SYSTEMS)
        return 1;
    statusSystems[numStatusSystems++] = StatusSystem{function, argument};
    return 0;
}

void gpibReportPowerOnEvent()
{
    StatusSystem copy[GPIB_MAX_STATUS_SYSTEMS];
    int n;
    {
        std::lock_guard<std::mutex> hold(statusLock);
        n = numStatusSystems;
        for (int k = 0; k < n; ++k)
            copy[k] = statusSystems[k];
    }
    for (int k = 0; k < n; ++k)
        copy[k].function(copy[k].argument, GPIB_POWER_ON_EVENT);
}

GpibParser* gpibGetNextParser(GpibParser* previous)
{
    // Entries are never removed, so a parser handed out stays valid.
    std::lock_guard<std::mutex> hold(statusLock);
    const int next = previous == nullptr ? 0 : static_cast<int>(previous - statusSystems) + 1;
    return next < numStatusSystems ? &statusSystems[next] : nullptr;
}

void gpibReportEvent(GpibParser* parser, int32_t, int32_t eventCode, const char*)
{
    if (parser != nullptr)
        parser->function(parser->argument, eventCode);
}

void gpibEndOfTransaction(void* argument)
{
    SYS_ASSERT(argument != nullptr);
    semGive(static_cast<SEM_ID>(argument));
}

void gpibEndOfTransactionInternal(void* argument)
{
    SYS_ASSERT(argument != nullptr);
    semGive(static_cast<SEM_ID>(argument));
}

int32_t gpibChangeNotify(void*, int32_t, CNotifyParamRecordType*) { return 0; }
