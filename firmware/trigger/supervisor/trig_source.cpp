/*
 * Routes a trigger source to the main or delayed event and programs its coupling, slope, level and
 * hysteresis. selectSourceForTrigger is the centre: aux, line and the fast edge go straight to BTL
 * registers, while a channel sets its source bits and then passes a request to sigCompHwAction.
 * That merges the request into the shared dtcStateInfo and rewrites the comparators from the
 * merged state, so a later coupling change still knows the source. Register sequences that must
 * not interleave hold TrigSupervisorLock, which nested calls take again. On aux or line, choose
 * the source before a negative slope, because routing them writes the uninverted code.
 */
#include "trigger/trig_source.h"

#include <cmath>

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;

namespace {

// Field values.
constexpr int32_t kInput1 = 1, kInput2 = 2;
constexpr int32_t kFilterDc = 0, kFilterLfr = 1, kFilterHfr = 2;
constexpr int32_t kSchmittActive = 1;
// Input codes for MEVNTHSRC and DEVNTHSRC; the inverted form of a source is its code plus 4, so
// line goes from 9 to 13.
constexpr int32_t kLine = 9, kAux = 10, kNotLine = 13, kNotAux = 14;
constexpr int32_t kMisc3Norm = 0, kMisc3Fedge = 1;
constexpr int32_t kFullScale = 4095;
constexpr int32_t kLineLevel = 392;
constexpr int32_t kLineAuxBias = 512;

// Source field bits of MSRC and DTRIGSRC.
constexpr int32_t kOddChannelBit = 1;   // EVNT3 / EVNT4
constexpr int32_t kSlopeBit = 2;        // the inverted event line
constexpr int32_t kEventLineBit = 4;    // an EVNT line is selected

constexpr uint32_t kShadowMsrc = 3;

bool isChannel(int32_t source)
{
    return source == WFMch1 || source == WFMch2 || source == WFMch3 || source == WFMch4;
}

bool isMain(int32_t event) { return event == TRIG_EVENT_MAIN; }

const RaxRegister* btl(BtlRegisterIndex index) { return btlRegister(index); }

// MSRC := f(MSRC) with the force-trigger shadow following; DTRIGSRC := f(DTRIGSRC).
template <typename F>
void updateEventSource(int32_t event, F f)
{
    // The read, the change and the write form one unit; another task changing a different bit in
    // between would have its change overwritten.
    TrigSupervisorLock hold;
    if (isMain(event)) {
        const int32_t v = f(raxRead(btl(BTL_MSRC), 0, 0)) & 7;
        // The same masked value goes to the register and to its shadow, so the two agree. With all
        // three bits set, clearing the slope bit turns 7 into 5 in both.
        writeBtlWord8Field(btl(BTL_MSRC), v, kShadowMsrc, static_cast<uint32_t>(v));
    } else {
        raxWrite(btl(BTL_DTRIGSRC), 0, 0, f(raxRead(btl(BTL_DTRIGSRC), 0, 0)) & 7, nullptr);
    }
}

void setBw(int channel, int32_t value)
{
    static const GtlRegisterIndex bw[4] = {GTL_BW1, GTL_BW2, GTL_BW3, GTL_BW4};
    raxWrite(gtlRegister(bw[channel]), 0, 0, value, nullptr);
}

void writeDac(DacRegisterIndex reg, int element, int32_t code)
{
    raxWrite(dacRegister(reg), 0, element, code, nullptr);
}

// Zero means not requested, so a stored field can be replaced but not returned to zero this way.
// The request is cleared, so passing it again changes nothing.
void mergeField(uint32_t& stored, uint32_t& requested)
{
    if (requested != 0)
        stored = requested;
    requested = 0;
}

}  // namespace

