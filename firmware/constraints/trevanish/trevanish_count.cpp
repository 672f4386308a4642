// How many frames the acquisition takes: memory, math and the record length limit
// the count, and a count that does not fit shortens the record where it can.
#include "constraints/trevanish/trevanish_constraints.h"

#include <algorithm>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/horizontal/zvh_constraint_lib.h"
#include "constraints/timebase/timebase_constraints.h"
#include "constraints/trevanish/trevanish_ids.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/compiler/math_resources.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"

using namespace trevcons;

namespace {

// The last selectable column of the list whose length does not exceed length;
// the first selectable one when none does.
int32_t lastColumnNotLonger(const dbmsLongList& list, int32_t length)
{
    int32_t c = list.valueRangeEnd;
    while (c > list.valueRangeStart && list.values[c] > length)
        --c;
    return c;
}

}  // namespace

// Outputs: frame count, record length, pipe multiplier. Inputs: committed frame
// count (record), waveform memory, resource table, activation states, record-length
// list, two extra burdens, node block, acquisition mode, acquisition memory, pipe
// header, pipe overhead, additional queue duration.
int32_t trevanishCountConstraint(int32_t, void** args)
{
    int32_t& frames = arg<int32_t>(args, 2);
    int32_t& length = arg<int32_t>(args, 3);
    uint32_t* pipeMultiplier = &arg<uint32_t>(args, 4);
    const int32_t committed = arg<dbmsRWLongType>(args, 5).currentValue;
    const int32_t wfmMemory = arg<int32_t>(args, 6);
    const auto* resourceTable = static_cast<const dbmsBlock*>(args[7]);
    const auto* states = static_cast<const int16_t*>(args[8]);
    const dbmsLongList& columns = arg<dbmsLongList>(args, 9);
    const auto* extraA = static_cast<const int16_t*>(args[10]);
    const auto* extraB = static_cast<const int16_t*>(args[11]);
    const auto* block = static_cast<const int64_t*>(args[12]);
    const auto* acqMode = static_cast<const uint32_t*>(args[13]);
    const auto* memory = static_cast<const int32_t*>(args[14]);
    const auto* pipeHeader = static_cast<const int16_t*>(args[15]);
    const auto* pipeOverhead = static_cast<const int16_t*>(args[16]);
    const double queueDuration = arg<double>(args, 17);

    // Fewer frames always fit; a recall brings a count that fitted when it was saved.
    if (RecallInProgress || frames < committed)
        return 0;
    frames = std::min(frames, kMaxFrames);
    if (columns.numValues <= 0 || columns.valueRangeEnd < columns.valueRangeStart)
        return 0;

    const uint32_t zvh = dbDirty->getEnum(kZvhState, dbErrorAssert, kOff);
    // Negative: not even the references and the fixed part fit; no frame does.
    const int32_t mathFrames =
        std::max(calculateMaxPossibleTrevanishcount(wfmMemory, resourceTable, states, length), 0);
    int16_t rolling = 1;
    const int32_t acqFrames = calculateMaxAcqPossibleTrevanishcount(
        &length, extraA, extraB, block, acqMode, memory, pipeHeader, pipeOverhead, queueDuration, zvh,
        pipeMultiplier, &rolling, lastColumnNotLonger(columns, length));
    const int32_t fit = std::min(acqFrames, mathFrames);
    if (fit >= frames)
        return 0;

    const int32_t first = columns.valueRangeStart;
    int32_t firstLength = columns.values[first];
    if (length == firstLength) {
        frames = fit;
        return 0;
    }

    // The longest record that holds them all.
    if (rolling < 1)
        rolling = 1;
    const int32_t perRoll = (frames + rolling - 1) / rolling;
    const int32_t longest = std::min(
        calculateMaxAcqPossibleRLenForTrevanishcount(&perRoll, extraA, extraB, block, acqMode, memory,
                                                     pipeHeader, pipeOverhead, queueDuration),
        calculateMaxPossibleRecordLength(wfmMemory, resourceTable, states, frames));
    if (longest < firstLength) {
        rlTrigger = 1;
        int16_t firstRolling = 1;
        frames = std::min({frames,
                           std::max(calculateMaxPossibleTrevanishcount(wfmMemory, resourceTable, states,
                                                                       firstLength),
                                    0),
                           calculateMaxAcqPossibleTrevanishcount(&firstLength, extraA, extraB, block, acqMode,
                                                                 memory, pipeHeader, pipeOverhead,
                                                                 queueDuration, zvh, pipeMultiplier,
                                                                 &firstRolling, first)});
        if (frames != committed || longest != 0)
            length = firstLength;
        return 0;
    }
    // The time base re-selects the node of the shorter record.
    length = columns.values[lastColumnNotLonger(columns, longest)];
    rlTrigger = 1;
    return 0;
}

// Output: the code-generation order. Inputs: mode, its committed value,
// acquisition type, the order, math count (neither read), the resource table,
// the activation states.
int32_t trevanishAffectsMath(int32_t, void** args)
{
    const uint32_t mode = arg<uint32_t>(args, 3);
    const uint32_t committedMode = arg<uint32_t>(args, 4);
    const uint32_t acqType = arg<uint32_t>(args, 5);

    bool noted = false;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (notices[i].paramId) {
        case kTrevanishMode: noted = noted || mode != committedMode; break;
        case kMainRLen:
        case kMainRecLength: noted = noted || mode == kOn; break;
        case kAcqType:
        case kCount: noted = noted || (acqType == kAcqTrevanish && mode == kOn); break;
        default: CF_UNEXPECTED_NOTICE(); return 1;
        }
    }
    if (noted)
        recordLengthChangeInOrderBlock(static_cast<dbmsBlock*>(args[2]), static_cast<const dbmsBlock*>(args[8]),
                                     static_cast<const int16_t*>(args[9]));
    return 0;
}
