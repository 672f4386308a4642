/*
 * Turns the shared records for bit rate, source and pulse form into the slope, time and skew that
 * an implementor asks of a model, and into the thresholds and time windows that the aborter
 * checks. The attach and set calls store pointers and link the helper objects back to the model,
 * so they must come before hookup, which uses the level models without a null check. Activation,
 * deactivation and data changes run the base class step first, then the level models, then the
 * aborter where the type has one. Times are worked out from the bit rate at each call, so no bit
 * width is cached that could go stale.
 */
#include "trigger/comm_types.h"

#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/level_search.h"
#include "trigger/trigger_codes.h"

double trigAMIDebug = 0.0;
int32_t trigSTdebug = 0;
int32_t trigETdebug = 0;
// Converted once, at static initialization: 100 ps would give 1e-10 s. A later write to
// trigSTdebug does not change this value, and the window code reads only the pair in seconds.
float trigStartTimeDebug = static_cast<float>(trigSTdebug * 1e-12);
float trigEndTimeDebug = static_cast<float>(trigETdebug * 1e-12);

SHELL_VAR(trigAMIDebug);
SHELL_VAR(trigSTdebug);
SHELL_VAR(trigETdebug);
SHELL_VAR(trigStartTimeDebug);
SHELL_VAR(trigEndTimeDebug);

namespace {

// Written as both start and end of an AMI window that has no bit to check.
constexpr float kNoWindow = -1.0e10f;
constexpr float kCmiMargin = 10.0f;          // volts beyond the level a CMI window may go
constexpr float kCmiListEnd = 10.0f;         // equal thresholds end the CMI list
// Skew in bit widths, so it follows the bit rate: at 100 Mbit/s it comes to 50 ns.
constexpr double kEyeSkewBits = 5.0;
// Transition time in seconds used when AMI has no leading bits, where the product with the bit
// width would be zero.
constexpr float kAmiMinTime = 1e-9f;

// The settle flag around the communication types' init-50 level settings.
class SettleTimeOn {
public:
    SettleTimeOn() { commTriggerSettleTime = levelcode::ON; }
    // Writes OFF instead of restoring the earlier value, so scopes must not be nested: the inner
    // one would end the outer one's setting.
    ~SettleTimeOn() { commTriggerSettleTime = levelcode::OFF; }
    SettleTimeOn(const SettleTimeOn&) = delete;
    SettleTimeOn& operator=(const SettleTimeOn&) = delete;
};

// The bit rate must not be zero. At 2.048e6 bits per second the width is about 488 ns.
float bitWidthOf(const CommCommonInfo* common) { return 1.0f / common->bitRate; }

void hookupAborter(IImplementor* aborter)
{
    // An aborter is optional, so a null pointer means there is nothing to hook up.
    if (aborter != nullptr)
        aborter->hookup();
}

// The aborter stays out of the eye diagram: there every frame is wanted.
void aborterRule(IImplementor* aborter, uint32_t pulseForm)
{
    if (aborter == nullptr)
        return;
    if (pulseForm == commcode::TRIGeyeDiagram)
        aborter->deactivate();
    else
        aborter->activate();
}

}  // namespace

float commAbortThreshold(float level, uint32_t source, const ChannelTriggerInfo* channels)
{
    // Stays -1 until a case below maps the source to an index into the channel array.
    int32_t channel = -1;
    switch (source) {
    case trigenum::WFMch1:
        channel = 0;
        break;
    case trigenum::WFMch2:
        channel = 1;
        break;
    case trigenum::WFMch3:
        channel = 2;
        break;
    case trigenum::WFMch4:
        channel = 3;
        break;
    default:
        SYS_ASSERT(0);
        // If the assertion returns, leaving here keeps the index of -1 from reaching the array.
        return 0.0f;
    }
    const ChannelTriggerInfo& info = channels[channel];
    // With position 0.5, gain 2, offset 0.1 and level 0.3 this gives 0.5 x 2 + (0.3 - 0.1) = 1.2.
    return info.acqPosition * info.acqGain + (level - info.offset);
}

// ---- AMI

