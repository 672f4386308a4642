#include "platform/spawnable.h"

#include <cstdlib>
#include "platform/str_utils.h"
#include "platform/sys_assert.h"
#include "platform/sys_task.h"

namespace {

_Vx_usr_arg_t spawnableEntry(_Vx_usr_arg_t object, _Vx_usr_arg_t priority, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    Spawnable::runSender(reinterpret_cast<Spawnable*>(object), static_cast<int32_t>(priority));
    return 0;
}

}

Spawnable::Spawnable(const char* name, unsigned char deleteWhenDone)
    : name(strClone(name)), deleteWhenDone(deleteWhenDone)
{
}

Spawnable::~Spawnable()
{
    free(name);
}

void Spawnable::start(int32_t priority, int32_t stackSize)
{
    int myTaskID = SYS_taskSpawn(name, 0, stackSize, spawnableEntry,
                                 reinterpret_cast<_Vx_usr_arg_t>(this), priority);
    SYS_ASSERT(ERROR != myTaskID);
}

void Spawnable::runSender(Spawnable* object, int32_t priority)
{
    felmoraSetPriority(0, priority);
    object->running = 1;
    object->run();
    object->running = 0;
    if (0 != object->deleteWhenDone) {
        delete object;
    }
}
