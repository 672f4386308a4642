#include "constraints/horizontal/zvh_constraint_lib.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "constraints/conversions/wfm_enum.h"
#include "constraints/horizontal/horz_lib_ids.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"

using namespace horzlib;

const ZvhConstraintEntry zvhConstraintTableSample[HC_MAX_TDIV_SETTINGS] = {
    {500, 1, 200, 292},      {500, 1, 160, 292},      {500, 1, 80, 292},       {500, 1, 40, 292},
    {500, 1, 32, 292},       {500, 1, 20, 292},       {500, 1, 8, 292},        {500, 1, 4, 292},
    {500, 1, 2, 292},        {500, 1, 1, 292},        {1000, 1, 2, 292},       {2500, 1, 5, 292},
    {5000, 1, 10, 292},      {5000, 3, 10, 292},      {5000, 5, 10, 292},      {5000, 7, 10, 273},
    {12500, 7, 25, 273},     {25000, 7, 50, 273},     {50000, 7, 100, 273},    {125000, 7, 250, 273},
    {250000, 7, 500, 273},   {500000, 7, 1000, 273},  {500000, 11, 1000, 273}, {1000000, 11, 2000, 273},
    {1000000, 13, 2000, 273}, {1000000, 16, 2000, 273}, {1000000, 19, 2000, 273}, {1000000, 22, 2000, 273},
    {1000000, 26, 2000, 273}, {1000000, 29, 2000, 273}, {1000000, 33, 2000, 273}, {1000000, 37, 2000, 273},
    {1000000, 41, 2000, 273}, {1000000, 44, 2000, 273}, {1000000, 48, 2000, 273}, {1000000, 50, 2000, 273},
    {1000000, 51, 2000, 273},
};

const ZvhConstraintEntry zvhConstraintTablePkDetect[HC_MAX_TDIV_SETTINGS] = {
    {500, 1, 200, 292},      {500, 1, 160, 292},      {500, 1, 80, 292},       {500, 1, 40, 292},
    {500, 1, 32, 292},       {500, 1, 20, 292},       {500, 1, 8, 292},        {500, 1, 4, 292},
    {500, 1, 2, 292},        {500, 1, 1, 292},        {1000, 1, 1, 292},       {1000, 3, 1, 292},
    {2000, 3, 2, 292},       {5000, 3, 5, 292},       {5000, 5, 5, 292},       {5000, 7, 5, 273},
    {10000, 8, 10, 273},     {20000, 8, 20, 273},     {40000, 8, 40, 273},     {100000, 8, 100, 273},
    {200000, 8, 200, 273},   {400000, 8, 400, 273},   {500000, 11, 500, 273},  {1000000, 11, 1000, 273},
    {1000000, 13, 1000, 273}, {1000000, 16, 1000, 273}, {1000000, 19, 1000, 273}, {1000000, 22, 1000, 273},
    {1000000, 26, 1000, 273}, {1000000, 29, 1000, 273}, {1000000, 33, 1000, 273}, {1000000, 37, 1000, 273},
    {1000000, 41, 1000, 273}, {1000000, 44, 1000, 273}, {1000000, 48, 1000, 273}, {1000000, 50, 1000, 273},
    {1000000, 51, 1000, 273},
};

namespace {

constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();
constexpr int kLiveWfms = 8;   // channels and math; references follow
// Pipes are 16-bit where a record's memory is counted; the doubling stops short of that.
constexpr uint32_t kMaxPipeMultiplier = 4096;

}  // namespace

uint8_t zvhHorzKey(int32_t, int32_t row)
{
    return row > 8 ? HC_KEY_FULL_RT : HC_KEY_ET;
}

int32_t zvhHorzLengthWithAcqMode(int32_t, int32_t row, int32_t, uint32_t mask)
{
    return (mask & 0x10 ? zvhConstraintTablePkDetect : zvhConstraintTableSample)[row].length;
}

int32_t zvhHorzLength(int32_t chanComb, int32_t row, int32_t node)
{
    const uint32_t mode = dbDirty->getEnum(kAcqModeParam, dbErrorAssert, 0);
    return zvhHorzLengthWithAcqMode(chanComb, row, node, mode == kDigPkDetect ? 0x10 : 0);
}

int32_t zvhHorzLengthList(int32_t chanComb, int32_t row, int32_t reqNode, int32_t, int32_t mask,
                          int32_t lengths[HC_MAX_RLEN_SETTINGS], int32_t* first, int32_t* last)
{
    lengths[0] = zvhHorzLengthWithAcqMode(chanComb, row, reqNode, static_cast<uint32_t>(mask));
    for (int32_t i = 1; i < HC_MAX_RLEN_SETTINGS; ++i)
        lengths[i] = 0;
    *first = 0;
    *last = 0;
    return lengths[0];
}

