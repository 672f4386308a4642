// The mask test's settings: starting it, the user's counting state, the count
// reset, the failure thresholds, the AUX-output notifications, set-defaults.
#include "constraints/constraint_support.h"
#include "constraints/masks/mask_constraints.h"
#include "constraints/masks/mask_ids.h"
#include "paramdb/isdb_facade.h"

using namespace msk;

namespace {

// Element of wfmMgr_activationState of a mask source: channels 0-3, math 4-7,
// references 8-11; -1 for any other enumerator.
int32_t sourceIndex(uint32_t source)
{
    static const uint32_t kSources[12] = {WFMch1, WFMch2, WFMch3, WFMch4, WFMmath1, WFMmath2,
                                          WFMmath3, WFMmath4, WFMref1, WFMref2, WFMref3, WFMref4};
    for (int32_t i = 0; i < 12; ++i)
        if (kSources[i] == source)
            return i;
    return -1;
}

bool sourceActive(const int16_t* activation)
{
    const int32_t i = sourceIndex(dbDirty->getEnum(maskCount_source, dbErrorAssert, 0));
    SYS_ASSERT(i >= 0);
    return activation[i] == 1;
}

}  // namespace

// Outputs: pulse polarity, test state, a second ON/OFF, test status, run control.
// Inputs: invert allowed, polarity setting, an ON/OFF prerequisite, unread, activation states.
int32_t maskTestStart(int32_t, void** args)
{
    auto* polarity = static_cast<uint32_t*>(args[2]);
    auto* testState = static_cast<uint32_t*>(args[3]);
    auto* second = static_cast<uint32_t*>(args[4]);
    auto* status = static_cast<uint32_t*>(args[5]);
    auto* runControl = static_cast<uint32_t*>(args[6]);
    const uint32_t invertAllowed = *static_cast<const uint32_t*>(args[7]);
    const uint32_t polaritySetting = *static_cast<const uint32_t*>(args[8]);
    const uint32_t prerequisite = *static_cast<const uint32_t*>(args[9]);
    const auto* activation = static_cast<const int16_t*>(args[11]);

    if (*testState != ON || prerequisite != ON || !sourceActive(activation)) {
        *testState = OFF;
        return 0;
    }
    *status = START;
    *runControl = ACQbuttonStop;
    if (invertAllowed != DBMSfalse) {
        if (polaritySetting == MASKpolarityBoth)
            *polarity = MASKpolarityPositive;
        else if (polaritySetting == MASKpolarityNegative || polaritySetting == MASKpolarityPositive)
            *polarity = polaritySetting;
        else
            SYS_ASSERT(0);
    }
    if (*second == OFF)
        *second = ON;
    return 0;
}

// Outputs: counting state, its companion, one left alone, an ON/OFF setting, the
// display format. Inputs: an ON/OFF prerequisite, activation states.
int32_t maskCountUserState(int32_t, void** args)
{
    auto* state = static_cast<uint32_t*>(args[2]);
    auto* companion = static_cast<uint32_t*>(args[3]);
    auto* setting = static_cast<uint32_t*>(args[5]);
    auto* format = static_cast<uint32_t*>(args[6]);
    const uint32_t prerequisite = *static_cast<const uint32_t*>(args[7]);
    const auto* activation = static_cast<const int16_t*>(args[8]);

    const int32_t i = sourceIndex(dbDirty->getEnum(maskCount_source, dbErrorAssert, 0));
    if (*state != ON || prerequisite != ON || i < 0 || activation[i] != 1) {
        *state = OFF;
        *companion = OFF;
    }
    if (*state == ON) {
        *setting = OFF;
        *format = DSYytFormat;
    }
    return 0;
}

// Output: the reset command; force flag: its force notify.
int32_t maskCountReset(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    auto* force = static_cast<int32_t*>(args[3]);
    if (*command == START) {
        *command = DONE;
        *force = -9;
    }
    return 0;
}

namespace {

int32_t lowerToLimit(void** args)
{
    auto* threshold = static_cast<int32_t*>(args[2]);
    const int32_t limit = *static_cast<const int32_t*>(args[3]);
    if (*threshold > limit)
        *threshold = limit;
    return 0;
}

}  // namespace

// Output: the threshold; input: its limit.
int32_t maskCountThreshold(int32_t, void** args) { return lowerToLimit(args); }
int32_t maskCountSampleThreshold(int32_t, void** args) { return lowerToLimit(args); }

// Outputs: AUX-output source, AUX on failure, AUX on completion.
int32_t maskCountAuxOnFailure(int32_t, void** args)
{
    auto* source = static_cast<uint32_t*>(args[2]);
    auto* onFailure = static_cast<uint32_t*>(args[3]);
    auto* onCompletion = static_cast<uint32_t*>(args[4]);
    const int32_t n = cfNoticeCount(args);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < n; ++i) {
        switch (notices[i].paramId) {
        case auxOutMgr_auxSrc:
            if (*source != AUXswPulse)
                *onFailure = *onCompletion = OFF;
            break;
        case maskCount_AuxoutOnFailure:
            if (*onFailure == ON)
                *source = AUXswPulse;
            break;
        case maskCount_AuxoutOnCompletion:
            if (*onCompletion == ON)
                *source = AUXswPulse;
            break;
        default: CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

// Outputs: the command, autofit mode, the two autofit ranges.
int32_t maskAutoFitSetDefaults(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    if (*command == DONE)
        return 0;
    *command = DONE;
    *static_cast<uint32_t*>(args[3]) = OFF;
    *static_cast<int16_t*>(args[4]) = 10;
    *static_cast<int16_t*>(args[5]) = 10;
    return 0;
}

// Outputs: the command, the seven mask-autoset options.
int32_t maskAutosetSetDefaults(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    if (*command == DONE)
        return 0;
    *command = DONE;
    for (int32_t i = 3; i < 10; ++i)
        *static_cast<uint32_t*>(args[i]) = ON;
    return 0;
}
