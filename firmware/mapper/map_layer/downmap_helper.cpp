/*
 * Ties a record's address to an item identifier on one mapper list, so that a mapping function can
 * open its item knowing only where its record lives. sendDataThrough fills the address table that
 * publishDataChange reads, so a record has to be declared before it is first published.
 * Subscriptions become transformers handed to the global MapperControl, which must exist by then.
 */
#include "mapper/downmap_helper.h"

#include <cstdio>

#include "mapper/mapper_assert.h"
#include "shellSym.h"

DownmapHelper* downmapHelper = nullptr;

namespace {

// Opens no item, so a notice for an ignored parameter still leads to a run but sends no record.
void nobodyCares(MapperRtlDataList&, CNotifyParamRecordType) {}

}  // namespace

DownmapHelper::DownmapHelper(MapperRtlDataList& listArg) : list(listArg), dataToTag(new LongHashTable(64)) {}

DownmapHelper::~DownmapHelper() { MAPPER_ASSERT(0, "../src/DownmapHelper.cpp, line 143"); }

void DownmapHelper::sendDataThrough(uint32_t identifier, void* data, int32_t size)
{
    dataToTag->atPut(LongHashTable::keyOf(data), static_cast<long>(identifier));
    list.addRtlData(*new MapperRtlData(static_cast<int32_t>(identifier), data, size));
}

MapperRtlData* DownmapHelper::publishChange(uint32_t identifier)
{
    return list.openDataForWrite(static_cast<int32_t>(identifier));
}

MapperRtlData* DownmapHelper::publishDataChange(void* data)
{
    return publishChange(static_cast<uint32_t>(dataToTag->at(LongHashTable::keyOf(data))));
}

void DownmapHelper::subscribeToChange(uint32_t paramId, MapperMappingFunction function)
{
    subscribeToChangeAt(paramId, -1, function);
}

void DownmapHelper::subscribeToChangeAt(uint32_t paramId, int32_t elem, MapperMappingFunction function)
{
    SYS_ASSERT(MapperControlPtr != nullptr);
    // The transformer is never freed here, because the control's table keeps its address.
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, elem}, list, function));
}

void DownmapHelper::ignoreChanges(uint32_t paramId) { subscribeToChange(paramId, &nobodyCares); }

void DownmapHelper::showStats()
{
    if (downmapHelper == nullptr) {
        std::printf("No DownmapHelper\n");
    } else {
        std::printf("DownMapHelper dataToTag[] contains %d elements.\n", static_cast<int>(downmapHelper->entries()));
    }
    std::fflush(stdout);
}

SHELL_FUNC_AS("downmapHelperShowStats", &DownmapHelper::showStats);