CATypeModel::CATypeModel(const ChannelTriggerInfo* channelsArg) : channels(channelsArg)
{
    SYS_ASSERT(channels != nullptr);
}

void CATypeModel::attachToSource(AnEnumInfo* sourceArg)
{
    SYS_ASSERT(sourceArg != nullptr);
    source = sourceArg;
}

void CATypeModel::attachToInfo(AnEnumInfo* pulseFormArg)
{
    SYS_ASSERT(pulseFormArg != nullptr);
    pulseForm = pulseFormArg;
}

void CATypeModel::attachToCommon(CommCommonInfo* commonArg)
{
    SYS_ASSERT(commonArg != nullptr);
    common = commonArg;
}

void CATypeModel::attachToBits(CommBitInfo* bitsArg)
{
    SYS_ASSERT(bitsArg != nullptr);
    bits = bitsArg;
}

// Links both sides: the aborter is given this model to work with, while the model keeps just the
// dispatched interface, which is enough to hook up, activate and deactivate it.
void CATypeModel::setAborter(AcqTrigAborter* abortHandler)
{
    SYS_ASSERT(abortHandler != nullptr);
    abortHandler->attachTo(this);
    aborter = abortHandler->asDispatched();
}

// The order of the arguments matters: init-50 and the abort thresholds treat the first as the
// upper level and the second as the lower.
void CATypeModel::setThresholdModel(TriggerLevelModel* high, TriggerLevelModel* low)
{
    highThreshold = high;
    lowThreshold = low;
    SYS_ASSERT(highThreshold != nullptr);
    SYS_ASSERT(lowThreshold != nullptr);
    highThreshold->setOwner(this);
    lowThreshold->setOwner(this);
}

void CATypeModel::setCommImplementor(IPNImplementor* impl)
{
    SYS_ASSERT(impl != nullptr);
    // The implementor gets its model before the base class gets the implementor, so the base does
    // not hold one that has no model.
    impl->attachToModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

int32_t CATypeModel::getTypeId() { return static_cast<int32_t>(trigenum::TRIGcomm); }

// All four records and both threshold models must be set by now; only the aborter may be absent.
void CATypeModel::hookup()
{
    AbstractTriggerType::hookup();
    subscribeToData(common);
    subscribeToData(pulseForm);
    subscribeToData(source);
    subscribeToData(bits);
    highThreshold->hookup();
    lowThreshold->hookup();
    hookupAborter(aborter);
}

void CATypeModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    highThreshold->activate();
    lowThreshold->activate();
    applyAborterRule();
}

void CATypeModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    highThreshold->deactivate();
    lowThreshold->deactivate();
    // Does not look at the pulse form, so the aborter is switched off even if the form has changed
    // since activation.
    if (aborter != nullptr)
        aborter->deactivate();
}

// Does not tell which record changed, so both levels are told of a source change each time. The
// aborter rule runs again because the pulse form may have moved to or from the eye diagram.
void CATypeModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    highThreshold->sourceChanged();
    lowThreshold->sourceChanged();
    applyAborterRule();
}

void CATypeModel::applyAborterRule() { aborterRule(aborter, pulseForm->value); }

void CATypeModel::doInit50()
{
    // Must stay in scope across both calls below, as its destructor turns the flag off again.
    SettleTimeOn settle;
    lowThreshold->setLevel(25);
    highThreshold->setLevel(75);
}

uint32_t CATypeModel::getSource() { return source->value; }

// The comparison is fixed, so the time condition varies only through getTime.
uint32_t CATypeModel::getWhen() { return commcode::TRIGgreaterThan; }

float CATypeModel::getBitWidth() const { return bitWidthOf(common); }

// Spans the leading bits: 3 of them at 100 Mbit/s give 30 ns plus trigAMIDebug. With no leading
// bits the minimum is returned and the adjustment is not added.
float CATypeModel::getTime()
{
    const auto presample = static_cast<int16_t>(bits->leadingBits);
    if (presample == 0)
        return kAmiMinTime;
    return static_cast<float>(presample * getBitWidth() + trigAMIDebug);
}

