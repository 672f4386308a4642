/*
 * Connects records and consumer functions to the acquisition dispatcher through two address-keyed
 * tables. One table leads from a record to the datum that fills it, the other from a consumer
 * function to its private identifier. Records must be received before they are subscribed to, and
 * consumer functions registered before they are scheduled. Scheduling looks up the private
 * identifier and queues it with the dispatcher.
 */
#include "mapper/rtl_mapper_helper.h"

#include <cstdio>

#include "mapper/int_objects.h"
#include "mapper/mapper_assert.h"
#include "shellSym.h"

RtlMapperHelper* rtlMapperHelper = nullptr;

RtlMapperHelper::RtlMapperHelper() : dataToTag(new LongHashTable(100)), callbackToTag(new LongHashTable(300)) {}

RtlMapperHelper::~RtlMapperHelper() { SYS_ASSERT(0); }

void RtlMapperHelper::receiveDataInto(unsigned long identifier, void* data, unsigned long size, RtlResetLevels level)
{
    void* aDatum = data;
    MAPPER_ASSERT(aDatum != NULL, "../src/RtlMapperHelper.cpp, line 53");
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(level, static_cast<int32_t>(identifier), data, static_cast<int32_t>(size)));
    // Receiving into the same record again replaces its identifier here, so later subscriptions
    // follow the newest datum while earlier ones keep theirs.
    dataToTag->atPut(LongHashTable::keyOf(data), static_cast<long>(identifier));
}

void RtlMapperHelper::subscribeToData(void* data, ConsFuncObjectInterface* consFunc, SchedPriority priority)
{
    void* aDatum = data;
    MAPPER_ASSERT(aDatum != NULL, "../src/RtlMapperHelper.cpp, line 79");
    const long identifier = dataToTag->at(LongHashTable::keyOf(data));
    TheAcqConsFuncDataDispatcher.addConsFunc(priority, static_cast<int32_t>(identifier), consFunc);
}

bool RtlMapperHelper::subscribeIfData(void* data, ConsFuncObjectInterface* consFunc, SchedPriority priority)
{
    // Checked first because subscribeToData asserts on an unknown record.
    if (!dataToTag->containsKey(LongHashTable::keyOf(data)))
        return false;
    subscribeToData(data, consFunc, priority);
    return true;
}

void RtlMapperHelper::subscribeToChange(unsigned long identifier, ConsFuncObjectInterface* consFunc,
                                        SchedPriority priority)
{
    ConsFuncObjectInterface* aCommand = consFunc;
    MAPPER_ASSERT(aCommand != NULL, "../src/RtlMapperHelper.cpp, line 109");
    // Goes straight to the dispatcher by identifier, so no record needs to be declared.
    TheAcqConsFuncDataDispatcher.addConsFunc(priority, static_cast<int32_t>(identifier), consFunc);
}

void RtlMapperHelper::addCallback(ConsFuncObjectInterface* consFunc, SchedPriority priority)
{
    const int32_t identifier = TheAcqConsFuncDataDispatcher.addConsFunc(priority, consFunc);
    // Registering the same consumer function twice keeps only the last private identifier for
    // schedule().
    callbackToTag->atPut(LongHashTable::keyOf(consFunc), identifier);
}

ConsFuncObjectInterface* RtlMapperHelper::makeSchedulerOn(ConsFuncObjectInterface* consFunc, SchedPriority priority)
{
    addCallback(consFunc, priority);
    return consFunc;
}

void RtlMapperHelper::schedule(ConsFuncObjectInterface* consFunc)
{
    ConsFuncObjectInterface* aCommand = consFunc;
    MAPPER_ASSERT(aCommand != NULL, "../src/RtlMapperHelper.cpp, line 133");
    // Only addCallback fills this table; a consumer function that was merely subscribed to data or
    // a change has no entry, and the lookup asserts.
    publishChange(static_cast<unsigned long>(callbackToTag->at(LongHashTable::keyOf(consFunc))));
}

void RtlMapperHelper::publishChange(unsigned long identifier)
{
    TheAcqConsFuncDataDispatcher.queueConsFunc(static_cast<int32_t>(identifier));
}

void RtlMapperHelper::showStats()
{
    if (rtlMapperHelper == nullptr) {
        std::printf("No RtlMapperHelper\n");
    } else {
        std::printf("dataToTag contains %d entries\n", static_cast<int>(rtlMapperHelper->dataEntries()));
        std::printf("callbackToTag contains %d entries\n", static_cast<int>(rtlMapperHelper->callbackEntries()));
    }
    std::fflush(stdout);
}

void acqModelSupportInit()
{
    // Earlier objects are left allocated, since their destructors assert. The new tables start
    // empty, so receivers and callbacks must be registered again before use.
    intObjects = new IntObjects(300);
    rtlMapperHelper = new RtlMapperHelper();
}

SHELL_FUNC_AS("rtlMapperHelperShowStats", &RtlMapperHelper::showStats);
