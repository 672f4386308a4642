// Acquisition type, the waveform-database (ZizIR) compatibility rules, math under
// pixel maps and the readouts' force notifications.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "constraints/acquisition/acq_constraints.h"
#include "constraints/acquisition/acq_ids.h"
#include "constraints/constraint_support.h"
#include "constraints/horizontal/horz_cons_utility.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"

using namespace acqcons;

double enterRollAtSampleInterval = 0.00105;

namespace {

// The argument array is untyped, so T has to match the stored parameter's width exactly; nothing
// checks it.
template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

constexpr int kLastRow = HC_MAX_TDIV_SETTINGS - 1;
constexpr int32_t kShortRecordLow = 100001;    // a record of this many points or
constexpr int32_t kShortRecordHigh = 249999;   // up to these rolls only below four channels

// Treats the two modes as one group, so that switching between them does not count as a change.
bool peakOrEnvelope(uint32_t mode) { return mode == kDigPkDetect || mode == kDigEnvelope; }

// The first full-screen real-time node in the rows from the one in use upwards.
bool fullScreenRealTimeNode(int32_t chanComb, int32_t row, int32_t column, uint32_t zvh, HorzNode* found)
{
    // The search starts at the row in use, so that row itself can be the answer. On false, found
    // holds the last node probed and must not be used.
    for (int r = row; r <= kLastRow; ++r) {
        horzNode(found, chanComb, r, column, zvh);
        if (found->key != HC_KEY_NONE && (found->key & HC_KEY_FULL_RT) != 0)
            return true;
    }
    return false;
}

}  // namespace

// Outputs: acquisition type, roll-permission flag, the code-generation order,
// sampling method. Inputs: node block, segmented mode, acquisition mode,
// fast-raster mode, trigger mode, one not read, the order, math count (neither
// read), optical filtering, display format, the resource table, the activation
// states. Force flags: two readouts (notify), the type (set).
int32_t acqMgrSetAcqType(int32_t, void** args)
{
    uint32_t& acqType = arg<uint32_t>(args, 2);
    uint32_t& rollAllowed = arg<uint32_t>(args, 3);
    dbmsBlock* order = static_cast<dbmsBlock*>(args[4]);
    uint32_t& samplingMethod = arg<uint32_t>(args, 5);
    const int64_t block = arg<int64_t>(args, 6);
    const uint32_t segmented = arg<uint32_t>(args, 7);
    const uint32_t acqMode = arg<uint32_t>(args, 8);
    const uint32_t zvh = arg<uint32_t>(args, 9);
    const uint32_t triggerMode = arg<uint32_t>(args, 10);
    const uint32_t opticalFiltering = arg<uint32_t>(args, 14);
    const uint32_t displayFormat = arg<uint32_t>(args, 15);
    const dbmsBlock* table = static_cast<const dbmsBlock*>(args[16]);
    const int16_t* states = static_cast<const int16_t*>(args[17]);

    // A mask recall brings the settings its mask needs, as the time base allows it.
    if (opticalFiltering == kOn && RecallInProgress == 0 && CmgrInitialTriggeringParam != kMaskRecall &&
        acqMode != kDigWfmDB) {
        // Rejected before any output is written, so the type, sampling method and force flags stay
        // as they came in.
        ErrorReporterPtr->addError(kErrOpticalFiltering);
        return 1;
    }
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        if (notices[n].paramId == kMainTBnode) {
            // The flag value -9 asks for a notification only; the value 1, used for the type
            // further down, marks a set.
            arg<int32_t>(args, 18) = -9;
            arg<int32_t>(args, 19) = -9;
        }
    }
    rollAllowed = kTrue;
    // With the initial threshold, an interval of 0.002 s is long enough to roll in sample mode but
    // not in high resolution, where the limit is 0.0021 s.
    const double rollThreshold = enterRollAtSampleInterval * (acqMode == kDigHiRes ? 2.0 : 1.0);

    // Bytes 5 and 7 are the row and column in use; the requested ones sit in bytes 4 and 6 and
    // play no part here.
    const uint32_t options = horzNodeBlockByte(block, 1);
    const uint32_t activeChannels = horzNodeBlockByte(block, 2);
    const auto chanComb = static_cast<int32_t>(horzNodeBlockByte(block, 3));
    const auto row = static_cast<int32_t>(horzNodeBlockByte(block, 5));
    const auto column = static_cast<int32_t>(horzNodeBlockByte(block, 7));
    const uint8_t flags = horzKey(chanComb, row, column, zvh);
    const int32_t length = horzLength(chanComb, row, column, zvh);
    HorzNode node;
    horzNode(&node, chanComb, row, column, zvh);
    const double interval = horzSIval(node.si);
    const bool etNode = flags != HC_KEY_NONE && (flags & HC_KEY_ET) != 0;
    const bool etAllowed = (options & HC_OPT_ET) != 0;

    HorzNode found;
    // Equivalent time needs a node of that kind, permission in the options, and no fast raster
    // outside YT format. Without permission the method is interpolation, provided a full-screen
    // real-time node exists at or above the row. Everything else samples in real time, including a
    // permitted equivalent-time node shown in fast-raster XY.
    if (etNode && etAllowed && (displayFormat == kYtFormat || zvh != kOn))
        samplingMethod = kAcqEt;
    else if (!etAllowed && etNode && fullScreenRealTimeNode(chanComb, row, column, zvh, &found))
        samplingMethod = kAcqInterp;
    else
        samplingMethod = kAcqRt;

    // The order sets the precedence: segmented mode beats fast raster, which beats an
    // equivalent-time node. Roll is considered only when none of them applies, so an
    // equivalent-time node never rolls.
    if (segmented == kOn) {
        acqType = kAcqTrevanish;
    } else if (zvh == kOn) {
        acqType = kAcqZvh;
    } else if (etNode) {
        acqType = etAllowed ? kAcqEt : kAcqRt;
    } else if (triggerMode == kTrigAuto &&
               (acqMode == kDigSample || acqMode == kDigPkDetect || acqMode == kDigHiRes) && node.ilv <= 1 &&
               interval > rollThreshold &&
               (length < kShortRecordLow || length > kShortRecordHigh || activeChannels <= 3)) {
        // Reached only with automatic triggering, no interleave and a long enough interval. With
        // four channels active, a record of 100000 or 250000 points rolls, but one of 100001 stays
        // in real time; with three channels all of them roll.
        acqType = kAcqRoll;
        rollAllowed = kFalse;
    } else {
        acqType = kAcqRt;
    }

    // The argument has already been overwritten above, so the change has to be detected against
    // the checkpoint's value.
    if (acqType != dbCheckPoint->getEnum(kAcqType, dbErrorAssert, 0))
        arg<int32_t>(args, 20) = 1;

    const uint32_t lastMode = dbCheckPoint->getEnum(kAcqMode, dbErrorAssert, 0);
    // The order block is updated when the mode enters or leaves the peak-detect and envelope pair,
    // or leaves the waveform database. Peak detect to envelope does not count, nor does sample to
    // waveform database.
    if (peakOrEnvelope(lastMode) != peakOrEnvelope(acqMode) || (lastMode == kDigWfmDB && acqMode != kDigWfmDB))
        recordLengthChangeInOrderBlock(order, table, states);
    return 0;
}