uint32_t CATypeModel::getPolarity()
{
    switch (pulseForm->value) {
    case commcode::TRIGplusOne:
    // The eye diagram shares the positive polarity. TRIGzero is a CMI form and fails the assertion
    // here.
    case commcode::TRIGeyeDiagram:
        return trigenum::TRIGslopePositive;
    case commcode::TRIGminusOne:
        return trigenum::TRIGslopeNegative;
    default:
        SYS_ASSERT(0);
        return trigenum::TRIGslopePositive;
    }
}

double CATypeModel::getTimeSkew()
{
    if (pulseForm->value == commcode::TRIGeyeDiagram)
        return kEyeSkewBits * getBitWidth();
    return 0.0;
}

float CATypeModel::getAbortUpperThreshold()
{
    return commAbortThreshold(highThreshold->getLevel(), getSource(), channels);
}

float CATypeModel::getAbortLowerThreshold()
{
    return commAbortThreshold(lowThreshold->getLevel(), getSource(), channels);
}

// Window i runs from i + 1 to i + 1.35 bit widths, before the debug adjustments. With a 10 ns bit,
// window 0 is 10 to 13.5 ns and window 1 is 20 to 23.5 ns.
void CATypeModel::getAbortStartEndTime(short index, float* start, float* end)
{
    const float w = getBitWidth();
    // Counts the windows in use: 8 total and 3 leading bits give 4, so indexes 0 to 3 are real. If
    // the leading bits reach the total minus one, the count is zero or less and each window from
    // index 0 up is marked unused.
    const auto n = static_cast<int16_t>(static_cast<int16_t>(bits->totalBits) -
                                        static_cast<int16_t>(bits->leadingBits) - 1);
    if (index >= n) {
        *start = kNoWindow;
        *end = kNoWindow;
        return;
    }
    *start = static_cast<float>(index + 1) * w + trigStartTimeDebug;
    *end = static_cast<float>(index) * w + 1.35f * w + trigEndTimeDebug;
}

void CATypeModel::fillTargetList(TRIGGER_TARGETS* targets)
{
    // Strategy 1 goes with one threshold pair for all windows. Only entry 0 is written, and the
    // other pairs keep what the caller had in them.
    targets->searchStrategy = 1;
    ITrigAbortUser* user = this;
    targets->upperThreshold[0] = user->getAbortUpperThreshold();
    targets->lowerThreshold[0] = user->getAbortLowerThreshold();
    // Bits beyond TRIGGER_TARGET_WINDOWS get no window, since the target list has no room for
    // them.
    for (short i = 0; i < TRIGGER_TARGET_WINDOWS; ++i)
        user->getAbortStartEndTime(i, &targets->windowStart[i], &targets->windowEnd[i]);
}

// ---- the edge-driven line codes

void CommEdgeTypeModel::attachToSource(AnEnumInfo* sourceArg)
{
    SYS_ASSERT(sourceArg != nullptr);
    source = sourceArg;
}

void CommEdgeTypeModel::attachToInfo(TriggerEdgeInfo* infoArg)
{
    SYS_ASSERT(infoArg != nullptr);
    info = infoArg;
}

void CommEdgeTypeModel::attachToCommon(CommCommonInfo* commonArg)
{
    SYS_ASSERT(commonArg != nullptr);
    common = commonArg;
}

void CommEdgeTypeModel::setLevelModel(TriggerLevelModel* tlm)
{
    SYS_ASSERT(tlm != nullptr);
    level = tlm;
    level->setOwner(this);
}

