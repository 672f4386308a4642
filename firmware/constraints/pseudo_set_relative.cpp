#include "constraints/pseudo_set_relative.h"

#include "platform/sys_assert.h"

void cfAssertNoRelativeStep()
{
    SYS_ASSERT(DBMS_PSEUDO_SETREL_IN_PROGRESS == directSet);
}
