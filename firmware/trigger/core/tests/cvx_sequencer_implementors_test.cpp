// The qualifier and delayed-sequencer implementors on the simulated board, driven
// by their models in the acquisition executor's pass: what they leave in the
// trigger logic's registers (auto trigger and its timers, holdoff, the delayed
// event's counters and sources), read back through the register layer, and the
// skew and time interpolator of the whole trigger.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kept_for_good.h"
#include "acqproc_sim.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "trigger/cvx_sequencer_implementors.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_type.h"

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
constexpr uint32_t TRIGauto = 0x002DC004u;
constexpr uint32_t TRIGnormal = 0x00350004u;
constexpr uint32_t TRIGholdoffByTime = 0x0032C004u;
constexpr uint32_t TRIGdelayByTime = 0x00300004u;
constexpr uint32_t TRIGdelayByEvents = 0x002F8004u;
constexpr uint32_t DIGsample = 0x000AC004u;
constexpr uint32_t DIGaverage = 0x0009C004u;
constexpr uint32_t DIGenvelope = 0x000A0004u;
constexpr uint32_t ACQrt = 0x006C0004u;
constexpr uint32_t ACQet = 0x006B0004u;
constexpr uint32_t ACQzvh = 0x004E4004u;

// Item identifiers the records are received as.
constexpr int32_t QUALIFIER_ITEM = 0x30002C;
constexpr int32_t TIME_PER_DIV_ITEM = 0x300039;
constexpr int32_t ACQ_MODE_ITEM = 0x30004A;
constexpr int32_t ACQ_TYPE_ITEM = 0x30004B;
constexpr int32_t SEQUENCER_ITEM = 0x300016;
constexpr int32_t DELAYED_STATE_ITEM = 0x30002F;

int32_t gtl(GtlRegisterIndex reg, int element = 0) { return raxRead(gtlRegister(reg), 0, element); }
int32_t btl(BtlRegisterIndex reg, int element = 0) { return raxRead(btlRegister(reg), 0, element); }
void setBtl(BtlRegisterIndex reg, int32_t value) { raxWrite(btlRegister(reg), 0, 0, value, nullptr); }

// An auto timer: 40 bits of 32 ns, least significant byte first.
double autoTimerSeconds(GtlRegisterIndex timer)
{
    uint64_t count = 0;
    for (int i = 4; i >= 0; --i)
        count = count << 8 | static_cast<uint64_t>(gtl(timer, i) & 0xFF);
    return static_cast<double>(count) * 32e-9;
}

// The holdoff: 48 bits of 3.2 ns, eight 6-bit elements, least significant first.
double holdoffSeconds()
{
    uint64_t count = 0;
    for (int i = 7; i >= 0; --i)
        count = count << 6 | static_cast<uint64_t>(btl(BTL_HOBT, i) & 0x3F);
    return static_cast<double>(count) * 3.2e-9;
}

// A long counter: the BTL nibble, then six GTL bytes (the top three above bit 28).
uint64_t longCounter(BtlRegisterIndex nibble, GtlRegisterIndex bytes)
{
    const uint64_t low = static_cast<uint64_t>(btl(nibble) & 0xF) | static_cast<uint64_t>(gtl(bytes, 0) & 0xFF) << 4 |
                         static_cast<uint64_t>(gtl(bytes, 1) & 0xFF) << 12 |
                         static_cast<uint64_t>(gtl(bytes, 2) & 0xFF) << 20;
    const uint64_t high = static_cast<uint64_t>(gtl(bytes, 3) & 0xFF) |
                          static_cast<uint64_t>(gtl(bytes, 4) & 0xFF) << 8 |
                          static_cast<uint64_t>(gtl(bytes, 5) & 0xFF) << 16;
    return low | high << 28;
}

void writeAutoTimerBytes(GtlRegisterIndex timer, int32_t byte)
{
    for (int i = 0; i < 5; ++i)
        raxWrite(gtlRegister(timer), 0, i, byte, nullptr);
}

// A delayed type with a fixed skew.
class FixedSkewType : public ITriggerType {
public:
    explicit FixedSkewType(double s) : skew(s) {}
    double timeSkew() override { return skew; }
    int32_t timeInterpolator() override { return 7; }
    void setOwner(TriggerEvent*) override {}
    void doInit50() override {}
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}

private:
    double skew;
};

