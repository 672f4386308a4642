// The mapper's control object: its mapping functions, the (parameter, element)
// pairs each one depends on, and which of them the last transactions armed.
// Adding a mapping function registers its pairs for change notification, so the
// transaction manager tells the mapper when one of them changes.
#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "paramdb/change_notify_records.h"
#include "paramdb/change_notify_registry.h"

class MapperControl {
public:
    // registry: the mapper's change-notification registry of the database.
    explicit MapperControl(ChangeNotifyRegistry* registry);
    MapperControl(const MapperControl&) = delete;
    MapperControl& operator=(const MapperControl&) = delete;

    // A mapping function depending on count pairs; returns its index in the table.
    int32_t addMappingFunction(int32_t count, const CNotifyParamRecordType* dependsOn);
    // Arms every mapping function that depends on one of the pairs (each once).
    void armMappingFunctions(int32_t count, const CNotifyParamRecordType* changed);

    int32_t numMappingFunctions() const;
    bool isArmed(int32_t index) const;
    // The armed mapping functions in the order they were armed.
    std::vector<int32_t> armedFunctions() const;

    // In "tmgr" after a transaction's notification: runs the armed mapping
    // functions once each (all of them, in table order, with the second form)
    // under one mapper sequence tag, then disarms them (mapper_mapping_run.cpp).
    void executeMappingFunctions();
    void executeAllMappingFunctions();

private:
    static uint64_t key(uint32_t paramId, int32_t elem)
    {
        return (static_cast<uint64_t>(paramId) << 32) | static_cast<uint32_t>(elem);
    }

    ChangeNotifyRegistry* registry;
    // Functions are added by the mapper's own start-up while "tmgr" may arm.
    mutable std::mutex lock;
    std::unordered_map<uint64_t, std::vector<int32_t>> dependents;
    std::vector<bool> armed;
    std::vector<int32_t> armedOrder;
};

extern MapperControl* MapperControlPtr;

// The mapper's notification function; clientData is its MapperControl. Returns 0.
int32_t mapperControlChangeNotification(void* clientData, int32_t count,
                                        CNotifyParamRecordType* records);
