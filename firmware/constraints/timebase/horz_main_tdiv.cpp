// The time/div row of the main time base and the channel part of the node block.
#include "constraints/timebase/timebase_constraints.h"

#include <algorithm>

#include "platform/fuzzy_compare.h"
#include "constraints/constraint_support.h"
#include "constraints/horizontal/horz_cons_utility.h"
#include "constraints/timebase/timebase_internal.h"
#include "constraints/timebase/timebase_ids.h"
#include "diagnostics/error_reporter.h"
#include "masks/mask_selection.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"

using namespace timebase;

// Picks the time/div row of the main time base and keeps the channel bytes of the node block. The
// notices are checked first, then the channel bytes and queue duration are brought up to date,
// because the row search depends on both. The search walks upward to the first row that is not
// below the request and fits the memory. The requested row is stored apart from the row in use, so
// a request can return when a limit goes away. These flags are shared with horzCmdrSetMainRLen and
// start at 1, so the first run takes its incoming values as requests.
int32_t rlTrigger = 1;
// Nonzero while the incoming time/div is a new request; cleared by the row search whether or not a
// row is found.
int32_t tdTrigger = 1;
// Nonzero when the channel bytes must be recounted from the activation states; a recall sets it
// from either set function.
int32_t chTrigger = 1;

namespace {

constexpr int kNumChannels = 4;

struct TDivArgs {
    double* tdiv;
    // Read and written: the node and requested row come from here, the channel and row bytes go
    // back.
    int64_t* block;
    double* queueDuration;
    uint32_t repet;
    const int16_t* states;   // channels 1-4 first
    uint32_t trevanishMode;
    uint32_t format;
    uint32_t filter;
    uint32_t triggerType;
    uint32_t serialCode;
    double bitRate;
    const double* deskew;
    int32_t* force;
};

// Filled by position, so the indices must keep step with the member order.
TDivArgs unpack(void** args)
{
    return {static_cast<double*>(args[2]),
            static_cast<int64_t*>(args[3]),
            static_cast<double*>(args[4]),
            *static_cast<const uint32_t*>(args[5]),
            static_cast<const int16_t*>(args[6]),
            *static_cast<const uint32_t*>(args[7]),
            *static_cast<const uint32_t*>(args[8]),
            *static_cast<const uint32_t*>(args[9]),
            *static_cast<const uint32_t*>(args[10]),
            *static_cast<const uint32_t*>(args[11]),
            *static_cast<const double*>(args[12]),
            static_cast<const double*>(args[13]),
            static_cast<int32_t*>(args[14])};
}

bool active(const TDivArgs& a, int channel) { return a.states[channel] == 1; }

// Checks a channel activation against the display format and optical filtering;
// the error to report, 0 when allowed.
uint32_t activationError(const TDivArgs& a, int32_t elem)
{
    // A channel may become active in XY only if its own kWfmState is not off. A negative elem
    // tests all four channels.
    if (a.format == kDsyXyFormat) {
        for (int ch = 0; ch < kNumChannels; ++ch)
            if ((elem == ch || elem < 0) && active(a, ch) &&
                dbDirty->getEnumAt(kWfmState, static_cast<uint32_t>(ch), dbErrorAssert, 0) == kOff)
                return kErrXyActivation;
        return 0;
    }
    if (a.format == kDsyXyzFormat)
        return (elem == 3 || elem < 0) && active(a, 3) ? kErrXyzActivation : 0;
    // Ignores elem: a notice for channel 1 is refused too while any of channels 2 to 4 is active.
    if (tbOpticalFilteringFixed(a.filter) && (active(a, 1) || active(a, 2) || active(a, 3)))
        return kErrOpticalFiltering;
    return 0;
}

// While optical filtering fixes the time base, only the standard mask's time/div
// without segmented acquisition is allowed.
bool opticalTimeBaseAllowed(const TDivArgs& a)
{
    if (!tbOpticalFilteringFixed(a.filter))
        return true;
    // With no standard mask selected there is no time/div to match, so the change is refused.
    const int32_t mask = tbSelectedStandardMask();
    return mask != 0 && fuzzyDoubleCompare(*a.tdiv, getStanMaskTimePerDiv(mask)) == 0 &&
           a.trevanishMode != kOn;
}

// The spread of the active channels' deskews, counted from 0 both ways.
double deskewSpread(const TDivArgs& a)
{
    // Starting at 0 makes a single channel count: 2 ns alone gives 2 ns, and 2 ns with -1 ns gives
    // 3 ns.
    double low = 0.0, high = 0.0;
    for (int ch = 0; ch < kNumChannels; ++ch)
        if (active(a, ch)) {
            low = std::min(low, a.deskew[ch]);
            high = std::max(high, a.deskew[ch]);
        }
    return high - low;
}

// Tries only node 0 of the row. The queue duration is turned into samples: 500 points at 0.4 ns
// with a 2 ns queue need 505.
bool memoryFits(uint32_t chanComb, uint32_t row, double queueDuration)
{
    HorzNode node;
    horzNode(&node, static_cast<int32_t>(chanComb), static_cast<int32_t>(row), 0, kOff);
    const double available = static_cast<double>(dbDirty->getLong(kAvailableAcqLen, dbErrorAssert, 0)) -
                             dbDirty->getShort(kSizeOfAcqTrigSpec, dbErrorAssert, 0);
    return node.lng + queueDuration / horzSIval(node.si) <= available;
}

}  // namespace