int32_t zvhHorzFindNode(uint32_t chanComb, uint32_t row, uint32_t reqNode, int32_t, int32_t,
                        uint32_t* outRow, int32_t* outNode)
{
    HORZ_ASSERT(reqNode < HC_MAX_RLEN_SETTINGS, "reqRes >= 0 && reqRes < HC_MAX_RLEN_SETTINGS",
                "../src/zvhConstraintLib.cpp, line 304");
    HORZ_ASSERT(row < HC_MAX_TDIV_SETTINGS, "reqTdiv >= 0 && reqTdiv < HC_MAX_TDIV_SETTINGS",
                "../src/zvhConstraintLib.cpp, line 305");
    HORZ_ASSERT(chanComb < HC_CHANS_COMBINATIONS, "chAct >= 0 && chAct < HC_CHANS_COMBINATIONS",
                "../src/zvhConstraintLib.cpp, line 306");
    *outRow = row;
    *outNode = 0;
    return 0;
}

void zvhHorzNodeWithAcqMode(HorzNode* out, int32_t chanComb, int32_t row, int32_t,
                            uint32_t acqMode)
{
    const ZvhConstraintEntry& e =
        (acqMode == kDigPkDetect && row > 9 ? zvhConstraintTablePkDetect : zvhConstraintTableSample)[row];
    out->lng = e.length;
    out->key = zvhHorzKey(chanComb, row);
    out->etr = row <= 8 ? e.etr : 1;
    out->ilv = 1;
    out->div = 10.0f;
    out->si = static_cast<uint8_t>(e.si);
}

void zvhHorzNode(HorzNode* out, int32_t chanComb, int32_t row, int32_t node, int32_t)
{
    zvhHorzNodeWithAcqMode(out, chanComb, row, node,
                           dbCheckPoint->getEnum(kAcqModeParam, dbErrorAssert, 0));
}

int32_t* trevanishFrameAdjust(int32_t* a, int32_t* b, int32_t* c, int32_t delta)
{
    *a += delta;
    *b += delta;
    *c += delta;
    return a;
}

int32_t* trevanishMultipleAdjust(int32_t* a, int32_t* b, int32_t delta)
{
    *a += delta;
    *b += delta;
    return a;
}

namespace {

void clampFrame(int32_t* frame, int64_t maximum)
{
    *frame = static_cast<int32_t>(std::clamp<int64_t>(*frame, 0, std::max<int64_t>(maximum, 0)));
}

// Frame limits of the twelve waveforms: channels and math from live, references from ref.
void setLimits(dbmsInOutAllArrayDataType* limits, int64_t liveMin, int64_t liveMax, int64_t refMin,
               int64_t refMax)
{
    if (limits == nullptr || limits->values == nullptr)
        return;
    const int32_t count = std::min<int32_t>(limits->count, MAXWFMS);
    for (int32_t i = 0; i < count; ++i) {
        dbmsRWLongType& record = limits->values[i].longData;
        record.minValue = static_cast<int32_t>(i < kLiveWfms ? liveMin : refMin);
        record.maxValue = static_cast<int32_t>(i < kLiveWfms ? liveMax : refMax);
    }
}

// The frame count that bounds a group: the smallest positive count of its waveforms
// that are on; a 0 count gives 1; none gives no limit.
int32_t groupCount(const int32_t* counts, const int16_t* onStates, int first, int last)
{
    int32_t result = kNoLimit;
    for (int i = first; i <= last; ++i) {
        if (onStates[i] == 0)
            continue;
        if (counts[i] == 0)
            return 1;
        if (counts[i] > 0)
            result = std::min(result, counts[i]);
    }
    return result;
}

// Moves a pair of tracked frames down together so that each is within its maximum.
void adjustPair(int32_t* live, int32_t* ref, int64_t liveMax, int64_t refMax)
{
    const int64_t e = std::min<int64_t>({0, liveMax - *live, refMax - *ref});
    if (e != 0) {
        trevanishMultipleAdjust(live, ref, static_cast<int32_t>(e));
        clampFrame(live, liveMax);
        clampFrame(ref, refMax);
    }
}

void pairLimits(dbmsInOutAllArrayDataType* limits, int32_t live, int32_t ref, int64_t liveMax,
                int64_t refMax)
{
    const int64_t low = std::min(live, ref);
    const int64_t span = std::min(liveMax - live, refMax - ref);
    setLimits(limits, live - low, live + span, ref - low, ref + span);
}

}  // namespace