// Outputs: acquisition mode, zoom state, repetitive-sampling mode, display format.
// Inputs: the requested repetitive-sampling mode, two states. Force flag: the mode.
int32_t acqZizIRCompatibility(int32_t, void** args)
{
    uint32_t& acqMode = arg<uint32_t>(args, 2);
    uint32_t& zoom = arg<uint32_t>(args, 3);
    uint32_t& repet = arg<uint32_t>(args, 4);
    uint32_t& displayFormat = arg<uint32_t>(args, 5);
    const uint32_t requestedRepet = arg<uint32_t>(args, 6);
    const uint32_t firstState = arg<uint32_t>(args, 7);
    const uint32_t secondState = arg<uint32_t>(args, 8);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    // Each notice sees what the earlier ones changed, so their order decides a conflict. If the
    // waveform-database mode is noticed before zoom on, it turns zoom off and the zoom case finds
    // nothing to do; the other way round, zoom moves the mode to sample and stays on.
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        switch (notices[n].paramId) {
        case kRepet:
            // The waveform database works with equivalent time here, so choosing either of the
            // other two sampling modes gives it up for sample mode.
            if ((repet == kAcqIt || repet == kAcqRt) && acqMode == kDigWfmDB)
                acqMode = kDigSample;
            arg<int32_t>(args, 9) = -9;
            break;
        case kAcqMode:
            if (acqMode == kDigWfmDB) {
                zoom = kOff;
                repet = kAcqEt;
                displayFormat = kYtFormat;
            } else if (dbCheckPoint->getEnum(kAcqMode, dbErrorAssert, 0) == kDigWfmDB) {
                // Leaving the waveform database brings back the repetitive mode the user asked
                // for. While held, it stays at equivalent time if the new mode is sample or peak
                // detect; a change to high resolution restores it even then.
                const bool held = firstState == kOn || secondState == kInhibited;
                if (!held || (acqMode != kDigSample && acqMode != kDigPkDetect))
                    repet = requestedRepet;
            }
            break;
        case kZoomState:
            // Turning zoom off changes nothing else; only turning it on forces the mode and the
            // display format.
            if (zoom == kOn) {
                if (acqMode == kDigWfmDB)
                    acqMode = kDigSample;
                displayFormat = kYtFormat;
            }
            break;
        default:
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

// Outputs: activation states, user states, histogram display state,
// code-generation order, resource table, measurement display states and types,
// histogram state, activation counters, deactivation count. Inputs: acquisition
// mode, four math definitions, math count.
int32_t acqMgrDeactivateMathForPixmaps(int32_t, void** args)
{
    // Math is shut down only for the waveform database; in other modes no argument is touched.
    if (arg<uint32_t>(args, 12) != kDigWfmDB)
        return 0;
    auto* states = static_cast<int16_t*>(args[2]);
    auto* wfmStates = static_cast<uint32_t*>(args[3]);
    uint32_t& histogramDisplay = arg<uint32_t>(args, 4);
    auto* order = static_cast<dbmsBlock*>(args[5]);
    auto* table = static_cast<dbmsBlock*>(args[6]);
    auto* measStates = static_cast<uint32_t*>(args[7]);
    auto* measTypes = static_cast<uint32_t*>(args[8]);
    uint32_t& histogram = arg<uint32_t>(args, 9);
    const auto* counters = static_cast<const dbmsBlock*>(args[10]);
    // The call below can change the histogram state through its pointer, so the old value is saved
    // for the comparison after it.
    const uint32_t histogramBefore = histogram;
    // The counters are an input reached through a const pointer, so the cascade is handed the
    // copy's counters, states and count to work on.
    ResourceCascadeCopy copy(counters, states);
    deactivateAllMath(wfmStates, measStates, measTypes, &histogram, copy.deactivationCount(), order, table,
                      copy.counters(), copy.states());
    // The display state follows only a real change; otherwise the histogram's own display setting
    // is kept.
    if (histogram != histogramBefore)
        histogramDisplay = histogram;
    return 0;
}

// Force flags 1-14 (args[2]..args[15]) on the readouts that follow each trigger.
int32_t acqMgrForceNotifyAcqPseudos(int32_t, void** args)
{
    // Lists hold flag numbers, not argument indexes: set flags receive 1 and notify flags -9. Flag
    // f lies at args[1 + f], so kMainDTPos with {1, 3} writes args[2] and args[4].
    struct Row {
        uint32_t trigger;
        std::initializer_list<int> set;
        std::initializer_list<int> notify;
    };
    static const Row rows[] = {
        {kAcqCount, {}, {2}},
        {kDsyFormat, {}, {13, 14}},
        {kMainRLen, {1}, {}},
        {kDelayHRef, {1}, {}},
        {kHRef, {1}, {}},
        {kDelayMode, {1}, {}},
        {kMainDTPos, {1, 3}, {}},
        {kMainTPos, {1, 4}, {}},
        {kTimeOffset, {1, 3, 4}, {}},
        {kMaxPossibleRecordLength, {}, {7, 8, 9}},
        {kMainTBnode, {1, 6, 11, 13, 14}, {5, 7, 8, 9, 10}},
        {kZvhState, {1, 6, 11, 13, 14}, {5, 7, 8, 9, 10}},
        {kTimeMultiplier, {1, 3, 4, 6, 11, 13, 14}, {5, 8, 9, 10, 12}},
        {kTimeUnits, {1, 3, 4, 6, 11, 14}, {5, 8, 9, 10, 12}},
    };
    auto flag = [args](int f) -> int32_t& { return arg<int32_t>(args, 1 + f); };
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    // Flags add up over the notices and none is cleared. Where two rows name the same flag, the
    // later notice wins: flag 13 ends at 1 if the display format is followed by the time-base
    // node, and at -9 in the reverse order.
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        const Row* row = nullptr;
        // The scan does not stop at a match, so each trigger needs to have a single row.
        for (const Row& r : rows)
            if (r.trigger == notices[n].paramId)
                row = &r;
        if (row == nullptr) {
            // An unknown trigger is logged and skipped, and the remaining notices are still
            // served.
            cfLogUnexpectedForceNotify(notices[n].paramId);
            continue;
        }
        for (int f : row->set)
            flag(f) = 1;
        for (int f : row->notify)
            flag(f) = -9;
    }
    return 0;
}

// Returns 0 without reading its arguments.
int32_t acqOrrFilter(int32_t, void**) { return 0; }
