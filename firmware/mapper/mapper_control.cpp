#include "mapper/mapper_control.h"

#include "platform/sys_assert.h"

MapperControl* MapperControlPtr = nullptr;

MapperControl::MapperControl(ChangeNotifyRegistry* registryArg) : registry(registryArg)
{
    SYS_ASSERT(registry);
}

int32_t MapperControl::addMappingFunction(int32_t count, const CNotifyParamRecordType* dependsOn)
{
    int32_t index;
    {
        std::lock_guard<std::mutex> guard(lock);
        index = static_cast<int32_t>(armed.size());
        armed.push_back(false);
        for (int32_t i = 0; i < count; ++i)
            dependents[key(dependsOn[i].paramId, dependsOn[i].elem)].push_back(index);
    }
    // Registered after the table holds the function, so the first notification
    // for these pairs finds it.
    for (int32_t i = 0; i < count; ++i)
        registry->registerParameter(dependsOn[i].paramId, dependsOn[i].elem);
    return index;
}

void MapperControl::armMappingFunctions(int32_t count, const CNotifyParamRecordType* changed)
{
    std::lock_guard<std::mutex> guard(lock);
    for (int32_t i = 0; i < count; ++i) {
        auto it = dependents.find(key(changed[i].paramId, changed[i].elem));
        if (it == dependents.end())
            continue;
        for (int32_t index : it->second) {
            if (armed[static_cast<size_t>(index)])
                continue;
            armed[static_cast<size_t>(index)] = true;
            armedOrder.push_back(index);
        }
    }
}

int32_t MapperControl::numMappingFunctions() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int32_t>(armed.size());
}

bool MapperControl::isArmed(int32_t index) const
{
    std::lock_guard<std::mutex> guard(lock);
    return index >= 0 && static_cast<size_t>(index) < armed.size() && armed[static_cast<size_t>(index)];
}

std::vector<int32_t> MapperControl::armedFunctions() const
{
    std::lock_guard<std::mutex> guard(lock);
    return armedOrder;
}

int32_t mapperControlChangeNotification(void* clientData, int32_t count,
                                        CNotifyParamRecordType* records)
{
    SYS_ASSERT(clientData);
    static_cast<MapperControl*>(clientData)->armMappingFunctions(count, records);
    return 0;
}
