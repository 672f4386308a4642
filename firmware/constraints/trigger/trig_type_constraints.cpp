// Trigger types and classes, the A->B sequence, holdoff, coupling, mode, status,
// video line ranges, the 50 % level operations and the ordered limit pairs.
#include <cstdio>

#include "constraints/constraint_support.h"
#include "constraints/conversions/video_format.h"
#include "constraints/trigger/trigger_constraints.h"
#include "constraints/trigger/trigger_ids.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"

using namespace trg;

namespace {

constexpr uint32_t kErrClockRecovery = 73;
constexpr uint32_t kErrDelayUnavailable = 92;

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

bool isLogicClass(uint32_t t) { return t == TRIGsetupHold || t == TRIGpattern || t == TRIGstate; }
bool isPulseClass(uint32_t t)
{
    return t == TRIGglitch || t == TRIGrunt || t == TRIGwidth || t == TRIGtimeout || t == TRIGtransition;
}
bool isAmiFamily(uint32_t code)
{
    return code == MASKcodeAMI || code == MASKcodeB3ZS || code == MASKcodeB6ZS || code == MASKcodeB8ZS ||
           code == MASKcodeHDB3;
}
// The line code a communication trigger keeps: CMI, NRZ and MLT3 as they are,
// any other code becomes AMI.
uint32_t commCodeKept(uint32_t code)
{
    return code == MASKcodeCMI || code == MASKcodeNRZ || code == MASKcodeMLT3 ? code : MASKcodeAMI;
}

bool triggeredBy(void** args, uint32_t paramId)
{
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i)
        if (n[i].paramId == paramId)
            return true;
    return false;
}

}  // namespace

// Outputs: main type, user main type, logic class, pulse class, line code.
// Input: the line code of the request.
int32_t trigMgrUIMainType(int32_t, void** args)
{
    uint32_t& mainType = arg<uint32_t>(args, 2);
    uint32_t& uiType = arg<uint32_t>(args, 3);
    uint32_t& logicClass = arg<uint32_t>(args, 4);
    uint32_t& pulseClass = arg<uint32_t>(args, 5);
    uint32_t& code = arg<uint32_t>(args, 6);
    const uint32_t requestCode = arg<uint32_t>(args, 7);

    const bool userType = cfNoticeCount(args) == 1 && cfNotices(args)[0].paramId == trigMgr_uiMainType;
    if (!userType) {
        // The actual type changed (a remote command, a recall): follow it.
        if (mainType == TRIGedge)
            uiType = TRIGedge;
        else if (mainType == TRIGlogic)
            uiType = logicClass;
        else if (mainType == TRIGpulse)
            uiType = pulseClass;
        else if (mainType == TRIGcomm) {
            uiType = TRIGcomm;
            code = commCodeKept(requestCode);
        } else if (mainType == TRIGserial || mainType == TRIGvideoType)
            uiType = mainType;
        else
            SYS_ASSERT(0);
        return 0;
    }

    if (uiType == TRIGedge) {
        mainType = TRIGedge;
    } else if (isLogicClass(uiType)) {
        logicClass = uiType;
        mainType = TRIGlogic;
    } else if (isPulseClass(uiType)) {
        pulseClass = uiType;
        mainType = TRIGpulse;
    } else if (uiType == TRIGvideoType) {
        mainType = uiType;
    } else if (uiType == TRIGcomm) {
        mainType = TRIGcomm;
        code = commCodeKept(requestCode);
        if (code == MASKcodeNRZ && !RecallInProgress &&
            dbDirty->getEnum(trigMgr_commSourceType, dbErrorAssert, 0) == TRIGrecovered)
            ErrorReporterPtr->addError(kErrClockRecovery);
    } else if (uiType == TRIGserial) {
        mainType = TRIGserial;
        const uint32_t clock = dbDirty->getEnum(trigMgr_serialClockSource, dbErrorAssert, 0);
        if (!RecallInProgress &&
            (clock == TRIGrecoveredClock || clock == dbDirty->getEnum(trigMgr_serialDataSource, dbErrorAssert, 0)))
            ErrorReporterPtr->addError(kErrClockRecovery);
    } else {
        SYS_ASSERT(0);
    }
    return 0;
}

