#include "remote/parser/dto_srun.h"

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

DTO* DTOListSrun::fetch(int i) const
{
    if (i < 0 || i >= cnt)
        return nullptr;
    return objects[i];
}

void DTOListSrun::add(DTO* object, ParseStatusSrun& status)
{
    SYS_ASSERT(object != nullptr);
    if (cnt >= MAX_DTO_LIST_SIZE_SRUN) {
        status.setError(100, "Too many parameters", nullptr);
        return;
    }
    objects[cnt++] = object;
    status.setSuccess();
}

void DTOListSrun::add(DTO* object)
{
    SYS_ASSERT(object != nullptr);
    SYS_ASSERT(cnt < MAX_DTO_LIST_SIZE_SRUN && "argument list full");
    objects[cnt++] = object;
}

void DTOListSrun::remove(DTO* object)
{
    for (int i = 0; i < cnt; ++i) {
        if (objects[i] == object) {
            for (int j = i + 1; j < cnt; ++j)
                objects[j - 1] = objects[j];
            objects[--cnt] = nullptr;
            return;
        }
    }
}

void DTOListSrun::remove(const DTOListSrun& other)
{
    for (int i = 0; i < other.cnt; ++i)
        remove(other.objects[i]);
}

BoolSrun DTOListSrun::isEntered(const DTO* object) const
{
    for (int i = 0; i < cnt; ++i)
        if (objects[i] == object)
            return TrueSrun;
    return FalseSrun;
}

int DTOListSrun::buildUniqueList(DTO** array) const
{
    int n = 0;
    for (int i = 0; i < cnt; ++i) {
        bool seen = false;
        for (int j = 0; j < n && !seen; ++j)
            seen = array[j] == objects[i];
        if (!seen)
            array[n++] = objects[i];
    }
    return n;
}

void DTOListSrun::createUniqueList(const DTOListSrun& other)
{
    clear();
    cnt = other.buildUniqueList(objects);
}

void DTOListSrun::freeDTOs()
{
    DTO* unique[MAX_DTO_LIST_SIZE_SRUN];
    const int n = buildUniqueList(unique);
    clear();
    for (int i = 0; i < n; ++i)
        unique[i]->freeSelf();
}

void DTOListSrun::format(CPSrun*, DriverSrun* driver, ParseStatusSrun& status, DTOListSrun* cpList)
{
    status.setSuccess();
    for (int i = 0; i < cnt && status.isSuccess(); ++i) {
        if (i > 0) {
            if (driver->okToOutputData() == FalseSrun) {
                status.setError(440, "No further parameters allowed following output of arbitrary data",
                                nullptr);
                break;
            }
            driver->putChr(',');
        }
        objects[i]->format(driver, status);
    }
    // Whatever was written, every object goes to the driver, which releases it
    // when its bytes have left (at once when nothing of it waits).
    DTO* unique[MAX_DTO_LIST_SIZE_SRUN];
    const int n = buildUniqueList(unique);
    for (int i = 0; i < n; ++i) {
        if (cpList != nullptr)
            cpList->remove(unique[i]);
        driver->queueDTO(unique[i]);
    }
    driver->outputCompleted();
    clear();
}

void DTOListSrun::clear()
{
    for (int i = 0; i < cnt; ++i)
        objects[i] = nullptr;
    cnt = 0;
}

void DTOListSrun::selfCheck() const
{
    SYS_ASSERT(cnt >= 0 && cnt <= MAX_DTO_LIST_SIZE_SRUN);
    for (int i = 0; i < MAX_DTO_LIST_SIZE_SRUN; ++i)
        SYS_ASSERT((objects[i] != nullptr) == (i < cnt));
}
