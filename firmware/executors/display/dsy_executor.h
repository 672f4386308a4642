// The display executor ("aDsyExecutor", type DsyExecutorII), an Executor: it asks the
// slot manager for consistent sets of the displayed traces (live channels and math
// with read id 100, references 102, the histogram 103; the math group, 101, is never
// read), draws each granted set in its next pass and releases it at once, applies
// the display settings its net manager hands it, and runs the display's work on the
// execution timer's fast and slow lists.
//
// The pass cycle: dsyNextCycle in WaitForInfo posts dsyPrepped and enters
// WaitForPrepped, where dsyPrepped draws what was granted (workLiveWfms), runs the
// frame-end hook (one tick) and posts dsyNextCycle again. While a fast-raster frame
// is in progress the pass ends with processZvh, the display's share of the frame
// handshake with "aAcqZvhExecutor" (set-up, transfer start on dsyReadyForDIMStart,
// inputAvailable on dsyDIMDone); every zvhDsyAbort is answered with one
// zvhDsyAborted after dsySdtAbortZVH (reasons 0-3).
#pragma once
#include <cstdint>

#include "executive/exec_records.h"
#include "executive/src/executor.h"
#include "sdt.h"

// One consistent-set record per read group.
struct CSetInfo {
    SlotReqList slotReqList;
    SlotDataList grantList;
    TimestampStructType timeStamp;
    int32_t group = 0;
    int32_t readReqId = 0;
    int32_t readPending = 0;

    CSetInfo() = default;
    CSetInfo(const SlotReqList& slots, const SlotDataList& grants, const TimestampStructType& stamp, int32_t group,
             int32_t readReqId)
        : slotReqList(slots), grantList(grants), timeStamp(stamp), group(group), readReqId(readReqId)
    {
    }
    friend bool operator==(const CSetInfo&, const CSetInfo&) = default;
};

constexpr int32_t DSY_GROUP_LIVE = 0;
constexpr int32_t DSY_GROUP_MATH = 1;
constexpr int32_t DSY_GROUP_STATIC = 2;
constexpr int32_t DSY_GROUP_HISTO = 3;
constexpr int32_t DSY_GROUPS = 4;
constexpr int32_t DSY_READ_REQ_ID_BASE = 100;
constexpr int32_t DSY_READ_TIMEOUT_WORD = 99999900;

struct DsyExecutorVars : ExecutorVars {
    SDL_PId ownPid;
    uint64_t lastTransactionSeen;
    CSetInfo sets[DSY_GROUPS];
    int32_t fastTimerRegistered;
    int32_t slowTimerRegistered;
    int32_t lastGrantReqId;
    TimestampStructType lastGrantTimestamp;
    SlotDataList lastGrantData;
};

extern xProcessType dsyExecutorIIType;
extern const xInstanceSet aDsyExecutorSet;
// Debug switch: traces each new settings transaction; only adds log lines.
extern int32_t slotLogDebug;
// 1 from the end of a pass that found nothing to draw (no set read, held or still
// to show, no fast-raster frame) until settings or a grant arrive: meanwhile the
// executor touches neither the trace engine nor the planes.
extern volatile int32_t dsyExecIdle;

// The executor's settings pass over a change list: each known display id calls its
// sync entry (ids outside the table, 0 among them, are skipped), then
// dsySyncingDone.
void dsyExecApplyChanges(const int32_t* ids, int32_t count);
