// What the link hands to the objects that listen to the instrument's events. The
// calls come on the thread that opened the link, in order of registration.
#pragma once

#include <cstdint>

#include "param_info_record.h"

class LinkListener {
public:
    virtual ~LinkListener() = default;
    // One decoded change record; record is valid for the call only.
    virtual void ParamChanged(uint32_t id, int32_t index, const ParamInfoRecord& record);
    // zero1 and zero2 stand where an identifier and an index would be.
    virtual void InstrumentError(int32_t userId, int32_t errorValue, uint32_t errorType, int32_t zero1,
                                 int32_t zero2, uint32_t confirmerId, int32_t confirmerIndex);
    // Everything held may be stale: read it again.
    virtual void SyncRequested();
    // Around the messages of one read of the event channel.
    virtual void ReadBegin();
    virtual void ReadEnd();
    // Non-zero while deferred work is left.
    virtual int IdleStep();
};
