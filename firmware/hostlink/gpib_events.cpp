#include "hostlink/gpib_events.h"

#include "platform/sys_assert.h"
#include "semLib.h"

