// The mapper control: the table of transformers (a mapping function bound to one
// parameter element and one block's list), armed by the transaction manager's
// change notices and run, in "tmgr", under one transaction identifier per run.
#pragma once
#include <cstdint>

#include "mapper/rtl_data.h"
#include "paramdb/change_notify_records.h"
#include "paramdb/change_notify_registry.h"

typedef void (*MapperMappingFunction)(MapperRtlDataList& list, CNotifyParamRecordType record);

class MapperTransformer {
public:
    MapperTransformer(uint32_t paramId, MapperRtlDataList& list, MapperMappingFunction function);
    MapperTransformer(CNotifyParamRecordType record, MapperRtlDataList& list, MapperMappingFunction function);
    void execute() { mappingFunction(consumerAggregate, dependentRecord); }
    CNotifyParamRecordType depID() const { return dependentRecord; }
    MapperRtlDataList& conAgg() const { return consumerAggregate; }

private:
    CNotifyParamRecordType dependentRecord;
    MapperRtlDataList& consumerAggregate;
    MapperMappingFunction mappingFunction;
};

constexpr int32_t MAX_RTL_DATA_LISTS = 5;
constexpr int32_t MAPPER_MAX_TRANSFORMERS = 1300;
constexpr int32_t MAPPER_MAX_ARMED = 50;
// The mapper's sequence-tag slot: its value is the running run's identifier.
constexpr int MAPPER_SEQUENCE_TAG = 1;

class MapperControl {
public:
    // registry: the mapper's change-notification registry of the database.
    explicit MapperControl(ChangeNotifyRegistry* registry);
    MapperControl(const MapperControl&) = delete;
    MapperControl& operator=(const MapperControl&) = delete;

    // Registers the control as change-notification client 0xC000.
    void initialize();
    void addTransformer(MapperTransformer& transformer);
    int32_t changeNotification(int32_t count, const CNotifyParamRecordType* records);
    void executeMappingFunctions();
    void executeAllMappingFunctions();
    bool isExecutingAll() const { return executingAll != 0; }
    void dumptranslist();

    int32_t numTransformers() const { return numEntries; }
    int32_t listCount() const { return numMapperRtlDataLists; }
    uint64_t getTransactionId() const { return transactionId; }

private:
    struct Entry {
        uint32_t paramId;
        int32_t elem;
        MapperTransformer* transformer;
        int32_t armed;
    };

    void beginRun();
    void endRun();

    ChangeNotifyRegistry* registry;
    uint64_t transactionId = 1;
    MapperRtlDataList* lists[MAX_RTL_DATA_LISTS] = {};
    int32_t numMapperRtlDataLists = 0;
    Entry table[MAPPER_MAX_TRANSFORMERS] = {};
    int32_t numEntries = 0;
    uint8_t changesPending = 0;
    Entry* armedList[MAPPER_MAX_ARMED] = {};
    int32_t armedCount = 0;
    int32_t executingAll = 0;
};

extern MapperControl* MapperControlPtr;

// The registered notification function; object is the MapperControl. Returns 0.
int32_t mapperControlChangeNotification(void* object, int32_t count, CNotifyParamRecordType* records);
// Shell: logs the transformer table of MapperControlPtr.
void mapperControlDumpTransList(MapperControl* obj);
void mapperControlDumpTransList();