// Returns 1 only from the notice checks, before any argument is written.
int32_t horzCmdrSetMainTDiv(int32_t, void** args)
{
    TDivArgs a = unpack(args);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (notices[i].paramId) {
        case kActivationState:
            if (uint32_t error = activationError(a, notices[i].elem)) {
                ErrorReporterPtr->addError(error);
                return 1;
            }
            chTrigger = 1;
            break;
        case kTrevanishMode:
            // Turning segmented mode off needs no check; turning it on meets the same test as a
            // new time/div and fails it while optical filtering fixes the time base.
            if (a.trevanishMode == kOff)
                break;
            [[fallthrough]];
        case kMainTDiv:
            if (!opticalTimeBaseAllowed(a)) {
                ErrorReporterPtr->addError(kErrOpticalFiltering);
                return 1;
            }
            break;
        // Nothing to refuse here, but these feed the search: the sampling mode sets the first row,
        // the others the queue duration.
        case kRepet:
        case kMainTriggerType:
        case kChannelDeskew:
        case kSerialCode:
        case kSerialBitRate: break;
        default: CF_UNEXPECTED_NOTICE(); return 1;
        }
    }

    // A client's own time/div is a request, as the time/div pseudo parameter's
    // write would make it: wherever it stood in the batch, and whichever of this
    // function's lists runs first.
    if (CmgrSetByRequest(kMainTDiv) && !RecallInProgress)
        tdTrigger = 1;
    if (RecallInProgress) {
        chTrigger = 1;
        tdTrigger = 1;
    }

    if (chTrigger) {
        uint32_t mask = 0, count = 0;
        for (int ch = 0; ch < kNumChannels; ++ch)
            if (active(a, ch)) {
                mask |= 1u << ch;
                ++count;
            }
        tbSetByte(a.block, tbChannelMask, mask);
        tbSetByte(a.block, tbNumChannels, count);
        // No channel counts like one. Channels 1 to 3 give mask 0x7, count 3 and combination 2, as
        // four channels would.
        tbSetByte(a.block, tbChanComb, count <= 1 ? 0 : count == 2 ? 1 : 2);
        chTrigger = 0;
    }
    const uint32_t chanComb = horzNodeBlockByte(*a.block, tbChanComb);
    const uint32_t node = horzNodeBlockByte(*a.block, tbNode);

    *a.queueDuration = horzQueSTrigDuration(a.triggerType, a.serialCode, a.bitRate) + deskewSpread(a);

    // Starts from the requested row, not the row in use: 5 ns/div pushed up by extra channels
    // comes back once they are off.
    const double requested =
        tdTrigger ? *a.tdiv
                  : tbNodeTDiv(chanComb, horzNodeBlockByte(*a.block, tbRequestedRow), node, kOff);

    const bool etAllowed = a.trevanishMode != kOn && a.repet != kAcqRt;
    const int32_t first = horzMinTDivIdx(static_cast<int32_t>(chanComb), etAllowed ? 1 : 0);
    for (int32_t row = first; row < HC_MAX_TDIV_SETTINGS; ++row) {
        const uint32_t r = static_cast<uint32_t>(row);
        // A request of 3 us passes over the smaller rows and takes 4 us. The fuzzy compare lets a
        // value a few rounding units above 4 us keep that row instead of moving to 10 us.
        if (fuzzyDoubleCompare(requested, horzTDiv(r)) > 0 || !memoryFits(chanComb, r, *a.queueDuration))
            continue;
        *a.tdiv = tbNodeTDiv(chanComb, r, node, kOff);
        *a.force = -9;
        // What is remembered is the row found, not the raw value: 3 us is kept as the 4 us row.
        // Runs without a new request must not change it.
        if (tdTrigger) {
            tbSetByte(a.block, tbRequestedRow, r);
            tdTrigger = 0;
        }
        tbSetByte(a.block, tbRow, r);
        return 0;
    }

    // No row takes the request: the row in use stays, and so does its time/div.
    tdTrigger = 0;
    *a.tdiv = tbNodeTDiv(chanComb, horzNodeBlockByte(*a.block, tbRow), node, kOff);
    // Still a success: the write does not fail, and the client reads back the old time/div.
    return 0;
}