class ImplementorTest : public ::testing::Test {
protected:
    ImplementorTest()
    {
        static bool registers = false;
        if (!registers) {
            hwtest::prepareBoard();
            acqprocSimInstall();
            acqprocSimReset();
            for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC})
                raxRequireInitOf(device);
            registers = true;
        }
        trigHardwareReady = true;
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        // Where the timebase listens for trigger changes.
        TheAcqConsFuncDataDispatcher.addConsFunc(5, TRIGGER_CHANGE_NOTICE, &notices);
    }

    struct NoChange : ConsFuncObjectInterface {
        void execute() override {}
    };
    static inline NoChange notices;

    // The acquisition executor's pass in a task; false when an assertion stopped it.
    static bool pass()
    {
        return fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }) == 0;
    }
    template <typename T>
    static void receive(int32_t identifier, T value)
    {
        TheAcqCppNetMgr.handleDataElementSent(identifier, sizeof value, &value);
    }
};

// ---- qualifier

class QualifierTest : public ImplementorTest {
protected:
    QualifierTest()
    {
        // Records live as long as the dispatcher that keeps their receivers.
        static TriggerQualifierInfo info;
        static ADoubleInfo tdiv;
        static AnEnumInfo acqMode, acqType;
        info = {TRIGholdoffByTime, 1e-6f, 1e-6f, TRIGnormal};
        tdiv = {0.01};
        acqMode = {DIGsample};
        acqType = {ACQrt};
        rtlMapperHelper->receiveDataInto(QUALIFIER_ITEM, &info, sizeof info, RTL_RESET_ACQ);
        rtlMapperHelper->receiveDataInto(TIME_PER_DIV_ITEM, &tdiv, sizeof tdiv, RTL_RESET_ACQ);
        rtlMapperHelper->receiveDataInto(ACQ_MODE_ITEM, &acqMode, sizeof acqMode, RTL_RESET_ACQ);
        rtlMapperHelper->receiveDataInto(ACQ_TYPE_ITEM, &acqType, sizeof acqType, RTL_RESET_ACQ);
        qualifier = new TriggerQualifier();   // never destroyed, as in the firmware
        qualifier->attachToInfo(&info);
        qualifier->attachToMainTimePerDiv(&tdiv);
        qualifier->attachToAcqMode(&acqMode);
        qualifier->attachToAcqType(&acqType);
        implementor = new CvxQualifierImplementor();
        qualifier->attachToImplementor(implementor);
        qualifier->hookup();
        TheAcqConsFuncDataDispatcher.optimize();
        qualifier->activate();
        EXPECT_TRUE(pass());
    }
    void deliver(uint32_t mode, float holdoff, double tdiv, uint32_t acqMode, uint32_t acqType)
    {
        receive(QUALIFIER_ITEM, TriggerQualifierInfo{TRIGholdoffByTime, holdoff, holdoff, mode});
        receive(TIME_PER_DIV_ITEM, ADoubleInfo{tdiv});
        receive(ACQ_MODE_ITEM, AnEnumInfo{acqMode});
        receive(ACQ_TYPE_ITEM, AnEnumInfo{acqType});
        ASSERT_TRUE(pass());
    }

    TriggerQualifier* qualifier = nullptr;
    CvxQualifierImplementor* implementor = nullptr;
};

TEST_F(QualifierTest, AutoModeChoosesTheShortTimerFromTimeBaseAndAcquisitionAndAlwaysOneSecondLong)
{
    struct Case {
        const char* what;
        double tdiv;
        uint32_t acqMode;
        uint32_t acqType;
        double shortTimer;
    } cases[] = {
        {"10 ms/div: 100 divisions a second", 0.01, DIGsample, ACQrt, 1.0 / 15},
        {"16 ms/div: 63 divisions", 0.016, DIGsample, ACQrt, 1.0 / 15},
        {"17 ms/div: 59 divisions", 0.017, DIGsample, ACQrt, 0.25},
        {"20 ms/div: 50 divisions", 0.02, DIGsample, ACQrt, 0.25},
        {"average, fast time base", 0.01, DIGaverage, ACQrt, 0.5e-3},
        {"average, slow time base", 0.02, DIGaverage, ACQrt, 0.5e-3},
        {"envelope", 1e-6, DIGenvelope, ACQrt, 0.5e-3},
        {"equivalent time", 1e-6, DIGsample, ACQet, 0.5e-3},
        {"fast raster", 1.0, DIGsample, ACQzvh, 0.5e-3},
        {"no time base delivered yet: the fastest", 0.0, DIGsample, ACQrt, 1.0 / 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From normal mode each time, so every case writes both timers afresh.
        deliver(TRIGnormal, 1e-6f, c.tdiv, c.acqMode, c.acqType);
        writeAutoTimerBytes(GTL_SHAUTOCNTR, 0);
        writeAutoTimerBytes(GTL_LNGAUTOCNTR, 0);
        deliver(TRIGauto, 1e-6f, c.tdiv, c.acqMode, c.acqType);
        EXPECT_NEAR(autoTimerSeconds(GTL_SHAUTOCNTR), c.shortTimer, 32e-9);
        EXPECT_NEAR(autoTimerSeconds(GTL_LNGAUTOCNTR), 1.0, 32e-9);
        EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 1);
    }
}

