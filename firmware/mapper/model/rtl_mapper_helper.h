// The acquisition block's subscription helper: receivers are declared by their
// record, consumer functions subscribe to a record or an identifier, and a consumer
// function registered without a datum gets a private identifier through which it
// is scheduled into the running or the next pass. Used at hookup and in the pass.
#pragma once
#include <cstdint>

#include "mapper/acq_rtl_data.h"
#include "mapper/long_hash_table.h"

class RtlMapperHelper {
public:
    RtlMapperHelper();
    ~RtlMapperHelper();   // never destroyed: asserts
    RtlMapperHelper(const RtlMapperHelper&) = delete;
    RtlMapperHelper& operator=(const RtlMapperHelper&) = delete;

    // A receiver of the identifier into the record, on TheAcqRtlDataList.
    void receiveDataInto(unsigned long identifier, void* data, unsigned long size, RtlResetLevels level);
    // Registers the consumer function for the datum that delivers the record; a
    // record nobody receives into is an assertion failure.
    void subscribeToData(void* data, ConsFuncObjectInterface* consFunc, SchedPriority priority);
    // The same when the record is known; otherwise nothing. Whether it subscribed.
    bool subscribeIfData(void* data, ConsFuncObjectInterface* consFunc, SchedPriority priority);
    void subscribeToChange(unsigned long identifier, ConsFuncObjectInterface* consFunc, SchedPriority priority);
    // Registers the consumer function under a private identifier of its own.
    void addCallback(ConsFuncObjectInterface* consFunc, SchedPriority priority);
    ConsFuncObjectInterface* makeSchedulerOn(ConsFuncObjectInterface* consFunc, SchedPriority priority);
    // Queues a consumer function registered through addCallback.
    void schedule(ConsFuncObjectInterface* consFunc);
    void publishChange(unsigned long identifier);

    int32_t dataEntries() const { return dataToTag->entries(); }
    int32_t callbackEntries() const { return callbackToTag->entries(); }
    // Shell: the sizes of the global helper's tables.
    static void showStats();

private:
    LongHashTable* dataToTag;       // record address -> datum identifier
    LongHashTable* callbackToTag;   // consumer function address -> private identifier
};

// Made by the acquisition block's init; null before.
extern RtlMapperHelper* rtlMapperHelper;

// The acquisition block's init of its model support: intObjects (300 buckets) and
// rtlMapperHelper, made anew (the dispatcher they register with is made anew too).
void acqModelSupportInit();