void CommEdgeTypeModel::setEdgeImplementor(IEdgeImplementor* impl)
{
    SYS_ASSERT(impl != nullptr);
    impl->attachToEdgeModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

void CommEdgeTypeModel::hookup()
{
    AbstractTriggerType::hookup();
    // The edge record (dcRise) is a constant: never subscribed.
    subscribeToData(common);
    subscribeToData(source);
    // The level model is used unchecked, so setLevelModel must have run.
    level->hookup();
}

// Coupling and slope are constants here and do not come from the attached edge record; CMI
// replaces the slope with one chosen by pulse form.
uint32_t CommEdgeTypeModel::getCoupling() { return trigenum::TRIGdc; }

uint32_t CommEdgeTypeModel::getSlope() { return trigenum::TRIGslopePositive; }

uint32_t CommEdgeTypeModel::getSource() { return source->value; }

float CommEdgeTypeModel::getBitWidth() const { return bitWidthOf(common); }

// Applies at all times, as this class has no pulse form to test. CMI limits the same skew to the
// eye diagram, and the basic clock model returns zero.
double CommEdgeTypeModel::getTimeSkew() { return kEyeSkewBits * getBitWidth(); }

void CommEdgeTypeModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    level->activate();
}

void CommEdgeTypeModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    level->deactivate();
}

void CommEdgeTypeModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    level->sourceChanged();
}

void CommEdgeTypeModel::doInit50() { level->doInit50(); }

void MLT3TypeModel::doInit50()
{
    // Holds the settle flag on while the level is set; the inherited version leaves the whole job
    // to the level model.
    SettleTimeOn settle;
    level->setLevel(75);
}

CommBasicClockTypeModel::CommBasicClockTypeModel() : coupling(trigenum::TRIGdc) {}

// ---- CMI

CCTypeModel::CCTypeModel(const ChannelTriggerInfo* channelsArg) : channels(channelsArg)
{
    SYS_ASSERT(channels != nullptr);
}

void CCTypeModel::attachToCmiInfo(CommCMIInfo* cmiArg)
{
    SYS_ASSERT(cmiArg != nullptr);
    cmi = cmiArg;
}

void CCTypeModel::setAborter(AcqTrigAborter* abortHandler)
{
    SYS_ASSERT(abortHandler != nullptr);
    abortHandler->attachTo(this);
    aborter = abortHandler->asDispatched();
}

void CCTypeModel::hookup()
{
    // Calls the abstract base and not CommEdgeTypeModel::hookup, which would subscribe to the
    // common and source records and hook up the level a second time.
    AbstractTriggerType::hookup();
    subscribeToData(cmi);
    subscribeToData(common);
    subscribeToData(source);
    level->hookup();
    hookupAborter(aborter);
}

uint32_t CCTypeModel::getCoupling()
{
    SYS_ASSERT(cmi != nullptr);
    return trigenum::TRIGdc;
}

// The slope must agree with window 0, which lies at negative times: the falling forms expect the
// signal above the level there, and plus one expects it below.
uint32_t CCTypeModel::getSlope()
{
    switch (cmi->pulseForm) {
    case commcode::TRIGplusOne:
    case commcode::TRIGeyeDiagram:
        return trigenum::TRIGslopePositive;
    case commcode::TRIGminusOne:
    case commcode::TRIGzero:
        return trigenum::TRIGslopeNegative;
    default:
        SYS_ASSERT(0);
        return trigenum::TRIGslopePositive;
    }
}

double CCTypeModel::getTimeSkew()
{
    if (cmi->pulseForm == commcode::TRIGeyeDiagram)
        return kEyeSkewBits * getBitWidth();
    return 0.0;
}

// CMI has a single level, so the upper and lower threshold getters both return this value;
// fillTargetList spreads it into pairs.
float CCTypeModel::getAbortLevel() { return commAbortThreshold(level->getLevel(), getSource(), channels); }

namespace {

// CMI windows in bit widths, by pulse form: start, end for windows 0-3.
struct CmiWindows {
    uint32_t pulseForm;
    float edges[TRIGGER_TARGET_WINDOWS][2];
};
// Rows are looked up by pulse form, so their order is free. A window with equal start and end has
// no length: window 3 of plus one and minus one, and all windows of the eye diagram. TRIGzero uses
// all four and repeats window 2 as window 3.
constexpr CmiWindows kCmiWindows[] = {
    {commcode::TRIGzero, {{-0.25f, -0.1f}, {0.6f, 0.9f}, {1.11f, 1.35f}, {1.11f, 1.35f}}},
    {commcode::TRIGplusOne, {{-0.25f, -0.1f}, {0.35f, 0.75f}, {1.15f, 1.33f}, {1.15f, 1.15f}}},
    {commcode::TRIGminusOne, {{-0.25f, -0.1f}, {0.35f, 0.75f}, {1.15f, 1.33f}, {1.15f, 1.15f}}},
    {commcode::TRIGeyeDiagram, {{0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}}},
};

// Which side of the level window i keeps the signal on: true above (L .. L + D),
// false below (L - D .. L).
constexpr bool kAboveZero[] = {true, true, false, false};
// The number of entries must match the window count that fillTargetList sets for the form, since
// it indexes these arrays up to that count.
constexpr bool kAbovePlusOne[] = {false, true, false};
constexpr bool kAboveMinusOne[] = {true, false, true};

}  // namespace

