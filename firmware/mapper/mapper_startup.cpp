/*
 * Needs mapperInitialize to have created the mapper control first.
 */
#include "mapper/mapper_startup.h"

#include "mapper/mapper_control.h"
#include "platform/sys_assert.h"

int mapperStartup()
{
    SYS_ASSERT(MapperControlPtr);
    MapperControlPtr->initialize();
    return 0;
}