// Outputs: button, advanced type, main type, logic class, pulse class, line code.
// Inputs: the advanced type requested, the current line code.
int32_t trigMgrUIMainAdvancedType(int32_t, void** args)
{
    uint32_t& button = arg<uint32_t>(args, 2);
    uint32_t& advanced = arg<uint32_t>(args, 3);
    uint32_t& mainType = arg<uint32_t>(args, 4);
    uint32_t& logicClass = arg<uint32_t>(args, 5);
    uint32_t& pulseClass = arg<uint32_t>(args, 6);
    uint32_t& code = arg<uint32_t>(args, 7);
    const uint32_t request = arg<uint32_t>(args, 8);
    const uint32_t currentCode = arg<uint32_t>(args, 9);
    if (button != START)
        return 0;
    advanced = request;
    if (isLogicClass(request)) {
        logicClass = request;
        mainType = TRIGlogic;
    } else if (isPulseClass(request)) {
        pulseClass = request;
        mainType = TRIGpulse;
    } else if (request == TRIGcomm) {
        mainType = TRIGcomm;
        code = commCodeKept(currentCode);
    } else {
        mainType = request;
    }
    button = DONE;
    return 0;
}

// Outputs: actual delay-by mode, B-trigger state, events flag, user delay-by mode.
// Inputs: main type, pulse class, line code.
int32_t trigMgrActualBy(int32_t, void** args)
{
    uint32_t& actual = arg<uint32_t>(args, 2);
    uint32_t& delayed = arg<uint32_t>(args, 3);
    uint32_t& events = arg<uint32_t>(args, 4);
    uint32_t& user = arg<uint32_t>(args, 5);
    const uint32_t mainType = arg<uint32_t>(args, 6);
    const uint32_t pulseClass = arg<uint32_t>(args, 7);
    const uint32_t code = arg<uint32_t>(args, 8);

    if (user == TRIGafterTime) {
        user = TRIGdelayByTime;
        delayed = ON;
        events = OFF;
    } else if (user == TRIGeventsTime) {
        user = TRIGdelayByEvents;
        delayed = ON;
        events = ON;
    }
    if (mainType == TRIGedge || mainType == TRIGlogic)
        actual = user;
    else if (mainType == TRIGpulse)
        actual = pulseClass == TRIGrunt || pulseClass == TRIGtransition ? TRIGdelayByEvents : user;
    else if (mainType == TRIGcomm)
        actual = isAmiFamily(code) ? TRIGdelayByEvents : user;
    else if (mainType == TRIGserial)
        actual = TRIGdelayByEvents;
    return 0;
}

// Outputs: delayed state, user delay-by mode. Input: the user's B-trigger choice.
int32_t trigMgrUIBTriggerSet(int32_t, void** args)
{
    uint32_t& delayed = arg<uint32_t>(args, 2);
    uint32_t& by = arg<uint32_t>(args, 3);
    const uint32_t choice = arg<uint32_t>(args, 4);
    if (choice == TRIGaOnly) {
        delayed = OFF;
    } else if (choice == TRIGbByEvents) {
        by = TRIGdelayByEvents;
        delayed = ON;
    } else if (choice == TRIGbByTime) {
        by = TRIGdelayByTime;
        delayed = ON;
    } else {
        SYS_ASSERT(0);
    }
    return 0;
}

