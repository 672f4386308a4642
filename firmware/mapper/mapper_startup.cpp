#include "mapper/mapper_startup.h"

#include "mapper/mapper_control.h"
#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "platform/sys_assert.h"

int mapperStartup()
{
    SYS_ASSERT(TmgrChangeNotifierPtr);
    TmgrChangeNotifierPtr->registerFcnForChangeNotification(
        DBMS_CLIENT_MAPPER, MapperControlPtr, mapperControlChangeNotification, "mapperNotifier");
    return 0;
}
