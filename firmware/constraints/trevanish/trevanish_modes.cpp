// What cannot run with segmented acquisition: averaging and envelope, the waveform
// database, the histogram, roll and fast raster; and the waveforms its reference
// frame and time stamps come from, which must be displayed.
#include "constraints/trevanish/trevanish_constraints.h"

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/trevanish/trevanish_ids.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"

using namespace trevcons;

namespace {

bool averagingKind(uint32_t acqMode) { return acqMode == kDigAverage || acqMode == kDigEnvelope; }

// Element of a waveform enumerator, -1 for a value that names none.
int32_t wfmElement(uint32_t wfm)
{
    for (int32_t i = 0; i < MAXWFMS; ++i)
        if (wfmID[i] == wfm)
            return i;
    return -1;
}

// By wfmMgr_state; a value that names no waveform is not displayed.
bool displayed(const uint32_t* wfmStates, uint32_t wfm)
{
    const int32_t e = wfmElement(wfm);
    return e >= 0 && wfmStates[e] == kOn;
}

}  // namespace

// Outputs: mode, activation states, histogram state, histogram display state, roll
// mode, acquisition mode, activation counters, fast-raster mode, user states,
// measurement display states and types, code-generation order, deactivation
// count, resource table. Inputs: four math definitions, the activation states as
// the transaction found them (element 20 the histogram), resource table, math count.
int32_t trevanishCompatibility(int32_t, void** args)
{
    uint32_t& mode = arg<uint32_t>(args, 2);
    auto* states = static_cast<int16_t*>(args[3]);
    uint32_t& histogram = arg<uint32_t>(args, 4);
    uint32_t& histogramDisplay = arg<uint32_t>(args, 5);
    uint32_t& rollMode = arg<uint32_t>(args, 6);
    uint32_t& acqMode = arg<uint32_t>(args, 7);
    auto* counters = static_cast<dbmsBlock*>(args[8]);
    uint32_t& zvhMode = arg<uint32_t>(args, 9);
    auto* wfmStates = static_cast<uint32_t*>(args[10]);
    auto* measStates = static_cast<uint32_t*>(args[11]);
    auto* measTypes = static_cast<uint32_t*>(args[12]);
    auto* order = static_cast<dbmsBlock*>(args[13]);
    auto* table = static_cast<dbmsBlock*>(args[15]);
    const auto* inUse = static_cast<const int16_t*>(args[20]);
    const bool histogramInUse = inUse[MATH_ACTIVATION_HISTOGRAM] != 0;

    bool conflict = false;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (notices[i].paramId) {
        case kAcqMode:
            if (averagingKind(acqMode))
                conflict = true;
            else if (acqMode == kDigWfmDB)
                mode = kOff;
            break;
        case kTrevanishMode:
            if (mode != kOn)
                break;
            rollMode = kOff;
            zvhMode = kOff;
            if (histogramInUse) {
                ErrorReporterPtr->addError(kErrHistogramOff);
                ResourceCascadeCopy copy(counters, states);
                deactivateAllHisto(wfmStates, measStates, measTypes, &histogram, copy.deactivationCount(), order,
                                   table, copy.counters(), copy.states());
                histogramDisplay = kOff;
            }
            break;
        case kActivationState:
            if (histogramInUse && mode == kOn) {
                ErrorReporterPtr->addError(kErrHistogramWins);
                mode = kOff;
            }
            break;
        default: CF_UNEXPECTED_NOTICE(); return 1;
        }
    }

    if (mode != kOn)
        return 0;
    if (conflict) {
        ErrorReporterPtr->addError(kErrAvgEnvRefused);
        return 1;
    }
    if (averagingKind(acqMode)) {
        acqMode = kDigSample;
        ErrorReporterPtr->addError(kErrAvgEnvToSample);
    } else if (acqMode == kDigWfmDB) {
        acqMode = kDigSample;
    }
    return 0;
}

// Output: stored reference waveform. Inputs: requested waveform, waveform states,
// acquisition type, readouts, selected waveform.
int32_t trevanishRefWfmConstraint(int32_t, void** args)
{
    uint32_t& refWfm = arg<uint32_t>(args, 2);
    const uint32_t requested = arg<uint32_t>(args, 3);
    const auto* wfmStates = static_cast<const uint32_t*>(args[4]);
    const uint32_t acqType = arg<uint32_t>(args, 5);
    const uint32_t readouts = arg<uint32_t>(args, 6);
    const uint32_t selWfm = arg<uint32_t>(args, 7);

    // A recall re-evaluates every waveform state; those notices switch nothing, so
    // the recalled reference waveform stands and nothing is reported.
    auto counts = [](const dbmsParameterChangeNoticeType& n) {
        return n.paramId != kWfmState || !RecallInProgress;
    };
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    bool any = false;
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId != kWfmState && notices[i].paramId != kAcqType) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        any |= counts(notices[i]);
    }
    if (!any || acqType != kAcqTrevanish)
        return 0;

    if (!displayed(wfmStates, refWfm) && displayed(wfmStates, requested)) {
        refWfm = requested;
        ErrorReporterPtr->addError(kErrRefWfmNotDisplayed);
    }
    if (readouts != kOn || displayed(wfmStates, selWfm))
        return 0;
    const int32_t selElement = wfmElement(selWfm);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (!counts(notices[i]))
            continue;
        const bool selChanged = notices[i].paramId == kWfmState &&
                                (notices[i].elem == selElement || notices[i].elem < 0);
        if (selChanged || notices[i].paramId == kAcqType) {
            ErrorReporterPtr->addError(kErrSelWfmNotDisplayed);
            break;
        }
    }
    return 0;
}

// Output: reference waveform. Input: the stored one.
int32_t trevanishRefWfmGetPseudo(int32_t, void** args)
{
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    return 0;
}

// Output: stored reference waveform. Inputs: the written one, acquisition type,
// waveform states.
int32_t trevanishRefWfmSetPseudo(int32_t, void** args)
{
    if (int32_t refused = cfRefuseRelativeStep())
        return refused;
    const uint32_t written = arg<uint32_t>(args, 1);
    if (arg<uint32_t>(args, 2) == kAcqTrevanish && !displayed(static_cast<const uint32_t*>(args[3]), written)) {
        ErrorReporterPtr->addError(kErrRefWfmNotDisplayed);
        return 0;
    }
    arg<uint32_t>(args, 0) = written;
    return 0;
}

// Output: tracking mode. Input: the stored one.
int32_t trevanishTrackGetPseudo(int32_t, void** args)
{
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    return 0;
}

// Output: stored tracking mode. Input: the written one.
int32_t trevanishTrackSetPseudo(int32_t, void** args)
{
    if (int32_t refused = cfRefuseRelativeStep())
        return refused;
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    return 0;
}