// Output: the user's B-trigger choice. Inputs: actual delay-by mode, delayed state.
int32_t trigMgrUIBTriggerUpdate(int32_t, void** args)
{
    uint32_t& choice = arg<uint32_t>(args, 2);
    const uint32_t by = arg<uint32_t>(args, 3);
    const uint32_t delayed = arg<uint32_t>(args, 4);
    auto byChoice = [&] { choice = by == TRIGdelayByEvents ? TRIGbByEvents : TRIGbByTime; };
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (n[i].paramId == trigMgr_delayedState) {
            if (delayed == OFF)
                choice = TRIGaOnly;
            else
                byChoice();
        } else if (n[i].paramId == trigMgr_actualBy) {
            if (delayed == ON)
                byChoice();
        } else {
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

// Output: delayed state. Inputs: main type, pulse class.
int32_t trigMgrDelayedState(int32_t, void** args)
{
    SYS_ASSERT(3 >= *static_cast<const int32_t*>(args[0]));
    uint32_t& delayed = arg<uint32_t>(args, 2);
    const uint32_t mainType = arg<uint32_t>(args, 3);
    const uint32_t pulseClass = arg<uint32_t>(args, 4);
    const bool noDelay = mainType == TRIGvideoType || mainType == TRIGlogic || mainType == TRIGcomm ||
                         mainType == TRIGserial ||
                         (mainType == TRIGpulse && (pulseClass == TRIGrunt || pulseClass == TRIGtimeout ||
                                                    pulseClass == TRIGtransition));
    if (delayed == ON && noDelay) {
        delayed = OFF;
        // Only the user's own request for B hears why it was refused.
        if (cfNoticeCount(args) == 1 && cfNotices(args)[0].paramId == trigMgr_delayedState)
            ErrorReporterPtr->addError(kErrDelayUnavailable);
    }
    return 0;
}

// Output: actual holdoff mode. Inputs: main type, edge source, delayed state, user
// holdoff mode, line code (the conditions of a Random holdoff, which is not taken).
int32_t trigMgrHoldoffBy(int32_t, void** args)
{
    uint32_t& actual = arg<uint32_t>(args, 2);
    const uint32_t user = arg<uint32_t>(args, 6);
    if (user == TRIGholdoffByDefault)
        actual = TRIGholdoffByAuto;
    else if (user != TRIGrandom)
        actual = user;
    return 0;
}

// Outputs: holdoff time, default holdoff time (s). Inputs: time per division, user
// holdoff mode, user holdoff time.
int32_t trigMgrDefaultHoldoffTime(int32_t, void** args)
{
    double& time = arg<double>(args, 2);
    double& defaultTime = arg<double>(args, 3);
    const double tdiv = arg<double>(args, 4);
    const uint32_t mode = arg<uint32_t>(args, 5);
    const double userTime = arg<double>(args, 6);
    defaultTime = 5.0 * tdiv;
    if (mode == TRIGholdoffByTime)
        time = userTime;
    else if (mode == TRIGholdoffByDefault || mode == TRIGholdoffByAuto)
        time = defaultTime;
    else if (mode != TRIGrandom)
        SYS_ASSERT(0);
    return 0;
}

namespace {

// The coupling trigMgrCoupling last produced and the one the user chose last;
// 0 until the first call.
uint32_t lastCoupling = 0;
uint32_t rememberedCoupling = 0;

bool isCoupling(uint32_t c)
{
    return c == TRIGac || c == TRIGdc || c == TRIGhfRej || c == TRIGlfRej || c == TRIGnoiseRej;
}

}  // namespace

// Output: coupling with its list. Inputs: source, main type. An auxiliary or line
// source takes DC only; back on a channel the user's coupling returns.
int32_t trigMgrCoupling(int32_t, void** args)
{
    dbmsRWEnumListType& coupling = arg<dbmsRWEnumListType>(args, 2);
    const uint32_t source = arg<uint32_t>(args, 3);
    const uint32_t mainType = arg<uint32_t>(args, 4);
    const bool dcOnlySource = source == AUXtrigSrc || source == LINEtrigSrc;
    const uint32_t others[] = {TRIGac, TRIGhfRej, TRIGlfRej, TRIGnoiseRej};

    if (!isCoupling(rememberedCoupling))
        rememberedCoupling = coupling.currentValue;
    if (mainType == TRIGedge || coupling.currentValue == lastCoupling) {
        const dbmsEnumMaskType& m = coupling.list.enableMask;
        if (dcOnlySource) {
            for (uint32_t c : others)
                coupling.setEnable(c, false);
            if (coupling.currentValue != lastCoupling)
                rememberedCoupling = coupling.currentValue;
            coupling.currentValue = TRIGdc;
        } else if (m.word[0] == 0 && m.word[1] == 0 && m.word[2] == 1) {
            for (uint32_t c : others)
                coupling.setEnable(c, true);
            if (isCoupling(rememberedCoupling)) {
                coupling.currentValue = rememberedCoupling;
            } else if (!isCoupling(coupling.currentValue)) {
                coupling.currentValue = TRIGdc;
                rememberedCoupling = TRIGdc;
            }
        } else {
            rememberedCoupling = coupling.currentValue;
        }
    } else {
        rememberedCoupling = coupling.currentValue;
        if (dcOnlySource)
            coupling.currentValue = TRIGdc;
    }
    lastCoupling = coupling.currentValue;
    return 0;
}

// Outputs: mode in effect, stop-after mode, run state. Input: requested mode.
// Force-notify flag of the mode in effect.
int32_t trigMgrMode(int32_t, void** args)
{
    uint32_t& actual = arg<uint32_t>(args, 2);
    uint32_t& stopAfter = arg<uint32_t>(args, 3);
    uint32_t& runState = arg<uint32_t>(args, 4);
    const uint32_t requested = arg<uint32_t>(args, 5);
    int32_t& notify = arg<int32_t>(args, 6);
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (n[i].paramId == acqMgr_stopAfter || n[i].paramId == trigMgr_mode) {
            actual = stopAfter == ACQsingleSeq ? TRIGnormal : requested;
            notify = -9;
        } else if (n[i].paramId == trigMgr_UImode) {
            // Choosing Auto ends a single sequence.
            if (requested == TRIGauto && actual == TRIGnormal && stopAfter == ACQsingleSeq) {
                actual = TRIGauto;
                stopAfter = ACQbuttonStop;
                runState = ACQrun;
            }
        } else {
            SYS_syncLogMsg("Unrecognized trigger id in trigMgrMode()\n");
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

namespace {

// The status line's word for a trigger status: armed is still filling the
// pretrigger part, ready waits for A, partial has A and waits for B.
uint32_t lineStatusOf(uint32_t status, uint32_t previous)
{
    switch (status) {
    case TRIGarmed: return TRIGpreTrig;
    case TRIGready: return TRIGaTriggerWait;
    case TRIGauto: return TRIGautoTrigOccurred;
    case TRIGpartial: return TRIGbTriggerWait;
    case TRIGtriggered: return TRIGtriggered;
    case TRIGsave: return TRIGnone;
    default: return previous;  // fast raster keeps what the line showed
    }
}

}  // namespace

// Outputs: status readout, status, status line word. Inputs: acquisition type,
// roll permission.
int32_t trigMgrUIstatus(int32_t, void** args)
{
    uint32_t& readout = arg<uint32_t>(args, 2);
    uint32_t& status = arg<uint32_t>(args, 3);
    uint32_t& line = arg<uint32_t>(args, 4);
    const uint32_t acqType = arg<uint32_t>(args, 5);
    const uint32_t rollAllows = arg<uint32_t>(args, 6);
    if (acqType == ACQroll) {
        if (rollAllows == DBMSfalse) {
            readout = status = TRIGarmed;
        } else {
            readout = TRIGnone;
            status = TRIGsave;
        }
        line = lineStatusOf(status, line);
        return 0;
    }
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = n[i].paramId;
        if (id == acqMgr_acqType || id == acqMgr_rollAllowsMathMeasToRun) {
            status = TRIGsave;
        } else if (id == trigMgr_status) {
            if (status == TRIGauto || status == TRIGready)
                readout = TRIGready;
            else if (status == TRIGarmed || status == TRIGtriggered || status == TRIGpartial)
                readout = status;
            else if (status == TRIGsave)
                readout = TRIGnone;
            else if (status != TRIGhastlume)
                SYS_ASSERT(0);
        } else {
            CF_UNEXPECTED_NOTICE();
        }
    }
    line = lineStatusOf(status, line);
    return 0;
}

// Outputs: first and last line of the stored line and of its user-interface
// pseudo. Input: video format. Force-notify flag of the pseudo.
int32_t trigMgrTriggerVideoLine(int32_t, void** args)
{
    const uint32_t format = arg<uint32_t>(args, 6);
    const int32_t last = GetVideoNumLinesForFormat(format);
    const int32_t first = format == TRIGvideoFormatCustom ? 4 : 1;
    arg<int32_t>(args, 2) = first;
    arg<int32_t>(args, 3) = last;
    arg<int32_t>(args, 4) = first;
    arg<int32_t>(args, 5) = last;
    arg<int32_t>(args, 7) = -9;
    return 0;
}

namespace {

// A 50 % level operation: the phase it is in and the setting it saved at START.
struct Init50 {
    int32_t phase = 0;
    uint32_t saved = 0;
};
Init50 mainInit50;
Init50 delayInit50;

// Outputs: button, busy flag, the setting the operation saves and restores.
int32_t runInit50(Init50& op, int32_t straightPhase, int32_t restoredPhase, void** args)
{
    uint32_t& button = arg<uint32_t>(args, 2);
    uint32_t& busy = arg<uint32_t>(args, 3);
    uint32_t& setting = arg<uint32_t>(args, 4);
    if (button == START) {
        op.saved = setting;
        busy = ON;
        op.phase = 0;
        if (op.saved == ON && dbDirty->getEnum(dsyMgr_format, dbErrorAssert, 0) != DSYytFormat) {
            button = DONE;
            op.phase = straightPhase;
        }
    } else if (button == TRIGstep1) {
        op.phase = 1;
    } else if (button == DONE) {
        if (op.phase == 1) {
            setting = op.saved;
            busy = OFF;
            op.phase = restoredPhase;
        } else if (op.phase == 0 && op.saved == ON) {
            button = TRIGstep1;
        } else {
            busy = OFF;
            op.phase = 0;
        }
    }
    return 0;
}

}  // namespace

int32_t trigMgrInit50(int32_t, void** args) { return runInit50(mainInit50, 1, 0, args); }

int32_t trigMgrDelayInit50(int32_t, void** args) { return runInit50(delayInit50, 2, 2, args); }

// Force-notify flags: the comm AMI upper and lower, MLT3 upper and lower
// thresholds, the serial clock level, the deskew pseudo (four elements), the
// formatted serial pattern.
int32_t trigMgrForceNotifyPseudos(int32_t, void** args)
{
    enum { amiUpper = 2, amiLower, mlt3Upper, mlt3Lower, clockLevel, deskew, pattern };
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = n[i].paramId;
        if (id == signalPathMgr_offset || id == signalPathMgr_acqGain || id == signalPathMgr_acqPosition ||
            id == trigMgr_commSource) {
            for (int f = amiUpper; f <= clockLevel; ++f)
                arg<int32_t>(args, f) = -9;
        } else if (id == tposMgr_channelDeskew) {
            int32_t* flags = static_cast<int32_t*>(args[deskew]);
            const int32_t e = n[i].elem;
            for (int32_t k = 0; k < 4; ++k)
                if (e < 0 || e == k)
                    flags[k] = -9;
        } else if (id == trigMgr_serialPattern || id == trigMgr_serialPatternFormat) {
            arg<int32_t>(args, pattern) = -9;
        } else if (id == trigMgr_commAmiHighThreshold) {
            arg<int32_t>(args, amiUpper) = -9;
        } else if (id == trigMgr_commAmiLowThreshold) {
            arg<int32_t>(args, amiLower) = -9;
        } else if (id == trigMgr_commMLT3HighThreshold) {
            arg<int32_t>(args, mlt3Upper) = -9;
        } else if (id == trigMgr_commMLT3LowThreshold) {
            arg<int32_t>(args, mlt3Lower) = -9;
        } else {
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

namespace {

// Outputs high, low: when high < low the member the user set wins.
int32_t orderPair(void** args, uint32_t highId, uint32_t lowId, bool strict)
{
    float& high = arg<float>(args, 2);
    float& low = arg<float>(args, 3);
    bool highSet = false, lowSet = false;
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (n[i].paramId == highId)
            highSet = true;
        else if (n[i].paramId == lowId)
            lowSet = true;
        else if (strict)
            CF_UNEXPECTED_NOTICE();
    }
    if (!(high < low))
        return 0;
    if (highSet)
        low = high;
    else if (lowSet && cfNoticeCount(args) == 1)
        high = low;
    return 0;
}

}  // namespace

int32_t trigMgrPulseWidth(int32_t, void** args)
{
    return orderPair(args, trigMgr_widthHighLimit, trigMgr_widthLowLimit, true);
}

int32_t trigMgrRuntThresholds(int32_t, void** args)
{
    return orderPair(args, trigMgr_runtHighThreshold, trigMgr_runtLowThreshold, false);
}

int32_t trigMgrTransitionThresholds(int32_t, void** args)
{
    return orderPair(args, trigMgr_transitionHighThreshold, trigMgr_transitionLowThreshold, false);
}

int32_t trigMgrAmiThresholds(int32_t, void** args)
{
    return orderPair(args, trigMgr_commAmiHighThreshold, trigMgr_commAmiLowThreshold, false);
}

// Outputs: setup time, hold time (s). Together they cover at least 2 ns; the one
// the user did not set absorbs the shortfall.
int32_t trigMgrSetupHoldTime(int32_t, void** args)
{
    float& setup = arg<float>(args, 2);
    float& hold = arg<float>(args, 3);
    const bool holdSet = triggeredBy(args, trigMgr_setHoldHoldTime);
    const bool setupSet = triggeredBy(args, trigMgr_setHoldSetupTime);
    if (!holdSet && !setupSet)
        CF_UNEXPECTED_NOTICE();
    constexpr float kMinSum = 2e-9f;
    const float sum = setup + hold;
    if (sum >= kMinSum)
        return 0;
    if (holdSet)
        setup += kMinSum - sum;
    else
        hold += kMinSum - sum;
    return 0;
}