void sigCompHwAction(DtcStateInfo* request)
{
    TrigSupervisorLock hold;
    DtcStateInfo& s = dtcStateInfo;
    mergeField(s.mainSource, request->mainSource);
    mergeField(s.mainCoupling, request->mainCoupling);
    mergeField(s.delayedSource, request->delayedSource);
    mergeField(s.delayedCoupling, request->delayedCoupling);
    mergeField(s.triggerClass, request->triggerClass);
    mergeField(s.logicClass, request->logicClass);

    // Set all four channels to 1 first, since an earlier AC coupling may have left one at 0; the
    // AC steps below then clear the channels that still need it.
    for (int ch = 0; ch < 4; ++ch)
        setBw(ch, 1);
    // The comparator writes gather in this list and go out when it is consumed, after both events
    // have been worked out.
    RaxDeferredList list = nullptr;
    raxWrite(dtcRegister(DTC_highspeed), 0, 0, 0, &list);
    const int32_t mainSource = static_cast<int32_t>(s.mainSource);
    const int32_t delayedSource = static_cast<int32_t>(s.delayedSource);
    // A stored source that is not a channel, zero included, leaves this event's comparator routing
    // and filter untouched.
    if (isChannel(mainSource))
        cplMap(static_cast<int32_t>(s.mainCoupling), srcMap(TRIG_EVENT_MAIN, mainSource, &list),
               &list);
    if (isChannel(delayedSource))
        cplMap(static_cast<int32_t>(s.delayedCoupling),
               srcMap(TRIG_EVENT_DELAYED, delayedSource, &list), &list);
    raxConsumeDeferredList(&list);

    // An AC-coupled event narrows its channel's trigger bandwidth path.
    if (static_cast<int32_t>(s.mainCoupling) == TRIGac && isChannel(mainSource))
        setBw(ChannelMap(mainSource), 0);
    if (static_cast<int32_t>(s.delayedCoupling) == TRIGac && isChannel(delayedSource))
        setBw(ChannelMap(delayedSource), 0);

    // Runs after the routing above so that the logic setup has the last word on the comparators.
    if (static_cast<int32_t>(s.triggerClass) == TRIGlogic &&
        static_cast<int32_t>(s.logicClass) != LOGIC_SETUP_HOLD)
        programDtcForLogicTrigger();
}

// Gives the zero-based channel index. A source that is not a channel also gives 0, so the result
// alone does not prove channel 1.
int32_t ChannelMap(int32_t source)
{
    if (source == WFMch2)
        return 1;
    if (source == WFMch3)
        return 2;
    if (source == WFMch4)
        return 3;
    return 0;
}

// A pair of channels has one comparator chip per event: chips 0 and 1 serve channels 1 and 2,
// chips 2 and 3 serve channels 3 and 4, main before delayed. Channel 4 on the delayed event gives
// 2 + 1 = chip 3, input 2. The chip is returned so that cplMap puts the filter on the same one.
int32_t srcMap(int32_t event, int32_t source, RaxDeferralNode** list)
{
    int32_t chip = 0;
    if (isChannel(source)) {
        const bool upperPair = source == WFMch3 || source == WFMch4;
        chip = (upperPair ? 2 : 0) + (isMain(event) ? 0 : 1);
        const bool input1 = source == WFMch1 || source == WFMch3;
        raxWrite(dtcRegister(DTC_OutputSource), 0, chip, input1 ? kInput1 : kInput2, list);
    }
    raxWrite(dtcRegister(DTC_Schmitt), 0, ChannelMap(source), kSchmittActive, list);
    return chip;
}

// AC and low-frequency reject share a filter; what sets AC apart is the bandwidth bit that
// sigCompHwAction clears. Couplings not tested here, such as DC and noise reject, get the DC
// filter.
void cplMap(int32_t coupling, int32_t chip, RaxDeferralNode** list)
{
    int32_t filter = kFilterDc;
    if (coupling == TRIGac || coupling == TRIGlfRej)
        filter = kFilterLfr;
    else if (coupling == TRIGhfRej)
        filter = kFilterHfr;
    raxWrite(dtcRegister(DTC_Filter), 0, chip, filter, list);
}

