#include "remote/parser/dto_queue_srun.h"

#include "platform/sys_assert.h"
#include "remote/parser/dto_srun.h"

void DTOQueueSrun::add(DTO* object, int32_t id)
{
    SYS_ASSERT(object != nullptr);
    if (object->isBusy() == FalseSrun) {
        // Its bytes were copied: nothing to wait for.
        object->freeSelf();
        return;
    }
    SYS_ASSERT(cnt < DTOQUEUELENGTHSRUN);
    entries[tail] = Entry{id, object};
    tail = (tail + 1) % DTOQUEUELENGTHSRUN;
    ++cnt;
}

void DTOQueueSrun::clearHead(BoolSrun free)
{
    SYS_ASSERT(cnt > 0);
    DTO* object = entries[head].object;
    entries[head] = Entry{};
    head = (head + 1) % DTOQUEUELENGTHSRUN;
    --cnt;
    if (free == TrueSrun)
        object->freeSelf();
    else
        object->outputComplete();
}

void DTOQueueSrun::clear(int32_t id, DTO* keep)
{
    while (cnt > 0 && entries[head].id == id)
        clearHead(entries[head].object == keep ? FalseSrun : TrueSrun);
}

void DTOQueueSrun::clearAll()
{
    while (cnt > 0)
        clearHead(TrueSrun);
}

void DTOQueueSrun::reset()
{
    for (Entry& e : entries)
        e = Entry{};
    cnt = 0;
    head = 0;
    tail = 0;
}

void DTOQueueSrun::selfCheck() const
{
    SYS_ASSERT(cnt >= 0 && cnt <= DTOQUEUELENGTHSRUN);
    SYS_ASSERT(head >= 0 && head < DTOQUEUELENGTHSRUN);
    SYS_ASSERT(tail >= 0 && tail < DTOQUEUELENGTHSRUN);
    SYS_ASSERT((head + cnt) % DTOQUEUELENGTHSRUN == tail);
    for (int i = 0; i < cnt; ++i)
        SYS_ASSERT(entries[(head + i) % DTOQUEUELENGTHSRUN].object != nullptr);
}
