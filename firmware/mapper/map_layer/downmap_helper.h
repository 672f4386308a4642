// The map layers' helper on one block's mapper list: items are sent through it by
// the address of their record, mapping functions are subscribed through it, and a
// mapping function marks its item changed by that address.
//
// The rules every map layer follows:
// - its hookup declares its items before the subscriptions of the functions that
//   write them;
// - a mapping function reads committed values only, through dbCheckPoint with error
//   behaviour 0 (a database error stops "tmgr" through the assertion), default 0;
// - it rewrites every field it owns on each run, so the record is whole after any one
//   run (a full run after a recall runs each function once); change words and masks
//   are only ORed in.
#pragma once
#include <cstdint>

#include "mapper/long_hash_table.h"
#include "mapper/mapper_control.h"
#include "mapper/rtl_data.h"

class DownmapHelper {
public:
    explicit DownmapHelper(MapperRtlDataList& list);
    ~DownmapHelper();   // never destroyed: asserts
    DownmapHelper(const DownmapHelper&) = delete;
    DownmapHelper& operator=(const DownmapHelper&) = delete;

    // Declares the item (identifier, record, size) on the list. A second item with
    // one identifier stops the hookup (the list refuses duplicates).
    void sendDataThrough(uint32_t identifier, void* data, int32_t size);
    // In a mapping function: marks the item changed and returns it.
    MapperRtlData* publishChange(uint32_t identifier);
    // The same by the record's address; an address never sent through stops "tmgr".
    MapperRtlData* publishDataChange(void* data);
    // Subscribes the mapping function to the whole parameter (element -1).
    void subscribeToChange(uint32_t paramId, MapperMappingFunction function);
    void subscribeToChangeAt(uint32_t paramId, int32_t elem, MapperMappingFunction function);
    // Registers the parameter with the mapper under a function that writes nothing.
    void ignoreChanges(uint32_t paramId);

    MapperRtlDataList& getList() const { return list; }
    int32_t entries() const { return dataToTag->entries(); }
    // Shell: the number of records the global helper knows.
    static void showStats();

private:
    MapperRtlDataList& list;
    LongHashTable* dataToTag;   // record address -> item identifier
};

// The acquisition block's helper, made by initAcqMapper; null before.
extern DownmapHelper* downmapHelper;