// An edge trigger on a channel or the fast edge uses an event line; other combinations clear that
// bit, and the & 3 keeps the slope and channel-pair bits.
void selectTypeForTrigger(int32_t trigClass, int32_t event, int32_t source)
{
    if (trigClass == TRIG_CLASS_EDGE && (isChannel(source) || source == FEDGE_SOURCE))
        updateEventSource(event, [](int32_t v) { return v | kEventLineBit; });
    else
        updateEventSource(event, [](int32_t v) { return v & 3; });
}

void selectLineOrAux(int32_t event, int32_t source)
{
    TrigSupervisorLock hold;
    updateEventSource(event, [](int32_t v) { return v & 3; });
    raxWrite(btl(isMain(event) ? BTL_MEVNTHSRC : BTL_DEVNTHSRC), 0, 0,
             source == AUXtrigSrc ? kAux : kLine, nullptr);
}

// MISC3 is written without regard to the event, so this switch holds for both events until a
// channel selection sets it back.
void selectFedgeAsTrigSrc()
{
    raxWrite(btl(BTL_MISC3), 0, 0, kMisc3Fedge, nullptr);
}

void selectDtcSourceForTrig(int32_t event, int32_t source)
{
    TrigSupervisorLock hold;
    raxWrite(btl(BTL_MISC3), 0, 0, kMisc3Norm, nullptr);
    // Channels 1 and 2 clear the low bit and other sources set it; the slope and event line bits
    // stay as they were.
    if (source == WFMch1 || source == WFMch2)
        updateEventSource(event, [](int32_t v) { return v & 6; });
    else
        updateEventSource(event, [](int32_t v) { return v | kOddChannelBit; });
}

void selectSourceForTrigger(int32_t source, int32_t event, int32_t trigClass)
{
    TrigSupervisorLock hold;
    selectTypeForTrigger(trigClass, event, source);
    // Aux, line and the fast edge return before a request is built, so dtcStateInfo keeps the last
    // channel, and a later coupling change programs the comparators for that channel.
    if (source == AUXtrigSrc || source == LINEtrigSrc) {
        selectLineOrAux(event, source);
        return;
    }
    if (source == FEDGE_SOURCE) {
        selectFedgeAsTrigSrc();
        return;
    }
    DtcStateInfo request{};
    (isMain(event) ? request.mainSource : request.delayedSource) = static_cast<uint32_t>(source);
    // The class travels with the source because sigCompHwAction decides from it whether the logic
    // setup is needed.
    request.triggerClass = static_cast<uint32_t>(trigClass);
    raxWrite(btl(BTL_MISC3), 0, 0, kMisc3Norm, nullptr);
    if (trigClass == TRIG_CLASS_EDGE)
        updateEventSource(event, [](int32_t v) { return v | kEventLineBit; });
    else
        updateEventSource(event, [](int32_t v) { return v & 3; });
    for (int ch = 0; ch < 4; ++ch)
        raxWrite(preampRegister(PREAMP_Pipe2), 0, ch, 1, nullptr);
    selectDtcSourceForTrig(event, source);
    sigCompHwAction(&request);
}

// One field is filled in and the zeros leave the stored sources, class and other coupling alone,
// yet the whole comparator setup is rewritten from the merged state.
void selectCouplingForTrigger(int32_t coupling, int32_t event)
{
    DtcStateInfo request{};
    (isMain(event) ? request.mainCoupling : request.delayedCoupling) =
        static_cast<uint32_t>(coupling);
    sigCompHwAction(&request);
}

// Channels and the fast edge invert through the slope bit, while aux and line choose a different
// input code. Any other source writes nothing.
void selectSlopeForTrigger(int32_t event, int32_t slope, int32_t source)
{
    const bool positive = slope == TRIGslopePositive;
    if (isChannel(source) || source == FEDGE_SOURCE) {
        if (positive)
            updateEventSource(event, [](int32_t v) { return v & 5; });
        else
            updateEventSource(event, [](int32_t v) { return v | kSlopeBit; });
        return;
    }
    int32_t code;
    if (source == LINEtrigSrc)
        code = positive ? kLine : kNotLine;
    else if (source == AUXtrigSrc)
        code = positive ? kAux : kNotAux;
    else
        return;
    raxWrite(btl(isMain(event) ? BTL_MEVNTHSRC : BTL_DEVNTHSRC), 0, 0, code, nullptr);
}