void trevanishTrackAdjust(int32_t* selFrame, int32_t* liveFrame, int32_t* refFrame,
                          dbmsInOutAllArrayDataType* selLimits, dbmsRWLongType* selRecord,
                          const uint32_t* source, const uint32_t* trackMode,
                          const uint32_t* acqType, const int16_t* onStates,
                          const int32_t* mathCounts, const int32_t* refCounts,
                          const int32_t* liveCount, dbmsInOutAllArrayDataType* pairBLimits,
                          int32_t* pairBLive, int32_t* pairBRef,
                          dbmsInOutAllArrayDataType* pairALimits, int32_t* pairALive,
                          int32_t* pairARef)
{
    int32_t counts[MAXWFMS];
    for (int i = 0; i < 4; ++i) {
        counts[i] = RecallInProgress ? -1 : *liveCount;
        counts[4 + i] = mathCounts[i];
        counts[8 + i] = refCounts[i];
    }

    int32_t sourceCount = kNoLimit, liveGroup = kNoLimit, refGroup = kNoLimit;
    if (*acqType == kAcqTrevanish) {
        const uint16_t index = convertWfmEnumToIndex(*source);
        if (index < MAXWFMS && onStates[index] != 0) {
            const int32_t c = counts[index];
            sourceCount = c == 0 ? 1 : (c < 0 ? kNoLimit : c);
        }
        liveGroup = groupCount(counts, onStates, 0, kLiveWfms - 1);
        refGroup = groupCount(counts, onStates, kLiveWfms, MAXWFMS - 1);
    }
    const int64_t vMax = int64_t{sourceCount} - 1;
    const int64_t wMax = int64_t{liveGroup} - 1;
    const int64_t tMax = int64_t{refGroup} - 1;

    if (*trackMode == kTrevanishLive) {
        clampFrame(selFrame, vMax);
        clampFrame(liveFrame, wMax);
        clampFrame(refFrame, tMax);
        selRecord->minValue = 0;
        selRecord->maxValue = static_cast<int32_t>(vMax);
        clampFrame(pairBLive, wMax);
        clampFrame(pairBRef, tMax);
        clampFrame(pairALive, wMax);
        clampFrame(pairARef, tMax);
        setLimits(selLimits, 0, wMax, 0, tMax);
        setLimits(pairBLimits, 0, wMax, 0, tMax);
        setLimits(pairALimits, 0, wMax, 0, tMax);
        return;
    }

    if (*acqType == kAcqTrevanish) {
        const int64_t d = std::min<int64_t>({0, vMax - *selFrame, wMax - *liveFrame, tMax - *refFrame});
        if (d != 0) {
            trevanishFrameAdjust(selFrame, liveFrame, refFrame, static_cast<int32_t>(d));
            clampFrame(selFrame, vMax);
            clampFrame(liveFrame, wMax);
            clampFrame(refFrame, tMax);
        }
        adjustPair(pairALive, pairARef, wMax, tMax);
        adjustPair(pairBLive, pairBRef, wMax, tMax);
    }

    // Limits within which every tracked frame stays between 0 and its maximum.
    const int64_t low = std::min({*selFrame, *liveFrame, *refFrame});
    const int64_t span = std::min({vMax - *selFrame, wMax - *liveFrame, tMax - *refFrame});
    selRecord->minValue = static_cast<int32_t>(*selFrame - low);
    selRecord->maxValue = static_cast<int32_t>(*selFrame + span);
    setLimits(selLimits, *liveFrame - low, *liveFrame + span, *refFrame - low, *refFrame + span);
    pairLimits(pairALimits, *pairALive, *pairARef, wMax, tMax);
    pairLimits(pairBLimits, *pairBLive, *pairBRef, wMax, tMax);
}

int32_t determineTotalAcqMemPerRecord(int16_t pipeOverhead, int16_t pipes, int32_t recordLength,
                                      int16_t extraA, int16_t extraB, int32_t burden,
                                      int16_t sampleWidth, int16_t pipeHeader)
{
    // 32-bit products, wrapping as the board's do.
    const uint32_t sum = static_cast<uint32_t>(pipeOverhead) * static_cast<uint32_t>(pipes) +
                         static_cast<uint32_t>(recordLength) + static_cast<uint32_t>(extraA) +
                         static_cast<uint32_t>(extraB) + static_cast<uint32_t>(burden);
    return static_cast<int32_t>(static_cast<uint32_t>(sampleWidth) * sum +
                                static_cast<uint32_t>(pipeHeader) * static_cast<uint32_t>(pipes));
}

