// The trigger facade: what a new facade answers before any acquisition, the
// init-50 requester's words, the replacement of every global reference by a second
// facade, the unsupported diagnostics and the skew as the log shows it.
#include "kept_for_good.h"
#include "trigger/trigger_facade.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/tests/run_in_task.h"
#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_ipc.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_system.h"
#include "trigger_devices.h"

namespace {

int inTask(std::function<void()> fn) { return fwtest::runInTaskState(std::move(fn)); }

class TriggerFacadeTest : public ::testing::Test {
protected:
    TriggerFacadeTest()
    {
        trigtest::prepareTriggerDevices();
        // The block's init: lists, the mapper helper, then a facade.
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        EXPECT_EQ(inTask([] { acqTriggerFacadeInit(); }), 0);
    }
};

TEST_F(TriggerFacadeTest, ANewFacadeIsArmedAndHasNoInit50ResultYet)
{
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->getLastStatus(), trigstatus::TRIGarmed);
    EXPECT_EQ(TriggerFacade::isInit50Complete(), 0u);
    EXPECT_EQ(TriggerFacade::getMinTriggerLevel(), 0.0f);
    EXPECT_EQ(TriggerFacade::getMaxTriggerLevel(), 0.0f);
    EXPECT_EQ(trigger->getSourceType(), 0u);
    trigFactory->commSourceType.value = 0x012CC004u;   // TRIGclock, as the mapper would copy it
    EXPECT_EQ(trigger->getSourceType(), 0x012CC004u);
}

TEST_F(TriggerFacadeTest, BeginInit50ChangesLevelsOnlyForOn)
{
    const struct {
        uint32_t argument;
        uint32_t changeLevels;
    } cases[] = {{TRIG_IPC_ON, TRIG_IPC_ON}, {TRIG_IPC_OFF, TRIG_IPC_OFF}, {0, TRIG_IPC_OFF}, {0x002B4004u, TRIG_IPC_OFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        triggerLevelMinMaxReady.store(1);
        triggerIPCmaskRequest.store(TRIG_IPC_OFF);
        triggerIPCchangeLevels.store(c.changeLevels == TRIG_IPC_ON ? TRIG_IPC_OFF : TRIG_IPC_ON);
        TriggerFacade::beginInit50(c.argument);
        EXPECT_EQ(triggerIPCchangeLevels.load(), c.changeLevels);
        EXPECT_EQ(triggerIPCmaskRequest.load(), TRIG_IPC_ON);
        EXPECT_EQ(TriggerFacade::isInit50Complete(), 0u);
    }
}

TEST_F(TriggerFacadeTest, ASecondFacadeLeavesEveryGlobalNamingItsOwnObjects)
{
    TriggerFacade* first = trigger;
    TriggerFactory* firstFactory = triggerFactory;
    TriggerSystem* firstSystem = triggerSystem;
    ITriggerCalibrator* firstCalibrator = triggerCalibrator;
    CvxComparatorWarehouse* firstWarehouse = trigComparatorWarehouse;
    // The first graph lives on, as on the board, though no global names it any more.
    for (const void* kept : {static_cast<const void*>(first), static_cast<const void*>(firstFactory),
                             static_cast<const void*>(firstSystem), static_cast<const void*>(firstCalibrator),
                             static_cast<const void*>(firstWarehouse)})
        fwtest::keepForGood(kept);

    TriggerFacade* second = nullptr;
    ASSERT_EQ(inTask([&] { second = new TriggerFacade(); }), 0);
    EXPECT_EQ(trigger, second);
    EXPECT_NE(second, first);
    EXPECT_EQ(triggerFactory, static_cast<TriggerFactory*>(trigFactory));
    EXPECT_NE(triggerFactory, firstFactory);
    EXPECT_NE(triggerSystem, firstSystem);
    EXPECT_NE(triggerCalibrator, firstCalibrator);
    EXPECT_NE(trigComparatorWarehouse, firstWarehouse);
    // The new system is the new factory's: its main event's type is that factory's selector.
    EXPECT_EQ(triggerSystem->getTriggerEvent(0)->getType(), static_cast<ITriggerType*>(trigFactory->mainSelector));
}

TEST_F(TriggerFacadeTest, DiagnosticsAreNotSupported)
{
    fwtest::LogCapture log;
    EXPECT_EQ(inTask([] { trigger->runDiagnostics(); }), 1);
    EXPECT_EQ(log.count("Assertion failed: 0, file ../src/TriggerFacade, line 125"), 1);
}

// A type with a fixed skew: the system's skew is the delayed event's, which a
// null sequencer takes from its type alone.
class SkewType : public ITriggerType {
public:
    explicit SkewType(double s) : skew(s) {}
    double timeSkew() override { return skew; }
    int32_t timeInterpolator() override { return 0; }
    void setOwner(TriggerEvent*) override {}
    void doInit50() override {}
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    double skew;
};

TEST_F(TriggerFacadeTest, DisplaySkewLogsMillisecondsBeyondTheThresholdsAndNanosecondsWithin)
{
    auto* type = new SkewType(0.0);
    auto* system = new TriggerSystem();
    system->setNumberOfEvents(2);
    for (int16_t i = 0; i < 2; ++i) {
        auto* event = new TriggerEvent();
        event->setSequencer(new NullTriggerSequencer());
        event->setType(type);
        system->setTriggerEvent(i, event);
    }
    fwtest::keepForGood(triggerSystem);   // the facade's own system lives on
    triggerSystem = system;

    const struct {
        double skew;
        const char* line;
    } cases[] = {
        {0.95, "Skew equals 950 ms"},          {0.9, "Skew equals 900000000 ns"},
        {-0.001, "Skew equals -1000000 ns"},   {-0.0025, "Skew equals -2 ms"},
        {18.4e-9, "Skew equals 18 ns"},        {1.5, "Skew equals 1500 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        type->skew = c.skew;
        fwtest::LogCapture log;
        trigger->displaySkew();
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}

}  // namespace