// Aux and line have one level each, whichever event is given; for line the fraction is ignored as
// well.
void setLevelForSource(int32_t source, int32_t event, double fraction)
{
    if (source == LINEtrigSrc) {
        // The line comparator's level is fixed; it needs its bias first.
        TrigSupervisorLock hold;
        writeDac(DAC_AuxBias, 0, kLineAuxBias);
        writeDac(DAC_TrigLevel, 3, kLineLevel);
        return;
    }
    if (!(fraction > 0.0))   // NaN too
        fraction = 0.0;
    if (fraction > 1.0)
        fraction = 1.0;
    // Half of full scale is 2047.5, cut to 2047; the aux branch then writes 4095 - 2047 = 2048.
    const int32_t code = static_cast<int32_t>(std::trunc(fraction * kFullScale));
    if (source == AUXtrigSrc) {
        writeDac(DAC_TrigLevel, 2, kFullScale - code);   // the aux comparator is inverted
        return;
    }
    // Channels 1 and 2 share an element, as do 3 and 4, so on one event a new level for a channel
    // replaces that of its partner.
    const int element = (source == WFMch3 || source == WFMch4) ? 1 : 0;
    writeDac(isMain(event) ? DAC_TrigLevel : DAC_TrigDelayLevel, element, code);
}

// Takes whole percent, so 50 becomes 0.5; values outside 0 to 100 end up clamped in
// setLevelForSource.
void setDebugLevelForSource(int32_t percent, int32_t source, int32_t event)
{
    setLevelForSource(source, event, percent / 100.0);
}

namespace {
// Place of a hysteresis index in the DACs. Even indices are main and odd ones delayed, so index 2
// is element 1 of the main DAC.
struct HysteresisChannel {
    DacRegisterIndex reg;
    int element;
};
constexpr HysteresisChannel kHysteresis[4] = {
    {DAC_MainTrigHysteresis, 0},
    {DAC_DelayTrigHysteresis, 0},
    {DAC_MainTrigHysteresis, 1},
    {DAC_DelayTrigHysteresis, 1},
};
}  // namespace

void setHysteresis(int32_t index, int32_t code)
{
    // Checked before anything is held: the assertion suspends this task.
    if (index < 0 || index > 3)
        __assert("Assertion failed: 0, file ../src/trigSupervisorPublicCmds, line 105\n");
    writeDac(kHysteresis[index].reg, kHysteresis[index].element, code);
}

int16_t getHysteresis(int32_t index)
{
    if (index < 0 || index > 3)
        __assert("Assertion failed: 0, file ../src/trigSupervisorPublicCmds, line 133\n");
    return static_cast<int16_t>(
        raxRead(dacRegister(kHysteresis[index].reg), 0, kHysteresis[index].element));
}

void setupForAuxSourceOnBTrigger()
{
    raxWrite(btl(BTL_DBECLKSRC), 0, 0, 1, nullptr);
}

void clearAuxSourceOnBTrigger()
{
    raxWrite(btl(BTL_DBECLKSRC), 0, 0, 0, nullptr);
}

// Both return their argument and touch no hardware.
int32_t selectATrigger(int32_t arg) { return arg; }
int32_t selectBTrigger(int32_t arg) { return arg; }

SHELL_FUNC(selectSourceForTrigger);
SHELL_FUNC(selectTypeForTrigger);
SHELL_FUNC(selectSlopeForTrigger);
SHELL_FUNC(selectCouplingForTrigger);
SHELL_FUNC(setLevelForSource);
SHELL_FUNC(setDebugLevelForSource);
SHELL_FUNC(setHysteresis);
SHELL_FUNC(getHysteresis);
SHELL_FUNC(setupForAuxSourceOnBTrigger);
SHELL_FUNC(clearAuxSourceOnBTrigger);
SHELL_FUNC(selectATrigger);
SHELL_FUNC(selectBTrigger);