namespace {

struct BlockNode {
    int32_t chanComb;
    int32_t row;
    int32_t node;
    HorzNode data;
};

BlockNode blockNode(int64_t block, int32_t node)
{
    BlockNode b;
    b.chanComb = static_cast<int32_t>(horzNodeBlockByte(block, 3));
    b.row = static_cast<int32_t>(horzNodeBlockByte(block, 5));
    b.node = node == -1 ? static_cast<int32_t>(horzNodeBlockByte(block, 7)) : node;
    horzNode(&b.data, b.chanComb, b.row, b.node, kOff);
    return b;
}

int32_t clampToLong(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t calculateMaxAcqPossibleTrevanishcount(const int32_t* recordLength, const int16_t* extraA,
                                              const int16_t* extraB, const int64_t* nodeBlock,
                                              const uint32_t* acqMode, const int32_t* memory,
                                              const int16_t* pipeHeader,
                                              const int16_t* pipeOverhead, double queueDuration,
                                              uint32_t zvhState, uint32_t* pipeMultiplier,
                                              int16_t* rollingFactor, int32_t node)
{
    const BlockNode b = blockNode(*nodeBlock, node);
    const int32_t burden = horzBurden(b.chanComb, b.row, b.node, kOff, queueDuration);
    const int16_t sampleWidth = *acqMode == kDigHiRes ? 2 : 1;
    const uint32_t ilv = b.data.ilv;

    uint32_t w = 1;
    uint32_t perRecord = 0, available = 0;
    for (;;) {
        const uint32_t pipes = ilv * w;
        int32_t per = determineTotalAcqMemPerRecord(*pipeOverhead, static_cast<int16_t>(pipes),
                                                    *recordLength, *extraA, *extraB, burden,
                                                    sampleWidth, *pipeHeader);
        if (pipes > 1)
            per = std::max<int32_t>(per, (*pipeHeader + 768) * static_cast<int32_t>(pipes));
        perRecord = static_cast<uint32_t>(per);
        available = static_cast<uint32_t>(*memory - 32) * ilv * w - 32u;
        if (perRecord <= available || zvhState == kOn || w >= kMaxPipeMultiplier)
            break;
        w *= 2;
    }

    *pipeMultiplier = w;
    *rollingFactor = 1;
    uint32_t count = perRecord == 0 ? 0 : available / perRecord;
    const int16_t pipes = static_cast<int16_t>(ilv * w);
    const int32_t maxIlv = horzMaxInterleave(b.chanComb);
    if (EnableTrevanishRollingBrusk != 0 && (b.data.key & HC_KEY_RT) && pipes > 0 && pipes < maxIlv) {
        *rollingFactor = static_cast<int16_t>(maxIlv / pipes);
        count *= static_cast<uint32_t>(*rollingFactor);
    }
    return static_cast<int32_t>(std::min<uint32_t>(count, std::numeric_limits<int32_t>::max()));
}

int32_t calculateMaxAcqPossibleRLenForTrevanishcount(const int32_t* frames, const int16_t* extraA,
                                                     const int16_t* extraB,
                                                     const int64_t* nodeBlock,
                                                     const uint32_t* acqMode,
                                                     const int32_t* memory,
                                                     const int16_t* pipeHeader,
                                                     const int16_t* pipeOverhead,
                                                     double queueDuration)
{
    if (*frames <= 0)
        return 0;
    const BlockNode b = blockNode(*nodeBlock, -1);
    const int32_t burden = horzBurden(b.chanComb, b.row, b.node, kOff, queueDuration);
    const int16_t sampleWidth = *acqMode == kDigHiRes ? 2 : 1;
    const int64_t mem = int64_t{*memory} - 32;

    const int32_t fixed = determineTotalAcqMemPerRecord(*pipeOverhead, b.data.ilv, 0, *extraA,
                                                        *extraB, burden, sampleWidth, *pipeHeader);
    const int32_t limit =
        clampToLong((mem * b.data.ilv - int64_t{fixed} * *frames) / *frames / sampleWidth);

    int32_t options = static_cast<int32_t>(horzNodeBlockByte(*nodeBlock, 1));
    if (dbDirty->getEnum(kRepetParam, dbErrorAssert, 0) != kAcqRt)
        options |= HC_OPT_ET;
    int32_t list[HC_MAX_RLEN_SETTINGS];
    int32_t first = -1, last = -1;
    horzLengthList(b.chanComb, b.row, static_cast<int32_t>(horzNodeBlockByte(*nodeBlock, 6)), limit,
                   options, list, &first, &last, queueDuration, kOff);
    // A list whose search ended after its first node offers that node alone.
    if (last < first)
        last = first;

    for (int32_t node = last; node >= first && node >= 0; --node) {
        HorzNode n;
        horzNode(&n, b.chanComb, b.row, node, kOff);
        const int32_t per = determineTotalAcqMemPerRecord(
            *pipeOverhead, n.ilv, 0, *extraA, *extraB,
            horzBurden(b.chanComb, b.row, node, kOff, queueDuration), sampleWidth, *pipeHeader);
        int64_t need = int64_t{list[node]} + per;
        if (n.ilv > 1)
            need = std::max<int64_t>(need, int64_t{*pipeHeader + 768} * n.ilv);
        else if (need < 0)
            need = 0;
        if (need * *frames <= mem * n.ilv)
            return list[node];
    }
    return 0;
}
