// The trigger comparator's level and hysteresis formulas as they reach the level
// and hysteresis DACs, and the edge implementor's routing of its event.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "kept_for_good.h"
#include "acqproc_sim.h"
#include "diagnostics/cal_const_store.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"
#include "trigger/cvx_comparator.h"
#include "trigger/cvx_edge_implementor.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_system.h"

using namespace trigenum;

namespace {

constexpr uint32_t TRIGhfRej = 0x00324004u;
constexpr uint32_t TRIGnoiseRej = 0x008DC004u;
constexpr uint32_t VERTbwFull = 0x00424004u;

// Every float constant the comparators read, by id.
std::vector<int32_t> comparatorConstantIds()
{
    std::vector<int32_t> ids;
    for (int32_t id = 107; id <= 116; ++id)
        ids.push_back(id);
    // Ids 117 and 118 lie between the two ranges and are left out, so the tests neither zero nor
    // set them.
    for (int32_t id = 119; id <= 178; ++id)
        ids.push_back(id);
    ids.push_back(1060);
    ids.push_back(1061);
    return ids;
}

// Gains have a lower limit above 0.
bool isGainId(int32_t id) { return (id >= 107 && id <= 115) || id == 1060; }

void prepareTriggerHardware()
{
    // The lambda initialises a function static, so the board and the simulator are prepared once
    // per process, however many tests call this function. The ready flag further down is set again
    // on every call.
    static bool ready = [] {
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC})
            raxRequireInitOf(device);
        return true;
    }();
    (void)ready;
    trigHardwareReady = true;
}

// A lessee with a fixed setting.
class FixedLevel : public ITriggerLevel {
public:
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    float getLevel() override { return level; }
    uint32_t getSource() override { return source; }
    uint32_t getCoupling() override { return coupling; }
    uint32_t getSlope() override { return slope; }
    int32_t getSequenceId() override { return TRIG_SEQ_MAIN; }
    int32_t getTypeId() override { return TRIG_TYPE_EDGE; }
    int32_t getAllocationRule() override { return TRIG_ALLOC_MAIN; }
    void lostLease() override {}

    // The tests assign these fields directly while the holder is the lessee, and the getters hand
    // out the new value at the next read. The defaults are 0 V on channel 1, DC, positive slope.
    float level = 0.0f;
    uint32_t source = WFMch1;
    uint32_t coupling = TRIGdc;
    uint32_t slope = TRIGslopePositive;
};

int32_t dac(DacRegisterIndex reg, int element) { return raxRead(dacRegister(reg), 0, element); }

}  // namespace