TEST_F(QualifierTest, ATimeBaseChangeAloneReprogramsTheShortTimer)
{
    deliver(TRIGauto, 1e-6f, 0.01, DIGsample, ACQrt);
    ASSERT_NEAR(autoTimerSeconds(GTL_SHAUTOCNTR), 1.0 / 15, 32e-9);
    receive(TIME_PER_DIV_ITEM, ADoubleInfo{0.05});
    ASSERT_TRUE(pass());
    EXPECT_NEAR(autoTimerSeconds(GTL_SHAUTOCNTR), 0.25, 32e-9);
}

TEST_F(QualifierTest, NormalModeWritesNoTimerAndTurnsTheAutoTriggerOff)
{
    deliver(TRIGauto, 1e-6f, 0.01, DIGsample, ACQrt);
    ASSERT_EQ(gtl(GTL_AUTOTRIGEN), 1);
    writeAutoTimerBytes(GTL_SHAUTOCNTR, 0x5A);
    writeAutoTimerBytes(GTL_LNGAUTOCNTR, 0xA5);
    deliver(TRIGnormal, 1e-6f, 0.02, DIGaverage, ACQrt);
    EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gtl(GTL_SHAUTOCNTR, i), 0x5A) << i;
        EXPECT_EQ(gtl(GTL_LNGAUTOCNTR, i), 0xA5) << i;
    }
}

TEST_F(QualifierTest, AnUpdateProgramsTheHoldoffAndDeactivationLeavesTheMinimumInNormalMode)
{
    for (float holdoff : {1e-6f, 5e-6f, 2e-3f}) {
        deliver(TRIGauto, holdoff, 0.01, DIGsample, ACQrt);
        EXPECT_NEAR(holdoffSeconds(), holdoff, 3.2e-9) << holdoff;
    }
    ASSERT_EQ(gtl(GTL_AUTOTRIGEN), 1);
    qualifier->deactivate();
    ASSERT_TRUE(pass());
    EXPECT_NEAR(holdoffSeconds(), 250e-9, 3.2e-9);
    EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 0);
    // Inactive: changes no longer reach the hardware.
    deliver(TRIGauto, 1e-6f, 0.01, DIGsample, ACQrt);
    EXPECT_NEAR(holdoffSeconds(), 250e-9, 3.2e-9);
    EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 0);
}

// Opens the update to a test.
class BareQualifierImplementor : public CvxQualifierImplementor {
public:
    using CvxQualifierImplementor::doUpdate;
};

TEST_F(QualifierTest, AttachingNoModelAndUpdatingWithoutOneAreAssertionFailures)
{
    // Implementors are never destroyed.
    auto* lone = fwtest::keptForGood(new BareQualifierImplementor());
    EXPECT_EQ(fwtest::runInTaskState([lone] { lone->attachToQualifier(nullptr); }), 1);
    EXPECT_EQ(fwtest::runInTaskState([lone] { lone->doUpdate(); }), 1);
    EXPECT_EQ(fwtest::runInTaskState([lone, this] {
                  lone->attachToQualifier(qualifier);
                  lone->doUpdate();
              }),
              0);
}

// ---- sequencer

class SequencerTest : public ImplementorTest {
protected:
    SequencerTest()
    {
        static CalvixSequencerInfo info;
        static AnEnumInfo state;
        info = {TRIGdelayByTime, 0, 1, 1e-6f};
        state = {OFF};
        delayEdgeSource = {trigenum::WFMch1};
        rtlMapperHelper->receiveDataInto(SEQUENCER_ITEM, &info, sizeof info, RTL_RESET_ACQ);
        rtlMapperHelper->receiveDataInto(DELAYED_STATE_ITEM, &state, sizeof state, RTL_RESET_ACQ);
        sequencer = new TriggerSequencer();
        sequencer->attachToInfo(&info);
        sequencer->attachToState(&state);
        implementor = new CvxSequencerImplementor(&delayEdgeSource);
        sequencer->attachToImplementor(implementor);
        sequencer->setType(&delayedType);
        sequencer->hookup();
        TheAcqConsFuncDataDispatcher.optimize();
        sequencer->activate();
        EXPECT_TRUE(pass());
    }
    void deliver(uint32_t state, uint32_t by, int32_t events, float delay)
    {
        receive(SEQUENCER_ITEM, CalvixSequencerInfo{by, 0, events, delay});
        receive(DELAYED_STATE_ITEM, AnEnumInfo{state});
        ASSERT_TRUE(pass());
    }

