#include "hostlink/gpib_events.h"

#include "platform/sys_assert.h"
#include "semLib.h"

void gpibEndOfTransactionInternal(void* argument)
{
    SYS_ASSERT(argument != nullptr);
    semGive(static_cast<SEM_ID>(argument));
}
