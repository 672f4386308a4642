/*
 * Returns the trace point's code unchanged and ignores the value.
 */
#include "display/dsy_pai_hooks.h"

int dsyDbgFcn2(int code, int value)
{
    (void)value;
    return code;
}
