/*
 * Logs the parameter id and returns, so the calling task keeps running.
 */
#include "constraints/constraint_support.h"

#include "platform/sys_log.h"

void cfLogUnexpectedForceNotify(uint32_t paramId)
{
    SYS_syncLogMsg("you screwed up, buddy! param %#lx\n", static_cast<_Vx_usr_arg_t>(paramId));
}
