#include "remote/parser/dto_set_srun.h"

#include "platform/sys_assert.h"

DTOSetSrun::DTOSetSrun(int32_t count) : n(count)
{
    SYS_ASSERT(n > 0);
    objects = new DTO*[n]();
    inUse = new BoolSrun[n];
    reset();
}

DTOSetSrun::~DTOSetSrun()
{
    for (int32_t i = 0; i < n; ++i)
        delete objects[i];
    delete[] objects;
    delete[] inUse;
}

void DTOSetSrun::add(int32_t position, DTO* object)
{
    SYS_ASSERT(position >= 0 && position < n);
    SYS_ASSERT(objects[position] == nullptr && object != nullptr);
    objects[position] = object;
}

DTO* DTOSetSrun::getDto(DTOClassSrun type)
{
    for (int32_t i = 0; i < n; ++i) {
        if (objects[i] != nullptr && inUse[i] == FalseSrun && objects[i]->classType() == type) {
            inUse[i] = TrueSrun;
            return objects[i];
        }
    }
    return nullptr;
}

void DTOSetSrun::returnDto(DTO* object)
{
    for (int32_t i = 0; i < n; ++i) {
        if (objects[i] == object) {
            inUse[i] = FalseSrun;
            return;
        }
    }
    SYS_ASSERT(false && "object returned to a set that does not hold it");
}

void DTOSetSrun::reset()
{
    for (int32_t i = 0; i < n; ++i)
        inUse[i] = FalseSrun;
}

void DTOSetSrun::setTypes(DTOStorageClassSrun storage)
{
    for (int32_t i = 0; i < n; ++i) {
        if (objects[i] == nullptr)
            continue;
        if (storage == StaticStorageSrun)
            objects[i]->makeStatic();
        else if (storage == DynamicStorageSrun)
            objects[i]->makeDynamic();
        else
            objects[i]->makePredefined();
    }
}

void DTOSetSrun::selfCheck() const
{
    SYS_ASSERT(n > 0 && objects != nullptr && inUse != nullptr);
    for (int32_t i = 0; i < n; ++i)
        SYS_ASSERT(inUse[i] == FalseSrun || objects[i] != nullptr);
}
