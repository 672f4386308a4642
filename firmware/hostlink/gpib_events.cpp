#include "hostlink/gpib_events.h"

#include "platform/sys_assert.h"
#include "semLib.h"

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