void CCTypeModel::getAbortStartEndTime(short index, float* start, float* end)
{
    // On a bad index, start and end are left unwritten if the assertion returns; the same holds
    // below for a pulse form without a row.
    if (index < 0 || index >= TRIGGER_TARGET_WINDOWS) {
        SYS_ASSERT(0);
        return;
    }
    for (const CmiWindows& row : kCmiWindows) {
        if (row.pulseForm != cmi->pulseForm)
            continue;
        // With a 10 ns bit, window 1 of plus one runs from 3.5 to 7.5 ns before the adjustments.
        const float w = getBitWidth();
        *start = row.edges[index][0] * w + trigStartTimeDebug;
        *end = row.edges[index][1] * w + trigEndTimeDebug;
        return;
    }
    SYS_ASSERT(0);
}

// Unlike AMI, each window has its own threshold pair, because the signal must switch sides of the
// level from one window to the next.
void CCTypeModel::fillTargetList(TRIGGER_TARGETS* targets)
{
    targets->searchStrategy = 0;
    const float l = getAbortLevel();
    const bool* above = nullptr;
    int32_t windows = 0;
    switch (cmi->pulseForm) {
    case commcode::TRIGzero:
        above = kAboveZero;
        windows = 4;
        break;
    case commcode::TRIGplusOne:
        above = kAbovePlusOne;
        windows = 3;
        break;
    case commcode::TRIGminusOne:
        above = kAboveMinusOne;
        windows = 3;
        break;
    // The eye diagram ends up here and leaves the thresholds untouched; aborterRule keeps the
    // aborter inactive for that form.
    default:
        break;
    }
    if (above != nullptr) {
        for (int32_t i = 0; i < windows; ++i) {
            // For plus one at a level of 0.3 the pairs are 0.3 and -9.7, then 10.3 and 0.3, then
            // 0.3 and -9.7; the fourth pair becomes 10 and 10.
            targets->upperThreshold[i] = above[i] ? l + kCmiMargin : l;
            targets->lowerThreshold[i] = above[i] ? l : l - kCmiMargin;
        }
        // Equal thresholds end the list for the aborter.
        for (int32_t i = windows; i < TRIGGER_TARGET_WINDOWS; ++i) {
            targets->upperThreshold[i] = kCmiListEnd;
            targets->lowerThreshold[i] = kCmiListEnd;
        }
    }
    ITrigAbortUser* user = this;
    // Times are filled in for all windows, including those closed by equal thresholds and those of
    // the eye diagram.
    for (short i = 0; i < TRIGGER_TARGET_WINDOWS; ++i)
        user->getAbortStartEndTime(i, &targets->windowStart[i], &targets->windowEnd[i]);
}

void CCTypeModel::doEarlyActivate()
{
    // The parent activates the level first; the aborter's thresholds are derived from that level.
    CommEdgeTypeModel::doEarlyActivate();
    applyAborterRule();
}

void CCTypeModel::doEarlyDeactivate()
{
    CommEdgeTypeModel::doEarlyDeactivate();
    if (aborter != nullptr)
        aborter->deactivate();
}

void CCTypeModel::doDataChanged()
{
    CommEdgeTypeModel::doDataChanged();
    // A changed CMI record may carry a new pulse form, so the aborter is switched on or off again
    // here.
    applyAborterRule();
}

void CCTypeModel::applyAborterRule() { aborterRule(aborter, cmi->pulseForm); }