TEST(CvxComparatorFormulaTest, LevelAndHysteresisFollowTheCalibrationConstants)
{
    prepareTriggerHardware();
    static ChannelTriggerInfo channels[4] = {};
    trigSetChannelInfo(channels);
    CvxComparator& alpha = *fwtest::keptForGood(new CvxComparator());   // comparators are never destroyed
    CvxComparator& line = *fwtest::keptForGood(new CvxComparator());
    CvxComparator& aux = *fwtest::keptForGood(new CvxComparator());
    alpha.asAlpha();
    line.asLine();
    aux.asAux();

    const float neg = 0.01f;
    // The counts enter unrounded: 0.23 x 0.06 x 4095 is 56.5, which divided by 4095 again gives
    // 0.0138. The 56 counts that reach the DAC would give 0.01368, well outside the tolerance of
    // 2e-6, so the cases tell the two apart.
    const float curOffset = 0.23f * 0.06f * 4095.0f / 4095.0f;   // (counts - 0) x 1 / 4095
    struct Case {
        const char* what;
        CvxComparator* comparator;
        uint32_t source;
        uint32_t coupling;
        uint32_t slope;
        ChannelTriggerInfo info;   // position, V/div, offset, bandwidth, probe, attenuation
        // Written after the zeroing and the common gains, so an entry here wins over both.
        std::map<int32_t, float> constants;   // the others 0, the source's gain 0.06
        float level;
        // The expected position in the DAC range, where 0.5 is the centre. In the second case, 0.1
        // V less an offset of -0.1 V is 0.2 V, or 2 divisions at 0.1 V a division; the position
        // adds 1, and 3 x 0.06 + 0.5 = 0.68.
        float fraction;
        // The fraction times 4095 with the remainder dropped: 0.68 x 4095 = 2784.6 is expected as
        // 2784, and 0.5 gives 2047.
        int32_t levelCount;       // the level DAC; -1: not checked
        // With -1 the test expects the value planted before programming to be still there.
        int32_t hysteresisCount;  // -1: a source without a hysteresis DAC
        // Half the hysteresis as a fraction of the range when a hysteresis gain is set: 56 / 4095
        // / 2 = 0.0068, with its sign turned for the negative slope. The 3417-count case sets no
        // such gain and expects 0.
        float initFifty;
    } cases[] = {
        {"0.1 V at 0.1 V/div", &alpha, WFMch1, TRIGdc, TRIGslopePositive, {0, 0.1f, 0, VERTbwFull, 1, 1}, {},
         0.1f, 0.56f, 2293, 0, 0},
        {"DC: offset and position move the level", &alpha, WFMch1, TRIGdc, TRIGslopePositive,
         {1, 0.1f, -0.1f, VERTbwFull, 1, 1}, {}, 0.1f, 0.68f, 2784, 0, 0},
        {"AC ignores an offset of 1 V and a position of 2", &alpha, WFMch1, TRIGac, TRIGslopePositive,
         {2, 0.1f, 1.0f, VERTbwFull, 1, 1}, {}, 0.1f, 0.56f, 2293, 0, 0},
        {"LF reject too", &alpha, WFMch1, TRIGlfRej, TRIGslopePositive, {2, 0.1f, 1.0f, VERTbwFull, 1, 1}, {},
         0.1f, 0.56f, 2293, 0, 0},
        {"HF reject keeps them", &alpha, WFMch1, TRIGhfRej, TRIGslopePositive, {1, 0.1f, -0.1f, VERTbwFull, 1, 1},
         {{143, 0.02f}}, 0.1f, 0.70f, -1, 0, 0},
        {"the AC offset constant", &alpha, WFMch1, TRIGac, TRIGslopePositive, {0, 0.1f, 0, VERTbwFull, 1, 1},
         {{127, 0.02f}, {119, 0.3f}}, 0.1f, 0.58f, -1, 0, 0},
        {"line adds no calibration offset", &line, LINEtrigSrc, TRIGdc, TRIGslopePositive, {},
         {{116, 0.05f}, {176, 0.1f}}, 0.1f, 0.506f, -1, -1, 0},
        {"aux adds its DC offset alone", &aux, AUXtrigSrc, TRIGdc, TRIGslopeNegative, {},
         {{1061, 0.05f}, {176, 0.1f}, {137, 0.2f}}, 0.1f, 0.556f, -1, -1, 0},
        {"noise reject: DC offset and 0.8 divisions", &alpha, WFMch1, TRIGnoiseRej, TRIGslopePositive,
         {0, 0.02f, 0, VERTbwFull, 1, 1}, {{119, 0.02f}, {127, 0.3f}, {159, 1.0f}}, 0.0f, 0.52f, 2129, 203,
         203.0f / 4095.0f / 2.0f},
        {"full bandwidth at 0.02 V/div: h 0.23, 56 counts", &alpha, WFMch1, TRIGdc, TRIGslopePositive,
         {0, 0.02f, 0, VERTbwFull, 1, 1}, {{159, 1.0f}}, 0.0f, 0.5f, 2047, 56, 56.0f / 4095.0f / 2.0f},
        {"probe gain and attenuation choose the noise column", &alpha, WFMch1, TRIGdc, TRIGslopePositive,
         {0, 0.02f, 0, VERTbwFull, 0.075f, 1}, {{159, 1.0f}}, 0.0f, 0.5f, -1, 243, 243.0f / 4095.0f / 2.0f},
        {"4000 counts are written as 3417, and the limited value sets the current offset", &alpha, WFMch1, TRIGdc,
         TRIGslopePositive, {0, 0.1f, 0, VERTbwFull, 1, 1}, {{163, 4000.0f / 4095.0f}, {167, 0.001f}}, 0.0f,
         0.5f + 3417.0f * 0.001f / 4095.0f, -1, 3417, 0},
        {"positive slope: the current offset added", &alpha, WFMch1, TRIGdc, TRIGslopePositive,
         {0, 0.02f, 0, VERTbwFull, 1, 1}, {{159, 1.0f}, {167, 1.0f}, {135, neg}}, 0.0f, 0.5f + curOffset, -1, 56,
         56.0f / 4095.0f / 2.0f},
        {"negative slope: current and init-50 offsets negated, the negative-slope offset added", &alpha, WFMch1,
         TRIGdc, TRIGslopeNegative, {0, 0.02f, 0, VERTbwFull, 1, 1}, {{159, 1.0f}, {167, 1.0f}, {135, neg}}, 0.0f,
         0.5f - curOffset + neg, -1, 56, -56.0f / 4095.0f / 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case wrote, so each case depends on its own constants alone.
        // The gains are passed over because 0 is below their limit.
        for (int32_t id : comparatorConstantIds())
            if (!isGainId(id)) {
                ASSERT_TRUE(cc_setFloatById(id, 0.0f)) << id;
            }
        // These gains serve the three sources the table uses, channel 1 on alpha, line and aux;
        // sharing 0.06 lets one figure run through all the expected fractions.
        for (int32_t gainId : {107, 115, 1060})
            ASSERT_TRUE(cc_setFloatById(gainId, 0.06f));
        for (const auto& [id, value] : c.constants)
            ASSERT_TRUE(cc_setFloatById(id, value)) << id;
        // A case with empty info has an acqGain of 0 and gets the nominal record of 1 V a division
        // instead. So 0.1 V is a tenth of a division, and the line case expects 0.5 + 0.1 x 0.06 =
        // 0.506.
        if (c.source == LINEtrigSrc)
            lineInfo = c.info.acqGain != 0 ? c.info : ChannelTriggerInfo{0, 1, 0, VERTbwFull, 1, 1};
        else if (c.source == AUXtrigSrc)
            auxInfo = ChannelTriggerInfo{0, 1, 0, VERTbwFull, 1, 1};
        else
            channels[0] = c.info;
        // Known values go into both DACs before programming, so a count left by the previous case
        // cannot satisfy the checks. The 1234 is also what the line and aux cases look for
        // afterwards.
        setHysteresis(0, 1234);
        setLevelForSource(static_cast<int32_t>(WFMch1), TRIG_SEQ_MAIN, 0.1);

        FixedLevel holder;
        holder.level = c.level;
        holder.source = c.source;
        holder.coupling = c.coupling;
        holder.slope = c.slope;
        c.comparator->setLessee(&holder);
        c.comparator->program(&holder);
        // One DAC count is about 2.4e-4 of the range, so this check sees errors that the count
        // comparisons below would hide.
        EXPECT_NEAR(c.comparator->levelFraction(&holder), c.fraction, 2e-6f);
        if (c.levelCount >= 0) {
            EXPECT_EQ(dac(DAC_TrigLevel, 0), c.levelCount);
        }
        if (c.hysteresisCount >= 0) {
            EXPECT_EQ(getHysteresis(0), c.hysteresisCount);
            EXPECT_NEAR(c.comparator->getInitFiftyOffset(c.source), c.initFifty, 1e-6f);
        } else {
            EXPECT_EQ(getHysteresis(0), 1234) << "no channel: the hysteresis stays";
        }
        // The comparator outlives the holder, which ends with this pass of the loop; clearing the
        // lessee keeps it from holding a dangling pointer.
        c.comparator->setLessee(nullptr);
    }
}

TEST(CvxComparatorFormulaTest, TheRangeFoundBySearchConvertsBackToVolts)
{
    prepareTriggerHardware();
    static ChannelTriggerInfo channels[4] = {};
    trigSetChannelInfo(channels);
    CvxComparator& gamma = *fwtest::keptForGood(new CvxComparator());
    gamma.asGamma();
    for (int32_t id : comparatorConstantIds()) {
        if (!isGainId(id))
            cc_setFloatById(id, 0.0f);
    }
    cc_setFloatById(111, 0.05f);   // gamma, channel 3
    cc_setFloatById(123, 0.01f);   // its DC offset
    // One division of position, 0.2 V a division and an offset of 0.3 V: all differ from the
    // neutral values, so an inverse that forgets one of them misses the volts.
    channels[2] = {1.0f, 0.2f, 0.3f, VERTbwFull, 1, 1};
    FixedLevel holder;
    holder.source = WFMch3;
    // convertRangeToVolts takes only the fraction, so the source and coupling it works with come
    // from the lessee; the coupling change further down takes effect through the same pointer.
    gamma.setLessee(&holder);
    // Without a hysteresis gain the init-50 offset is 0: the exact inverse.
    for (float volts : {-0.4f, 0.0f, 0.3f, 0.9f}) {
        holder.level = volts;
        // At 0.3 V the offset cancels the level and the position leaves 1 division, so the
        // fraction is 0.5 + 0.05 + 0.01 = 0.56. Going back, the 0.01 and the position must come
        // off before the division scale and the offset are applied.
        EXPECT_NEAR(gamma.convertRangeToVolts(gamma.levelFraction(&holder)), volts, 1e-5f) << volts;
    }
    // AC: neither the offset nor the position.
    holder.coupling = TRIGac;
    // 0.05 over the gain of 0.05 is 1 division, or 0.2 V at 0.2 V a division. The DC offset
    // constant of 0.01 must stay out as well, or the answer would be 0.16 V.
    EXPECT_NEAR(gamma.convertRangeToVolts(0.5f + 0.05f), 0.2f, 1e-5f);
    gamma.setLessee(nullptr);
}

TEST(CvxComparatorFormulaTest, TheDummyDrivesNothingAndItsInit50IsZero)
{
    prepareTriggerHardware();
    CvxComparator& dummy = *fwtest::keptForGood(new CvxComparator());
    dummy.asDummy();
    EXPECT_TRUE(dummy.isDummy());
    FixedLevel holder;
    holder.level = 0.3f;
    dummy.setLessee(&holder);
    // A quarter of the range is 1023.75 counts, stored as 1023. The holder's 0.3 V would move the
    // level if the dummy drove the DAC, so reading 1023 back shows that nothing was written.
    setLevelForSource(static_cast<int32_t>(WFMch1), TRIG_SEQ_MAIN, 0.25);
    setHysteresis(0, 99);
    dummy.program(&holder);
    EXPECT_EQ(dac(DAC_TrigLevel, 0), 1023);
    EXPECT_EQ(getHysteresis(0), 99);
    EXPECT_EQ(dummy.doInit50(TRIG_SEQ_MAIN, WFMch1), 0.0);
    dummy.setLessee(nullptr);
}

TEST(CvxComparatorShellTest, NoiseAuxAndLineCommandsChangeTheRecordsTheFormulaReads)
{
    // The noise table is shared by the whole program, so the old entry is kept here and put back
    // below.
    const float before = noise[1][2];
    CvxComparator::writeNoise(1, 2, 250);
    EXPECT_FLOAT_EQ(noise[1][2], 0.25f);
    CvxComparator::writeNoise(3, 0, 999);   // outside the table: nothing
    // The command takes thousandths as an integer. The added 0.5 rounds to the nearest one, since
    // a float product just under a whole number would otherwise lose a thousandth in the cast.
    CvxComparator::writeNoise(1, 2, static_cast<int32_t>(before * 1000.0f + 0.5f));
    setAuxScale(0.5f);
    setAuxOffset(0.2f);
    setLinePosition(1.5f);
    EXPECT_FLOAT_EQ(auxInfo.acqGain, 0.5f);
    EXPECT_FLOAT_EQ(auxInfo.offset, 0.2f);
    EXPECT_FLOAT_EQ(lineInfo.acqPosition, 1.5f);
    // Both records are globals that the level formula reads, so they go back to nominal for
    // whatever test runs next.
    CvxComparator::setToNominal(auxInfo);
    CvxComparator::setToNominal(lineInfo);
}

namespace {

// An edge-like type model with a fixed setting on one event.
class FixedEdge : public AbstractTriggerType, public virtual IEdgeTypeModel {
public:
    FixedEdge(int32_t event, uint32_t src, uint32_t cpl, uint32_t slp) : source(src), coupling(cpl), slope(slp)
    {
        // The event number belongs to the owner and not to the type model, so each model needs a
        // TriggerEvent of its own to stand for the main or the delayed event.
        auto* owner = new TriggerEvent();
        owner->setSequenceId(event);
        AbstractTriggerType::setOwner(owner);
    }
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    int32_t getTypeId() override { return TRIG_TYPE_EDGE; }
    uint32_t getSlope() override { return slope; }
    uint32_t getSource() override { return source; }
    uint32_t getCoupling() override { return coupling; }
    // This is the model's own share, which the implementor adds to its skew for the main edge. The
    // timeSkew() below is a separate call and stays 0.
    double getTimeSkew() override { return own; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }
    double timeSkew() override { return 0; }
    int32_t timeInterpolator() override { return 0; }
    void doInit50() override {}

    uint32_t source, coupling, slope;
    double own = 0.0;
};

// The edge implementor's update run directly (what the dispatch pass runs).
class TestableEdge : public CvxEdgeImplementor {
public:
    void runUpdate() { doUpdate(); }
    void runDeactivate() { doDeactivate(); }
};

int32_t btl(BtlRegisterIndex reg) { return raxRead(btlRegister(reg), 0, 0); }

}  // namespace

TEST(CvxEdgeImplementorTest, RoutesSourceCouplingAndSlopeOfItsEventAndTheAuxInputOfEventCounting)
{
    prepareTriggerHardware();
    initializeDtcState(0);
    // The implementor keeps the address and reads the delay mode through it at each update, so the
    // variable must outlive the call; the loop below changes the mode simply by assigning to it.
    static uint32_t delayBy = trigcode::TRIGdelayByEvents;
    CvxEdgeImplementor::useDelayBy(&delayBy);

    FixedEdge& mainEdge = *fwtest::keptForGood(new FixedEdge(TRIG_SEQ_MAIN, WFMch2, TRIGdc, TRIGslopePositive));   // models live on
    TestableEdge& main = *fwtest::keptForGood(new TestableEdge());
    main.attachToEdgeModel(&mainEdge);
    // Preset to 1 so that the 0 expected below can only come from the update.
    raxWrite(btlRegister(BTL_DBECLKSRC), 0, 0, 1, nullptr);
    main.runUpdate();
    EXPECT_EQ(dtcStateInfo.mainSource, WFMch2);
    EXPECT_EQ(dtcStateInfo.mainCoupling, TRIGdc);
    EXPECT_EQ(btl(BTL_DBECLKSRC), 0) << "a main edge gives the aux input back";
    EXPECT_EQ(main.getTypeId(), 47);
    EXPECT_EQ(main.timeInterpolator(), 0);
    // Three different terms show that each one is added: 2e-10 + 1.8374e-8 + 1e-9 = 1.9574e-8 s on
    // top of the source's skew. The expected sum is grouped to keep the rounding comparable.
    mainEdge.own = 1e-9;
    absMainEdgeSkew = 2e-10f;
    EXPECT_DOUBLE_EQ(main.timeSkew(), TriggerTypeImplementor::skewForSource(WFMch2) +
                                          ((static_cast<double>(absMainEdgeSkew) + 1.8374e-8) + 1e-9));
    // A global that later skew checks also depend on, so it returns to 0 at once.
    absMainEdgeSkew = 0.0f;

    struct Case {
        const char* what;
        uint32_t delayBy;
        int32_t auxInput;
    } cases[] = {
        {"delayed by events on aux sets the aux input up", static_cast<uint32_t>(trigcode::TRIGdelayByEvents), 1},
        {"delayed by time clears it", static_cast<uint32_t>(trigcode::TRIGdelayByTime), 0},
    };
    FixedEdge& delayedEdge = *fwtest::keptForGood(new FixedEdge(TRIG_SEQ_DELAYED, AUXtrigSrc, TRIGac, TRIGslopeNegative));
    TestableEdge& delayed = *fwtest::keptForGood(new TestableEdge());
    delayed.attachToEdgeModel(&delayedEdge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delayBy = c.delayBy;
        // Presets the opposite of the expected value: 0 before the case that sets the input up, 1
        // before the one that clears it. An update that did nothing would fail both.
        raxWrite(btlRegister(BTL_DBECLKSRC), 0, 0, 1 - c.auxInput, nullptr);
        delayed.runUpdate();
        EXPECT_EQ(btl(BTL_DBECLKSRC), c.auxInput);
    }
    EXPECT_EQ(delayed.timeInterpolator(), 1);
    // The model's own skew and absMainEdgeSkew are both 0 here, which leaves the delayed source's
    // skew and the fixed term.
    EXPECT_DOUBLE_EQ(delayed.timeSkew(), TriggerTypeImplementor::skewForDelaySource(AUXtrigSrc) + 1.8374e-8);

    // Deactivating the delayed edge returns its event to DC and touches nothing else.
    FixedEdge& channelDelayed = *fwtest::keptForGood(new FixedEdge(TRIG_SEQ_DELAYED, WFMch3, TRIGac, TRIGslopePositive));
    // The new model is AC coupled, so the return to DC on deactivation shows as a change.
    delayed.attachToEdgeModel(&channelDelayed);
    delayed.runUpdate();
    // A copy, not a reference: the comparisons below need the state as it was before deactivation.
    const DtcStateInfo before = dtcStateInfo;
    const int32_t auxBefore = btl(BTL_DBECLKSRC);
    delayed.runDeactivate();
    EXPECT_EQ(dtcStateInfo.delayedCoupling, TRIGdc);
    EXPECT_EQ(dtcStateInfo.delayedSource, before.delayedSource);
    EXPECT_EQ(dtcStateInfo.mainSource, before.mainSource);
    EXPECT_EQ(dtcStateInfo.mainCoupling, before.mainCoupling);
    EXPECT_EQ(btl(BTL_DBECLKSRC), auxBefore);
    // Takes the test's variable out of the implementor class, where the pointer is shared by every
    // edge implementor.
    CvxEdgeImplementor::useDelayBy(nullptr);
}