    static inline AnEnumInfo delayEdgeSource{};
    static inline FixedSkewType delayedType{5e-9};
    TriggerSequencer* sequencer = nullptr;
    CvxSequencerImplementor* implementor = nullptr;
};

TEST_F(SequencerTest, TheModelIsAttachedBothWays)
{
    EXPECT_EQ(implementor->getSequencerModel(), sequencer);
}

TEST_F(SequencerTest, DelayedOnProgramsTheDelayByTimeOrByEventsAndOffLeavesTheMainTriggerOnly)
{
    deliver(ON, TRIGdelayByTime, 1, 1e-6f);
    EXPECT_EQ(btl(BTL_RUNMSRC), 1);
    EXPECT_EQ(btl(BTL_DENSRC), 1) << "delayed enable after the delay time";
    EXPECT_EQ(btl(BTL_EVENTD), 1);
    // The count is the delay past the 16 ns pipeline in 3.2 ns periods.
    EXPECT_EQ(longCounter(BTL_DBTX, GTL_DBTCNTR), static_cast<uint64_t>((1e-6 - 16e-9 + 0.5e-9) / 3.2e-9));

    deliver(ON, TRIGdelayByEvents, 12345, 1e-6f);
    EXPECT_EQ(btl(BTL_RUNMSRC), 1);
    EXPECT_EQ(btl(BTL_DENSRC), 2) << "delayed enable after the events";
    EXPECT_EQ(longCounter(BTL_DBEX3, GTL_DBECNTR), 12345u);

    deliver(OFF, TRIGdelayByEvents, 12345, 1e-6f);
    EXPECT_EQ(btl(BTL_RUNMSRC), 0);
}

TEST_F(SequencerTest, OnlyEventsCountedOnTheAuxInputGetTheAuxPathToTheDelayedTrigger)
{
    struct Case {
        uint32_t source;
        uint32_t by;
        int32_t auxPath;
    } cases[] = {
        {trigenum::AUXtrigSrc, TRIGdelayByEvents, 1},
        {trigenum::AUXtrigSrc, TRIGdelayByTime, 0},
        {trigenum::WFMch2, TRIGdelayByEvents, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " by " + std::to_string(c.by));
        deliver(OFF, c.by, 3, 1e-6f);
        setBtl(BTL_DBECLKSRC, 0);
        delayEdgeSource.value = c.source;
        deliver(ON, c.by, 3, 1e-6f);
        EXPECT_EQ(btl(BTL_DBECLKSRC), c.auxPath);
    }
}

TEST_F(SequencerTest, TheWholeTriggersSkewAndInterpolatorFollowTheDelayedStateAndDelayBy)
{
    constexpr uint32_t unknownBy = 0x12345678u;
    struct Case {
        uint32_t state;
        uint32_t by;
        double skew;
        int32_t interpolator;
        int neverHere;
    } cases[] = {
        {OFF, TRIGdelayByEvents, 2e-8, 0, 0},   // the main event's pass through
        {OFF, TRIGdelayByTime, 2e-8, 0, 0},
        {ON, TRIGdelayByEvents, 5e-9 - 1.042e-9, 1, 0},
        {ON, TRIGdelayByTime, 5e-9 + 2.83e-10, 1, 0},
        {ON, unknownBy, 5e-9, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " by " + std::to_string(c.by));
        deliver(c.state, c.by, 1, 1e-6f);
        fwtest::LogCapture log;
        EXPECT_DOUBLE_EQ(sequencer->timeSkew(2e-8, &delayedType), c.skew);
        EXPECT_EQ(sequencer->timeInterpolator(0, &delayedType), c.interpolator);
        EXPECT_EQ(log.count("CvxSequencerImplementor::timeSkew should never get here"), c.neverHere);
    }
}

TEST_F(SequencerTest, AnUnknownDelayByLeavesTheDelayedTriggerAlone)
{
    deliver(ON, TRIGdelayByEvents, 77, 1e-6f);
    ASSERT_EQ(longCounter(BTL_DBEX3, GTL_DBECNTR), 77u);
    ASSERT_EQ(btl(BTL_DENSRC), 2);
    deliver(ON, 0x12345678u, 5, 2e-6f);
    EXPECT_EQ(longCounter(BTL_DBEX3, GTL_DBECNTR), 77u);
    EXPECT_EQ(btl(BTL_DENSRC), 2);
    EXPECT_EQ(btl(BTL_RUNMSRC), 1);
}

}  // namespace
