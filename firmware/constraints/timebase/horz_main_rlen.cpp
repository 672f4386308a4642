// The record-length node of the main time base and what follows from it.
#include "constraints/timebase/timebase_constraints.h"

#include <algorithm>

#include "constraints/constraint_support.h"
#include "constraints/horizontal/horz_cons_utility.h"
#include "constraints/horizontal/zvh_constraint_lib.h"
#include "constraints/timebase/timebase_internal.h"
#include "constraints/timebase/timebase_ids.h"
#include "diagnostics/error_reporter.h"
#include "masks/mask_selection.h"
#include "mathmeas/compiler/math_resources.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"

using namespace timebase;

namespace {

// Settles the record-length node for the time/div row in use and derives what hangs on it: length,
// trigger-position bounds, frame limits and burden. A requested length first becomes a requested
// node, then a second search decides the node in use. The two sit in separate bytes of the node
// block, so a limit can lower the node without losing the request. Row and channel combination
// come from the same block, where horzCmdrSetMainTDiv writes them. The shared flag rlTrigger tells
// whether the incoming length is a new request.
struct RLenArgs {
    int32_t* length;
    int64_t* block;
    double* posStep1;
    double* posMax1;
    double* posStep2;
    double* posMax2;
    uint32_t* limited;
    int32_t* maxFrames;
    int32_t* frames;
    double* tdiv;
    int32_t* burden;
    uint32_t* frameMultiplier;
    uint32_t trevanishMode;
    uint32_t acqMode;
    uint32_t repet;
    const int16_t* states;
    uint32_t zvh;
    const int16_t* postCharge;
    const int16_t* preCharge;
    const int32_t* availableAcqLen;
    const int16_t* recordBurden;
    const int16_t* trigSpecSize;
    int32_t wfmMemory;
    dbmsBlock* resourceTable;
    uint32_t filter;
    double queueDuration;
    int32_t* force;
};

// The cast checks nothing, so T must be the type really stored at that index.
template <typename T>
T* at(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// Pointer members refer to the caller's values, and writing through them is how results get out;
// dereferenced entries are copies taken on entry. The braces fill the struct by position, so this
// order must follow the member order.
RLenArgs unpack(void** args)
{
    return {at<int32_t>(args, 2),   at<int64_t>(args, 3),   at<double>(args, 4),
            at<double>(args, 5),    at<double>(args, 6),    at<double>(args, 7),
            at<uint32_t>(args, 8),  at<int32_t>(args, 9),   at<int32_t>(args, 10),
            at<double>(args, 11),   at<int32_t>(args, 12),  at<uint32_t>(args, 13),
            *at<uint32_t>(args, 14), *at<uint32_t>(args, 15), *at<uint32_t>(args, 16),
            // args[17]: a long the function does not use
            at<int16_t>(args, 18),  *at<uint32_t>(args, 19), at<int16_t>(args, 20),
            at<int16_t>(args, 21),  at<int32_t>(args, 22),  at<int16_t>(args, 23),
            at<int16_t>(args, 24),  *at<int32_t>(args, 25), at<dbmsBlock>(args, 26),
            *at<uint32_t>(args, 27), *at<double>(args, 28),  at<int32_t>(args, 29)};
}

// A notice for a parameter outside this list makes the set return 1, so a new trigger has to be
// added here too.
bool acceptedTrigger(uint32_t paramId)
{
    switch (paramId) {
    case kActivationState:
    case kPostCharge:
    case kTrevanishMode:
    case kRepet:
    case kAcqMode:
    case kMainRLen:
    case kPreCharge:
    case kMainTBnode:
    case kMaxPossibleRecordLength:
    case kRecordBurden:
    case kZvhState:
    case kMainTriggerType:
    case kAvailableAcqLen:
    case kSerialCode:
    case kSizeOfAcqTrigSpec:
    case kSerialBitRate:
    case kAdditionalQueDuration: return true;
    default: return false;
    }
}

// The options of the node searches: what the node block keeps, and what the
// library is handed.
void options(const RLenArgs& a, uint32_t* stored, uint32_t* searched)
{
    // The order decides: segmented mode wins, so kOn with kAcqEt gives 0xC0 and not 0x42. Only the
    // last branch lets the two values differ: sampling that is neither kAcqRt nor kAcqEt keeps
    // 0x40 in the block but searches with 0x42.
    if (a.trevanishMode == kOn)
        *stored = *searched = 0xC0;
    else if (a.repet == kAcqEt || a.acqMode == kDigWfmDB)
        *stored = *searched = 0x42;
    else {
        *stored = 0x40;
        *searched = a.repet == kAcqRt ? 0x40 : 0x42;
    }
    // The exclusions go on top of either base: high resolution turns 0x40 into 0x48, envelope
    // turns 0x42 into 0x52.
    uint32_t exclude = 0;
    if (a.acqMode == kDigHiRes)
        exclude |= HC_OPT_EXCL_LONG;
    if (a.acqMode == kDigPkDetect || a.acqMode == kDigEnvelope)
        exclude |= HC_OPT_EXCL2;
    *stored |= exclude;
    *searched |= exclude;
}

// The node of the row closest to the requested length, ties to the longer one.
int32_t nodeForLength(const int32_t* lengths, int32_t first, int32_t last, int32_t requested)
{
    // An empty list arrives with last below first, as the caller's 0 and -1; raising last makes
    // the result first.
    last = std::max(first, last);
    int32_t n = first;
    while (n < last && lengths[n] < requested)
        ++n;
    // The loop stops at the first entry not below the request, which needs ascending lengths.
    // Between 500 and 1000, a request of 749 steps back to 500 (249 against 251), while 750 stays
    // at 1000. A request beyond the last entry stays on that entry.
    if (n > first && lengths[n] >= requested &&
        requested - lengths[n - 1] < lengths[n] - requested)
        --n;
    return n;
}

}  // namespace

// Returns 0 when the set is taken and 1 when it is refused. The refusals at the end come after the
// arguments were written, so their contents do not count after a 1.
int32_t horzCmdrSetMainRLen(int32_t, void** args)
{
    RLenArgs a = unpack(args);
    const int32_t before = *a.length;

    // Stands before any shared flag or node byte is touched, so this refusal leaves them as they
    // were.
    if (a.filter == kOn && !RecallInProgress &&
        *a.length != getOpticalStanRecLen(tbSelectedStandardMask())) {
        ErrorReporterPtr->addError(kErrOpticalFiltering);
        return 1;
    }

    const int32_t maxLength =
        calculateMaxPossibleRecordLength(a.wfmMemory, a.resourceTable, a.states, 1);

    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId == kMainRLen || notices[i].paramId == kMainTBnode)
            *a.force = -9;
    }
    // A client's own record length is a request, as the record-length pseudo
    // parameter's write would make it: wherever it stood in the batch, and whichever
    // of this function's lists runs first.
    if (CmgrSetByRequest(kMainRLen) && !RecallInProgress)
        rlTrigger = 1;

    // chTrigger is read by horzCmdrSetMainTDiv, whose next run then recounts the channels. Outside
    // a recall, zvh being on cancels even a request raised just above, and the requested node
    // stays.
    if (RecallInProgress) {
        rlTrigger = 1;
        chTrigger = 1;
    } else if (a.zvh == kOn) {
        rlTrigger = 0;
    }

    for (int32_t i = 0; i < cfNoticeCount(args); ++i)
        if (!acceptedTrigger(notices[i].paramId)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }

    uint32_t stored = 0, searched = 0;
    options(a, &stored, &searched);
    tbSetByte(a.block, tbOptions, stored);

    const int32_t chanComb = static_cast<int32_t>(horzNodeBlockByte(*a.block, tbChanComb));
    const uint32_t row = horzNodeBlockByte(*a.block, tbRow);
    // Without a new request the requested node is left alone, so the search below starts again
    // from what was asked for, not from a node lowered earlier.
    if (rlTrigger) {
        int32_t lengths[HC_MAX_RLEN_SETTINGS] = {};
        int32_t first = 0, last = -1;
        horzLengthList(chanComb, static_cast<int32_t>(row),
                       static_cast<int32_t>(horzNodeBlockByte(*a.block, tbRequestedNode)), maxLength,
                       static_cast<int32_t>(searched), lengths, &first, &last, a.queueDuration, a.zvh);
        tbSetByte(a.block, tbRequestedNode,
                  static_cast<uint32_t>(nodeForLength(lengths, first, last, *a.length)));
        // The request is used up; left set, the next run for another reason would take the length
        // in use as a request.
        rlTrigger = 0;
    }

    uint32_t foundRow = row;
    int32_t node = 0;
    const int32_t lowered = horzFindNode(static_cast<uint32_t>(chanComb), row,
                                         static_cast<int32_t>(horzNodeBlockByte(*a.block, tbRequestedNode)),
                                         maxLength, static_cast<int32_t>(searched), &foundRow, &node,
                                         a.zvh, a.queueDuration);
    *a.limited = lowered ? kTrue : kFalse;

    const int32_t length = horzLength(chanComb, static_cast<int32_t>(row), node, a.zvh);
    if (length != before)
        *a.force = -9;
    *a.length = length;

    *a.tdiv = tbNodeTDiv(static_cast<uint32_t>(chanComb), row, static_cast<uint32_t>(node), a.zvh);
    tbSetByte(a.block, tbNode, static_cast<uint32_t>(node));
    // In percent of the record: 1000 points give a largest position of 99.9 and a step of 99.9 /
    // 999 = 0.1. The length must be above 1 for the division.
    const double largest = 100.0 - 100.0 / length;
    const double step = largest / (length - 1);
    *a.posStep1 = *a.posStep2 = step;
    *a.posMax1 = *a.posMax2 = largest;

    int16_t rollingFactor = 1;
    const int32_t acqFrames = calculateMaxAcqPossibleTrevanishcount(
        &length, a.postCharge, a.preCharge, a.block, &a.acqMode, a.availableAcqLen, a.recordBurden,
        a.trigSpecSize, a.queueDuration, a.zvh, a.frameMultiplier, &rollingFactor, -1);
    *a.maxFrames = acqFrames;
    // Negative: not even the references and the fixed part fit; no frame does.
    const int32_t frames = std::min(
        acqFrames, std::max(calculateMaxPossibleTrevanishcount(a.wfmMemory, a.resourceTable, a.states, length), 0));
    // Only lowers the count. The limit reported in maxFrames is that of the acquisition memory
    // alone, while the count also has to fit the waveform memory.
    if (*a.frames > frames)
        *a.frames = frames;

    *a.burden = horzBurden(chanComb, static_cast<int32_t>(row), node, a.zvh, a.queueDuration);

    // before is the incoming length, which may itself be a request: a batch asking for one point
    // more than the length in use and ending with a gate width is refused when the search returns
    // to the old length.
    if (length != before && !RecallInProgress &&
        (CmgrInitialTriggeringParam == kSpectralUIgateWidth ||
         CmgrInitialTriggeringParam == kSpectralGateWidth))
        return 1;
    return maxLength < length ? 1 : 0;
}
