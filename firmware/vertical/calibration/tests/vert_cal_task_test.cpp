// Calibration task operations on the simulated board's DAC chain, measured through
// a model of the front end: limits and clamps with their reports, step numbers, the
// DAC searches, scaling measurements, the error reports in the event log and the
// debug switches.
#include "vertical/vert_cal_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../dac/tests/vertical_board_env.h"
#include "front_end_sim.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/cvr_driver.h"
#include "vertical/generator.h"
#include "vertical/spc_state.h"
#include "vertical/vert_cal_debug.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"

namespace {

// Registers the simulated board during static initialisation, before any test runs. GoogleTest
// takes ownership of the environment object, so nothing here deletes it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// A task whose measurements come from a model of the channel.
class ModelTask : public VertCalTask {
public:
    explicit ModelTask(uint32_t index = 0) : VertCalTask("tModelCal", index, 0) {}
    void run() override {}
    // Passes the reading through the task's float slot, as VertMultiThread::measureDivs does, so
    // code that looks at getFloat() after a measurement finds the same value. With no model set
    // the trace reads 0 divisions.
    float measureDivs() override
    {
        ++measurements;
        setFloat(model ? model() : 0.0f);
        return getFloat();
    }
    // Records the request before answering, so a test can check both the voltages and their order.
    // Without cvrDelivers the CVR is ideal and delivers exactly what was asked.
    float applyCVRVoltage(float volts) override
    {
        requested.push_back(volts);
        return cvrDelivers ? cvrDelivers(volts) : volts;
    }
    void calBreak() override { ++breaks; }
    void setPlumbing(uint32_t) override {}
    void dbgMeasure() override {}

    std::function<float()> model;
    std::function<float(float)> cvrDelivers;
    std::vector<float> requested;
    int measurements = 0;
    int breaks = 0;
};

class VertCalTaskTest : public ::testing::Test {
protected:
    // The error mask has to be cleared because a bit left by an earlier test would keep that
    // channel's next error out of the event log. The switches and the active phase would likewise
    // carry debug output and breaks into the next test.
    void SetUp() override
    {
        vertCalTablesReset();
        vertSPCchannelErrorMask = 0;
        vertSPCactivePhase = SPC_PHASE_IDLE;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
        vtest::logs->clear();
    }
    void TearDown() override
    {
        // Commits the register writes still waiting on the list shared by the tasks, so that the
        // next test does not inherit them.
        raxConsumeDeferredList(&VertCalTask::deferList);
        vertSPCactivePhase = SPC_PHASE_IDLE;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
    }
    // SetUp does not empty the event log, so tests compare this count with one taken beforehand
    // instead of expecting absolute numbers.
    static int logEntries() { return EventLoggerPtr->numberOfLogEntries(); }
};

const float kNan = std::nanf("");

TEST_F(VertCalTaskTest, LimitsAndClampsReportOnlyWhatIsOutOfRange)
{
    // The cases pass both the DAC descriptor and its register, mixed between setting and reading,
    // so they also show that the two forms reach the same DAC.
    const RaxRegister* fine = regOfDac(&FineDac);
    const RaxRegister* eightBits = gtlRegister(GTL_ABENTR);
    // The integer cases rest on this width. Eight bits allow codes up to 255, the clamp is at 254,
    // and 254 itself already counts as out of range while 253 does not.
    ASSERT_EQ(8, eightBits->width);
    // act prepares or writes, check reads back after the flush. The measureWithin cases only
    // install a model in act and measure in check, so reports are examined last. For the fine DAC
    // the clamp is 1023/1024 = 0.9990234375 on either side: 1.0 and -2.0 are clamped and reported,
    // 0.999 passes, and NaN becomes 0 without a report.
    struct Case {
        const char* what;
        std::function<void(ModelTask&)> act;
        bool reported;
        std::function<void(ModelTask&)> check;
    } cases[] = {
        {"measureWithin NaN", [](ModelTask& t) { t.model = [] { return kNan; }; },
         true, [](ModelTask& t) { EXPECT_TRUE(std::isnan(t.measureWithin(4.8f))); }},
        {"measureWithin beyond the limit", [](ModelTask& t) { t.model = [] { return 5.0f; }; },
         true, [](ModelTask& t) { EXPECT_EQ(5.0f, t.measureWithin(4.8f)); }},
        {"measureWithin inside", [](ModelTask& t) { t.model = [] { return -4.7f; }; },
         false, [](ModelTask& t) { EXPECT_EQ(-4.7f, t.measureWithin(4.8f)); }},
        {"setDac NaN", [&](ModelTask& t) { EXPECT_EQ(0.0f, t.setDac(fine, kNan)); }, false,
         [&](ModelTask& t) { EXPECT_EQ(0.0f, t.getDac(fine)); }},
        {"setDac 1.0", [&](ModelTask& t) { EXPECT_EQ(0.9990234375f, t.setDac(&FineDac, 1.0f)); }, true,
         [&](ModelTask& t) { EXPECT_EQ(0.9990234375f, t.getDac(fine)); }},
        {"setDac -2.0", [&](ModelTask& t) { EXPECT_EQ(-0.9990234375f, t.setDac(fine, -2.0f)); }, true,
         [&](ModelTask& t) { EXPECT_EQ(-0.9990234375f, t.getDac(&FineDac)); }},
        {"setDac 0.999", [&](ModelTask& t) { t.setDac(fine, 0.999f); }, false,
         [&](ModelTask& t) { EXPECT_NEAR(0.999f, t.getDac(fine), 1.0f / 2048); }},
        {"setDacInteger 254", [&](ModelTask& t) { t.setDacInteger(eightBits, 254); }, true,
         [&](ModelTask& t) { EXPECT_EQ(254, t.getDacInteger(eightBits)); }},
        {"setDacInteger 253", [&](ModelTask& t) { t.setDacInteger(eightBits, 253); }, false,
         [&](ModelTask& t) { EXPECT_EQ(253, t.getDacInteger(eightBits)); }},
        {"setDacInteger 1000", [&](ModelTask& t) { t.setDacInteger(eightBits, 1000); }, true,
         [&](ModelTask& t) { EXPECT_EQ(254, t.getDacInteger(eightBits)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vertSPCchannelErrorMask = 0;
        // Index 2 owns bit 1 << 2 = 4, the value expected in both the task's failures and the
        // shared mask.
        ModelTask task(2);
        c.act(task);
        task.flushRegisters();
        c.check(task);
        EXPECT_EQ(c.reported ? 4u : 0u, task.channelFailures());
        EXPECT_EQ(c.reported ? 4u : 0u, vertSPCchannelErrorMask);
    }
}

TEST_F(VertCalTaskTest, StepsRoundUpToTheirSectionAndCountMeasurements)
{
    // A section of order n is 16 to the power n steps long. 0x11 by 1 rounds up to 0x20 and 0x101
    // by 2 to 0x200, while a step already on a boundary stays, as 0x10 by 1 does. Order 0 is
    // different: it always adds one, so 0x1F becomes 0x20.
    struct Case {
        uint32_t from, n, to;
    } cases[] = {{0x10, 1, 0x10}, {0x11, 1, 0x20}, {0x101, 2, 0x200}, {0x200, 2, 0x200},
                 {0x0, 0, 0x1},   {0x1F, 0, 0x20}, {0x1, 3, 0x1000}};
    for (const Case& c : cases) {
        ModelTask task;
        // A new task starts at step 0 and order 0 adds exactly one, so this loop reaches the
        // starting step without jumping past it.
        while (task.step() < c.from)
            task.incrementStep(0);
        task.incrementStep(c.n);
        EXPECT_EQ(c.to, task.step()) << std::hex << c.from << " by " << c.n;
    }
    ModelTask task;
    task.measure();
    task.measureOnscreen();
    EXPECT_EQ(2u, task.step());
}

TEST_F(VertCalTaskTest, OnlyAChannelsFirstErrorReachesTheEventLog)
{
    // Two tasks share index 1 and so one bit of the mask, 0x2. The third has index 3 and bit 0x8,
    // which together give the 0xA checked at the end.
    ModelTask first(1), again(1), other(3);
    const int before = logEntries();
    // The literal is split after the escape because a hex escape takes in as many hex digits as
    // follow; joined, the digit 0 would become part of it.
    char context[] = "\x8C" "0.000 with Fine DAC \xA0";
    first.appendLogstring(context);
    // The first call gives step 1, the second rounds up to 0x10. The log prints the step in
    // hexadecimal, hence "step 10" in the text below.
    first.incrementStep(0);
    first.incrementStep(1);
    first.noteCalError("first");
    // One reported error makes two entries: the message with thread and step, then the context
    // texts.
    ASSERT_EQ(before + 2, logEntries());
    EXPECT_EQ(1, first.errorFlag());
    EXPECT_EQ(0x10u, first.errorStep());
    EXPECT_EQ(1, first.contextDepth()) << "the error's own texts are popped again";

    // The entries keep their phrase codes; client 3, code = the thread's index.
    const EveLogEvent& head = EventLoggerPtr->logEntryAt(before);
    const EveLogEvent& tail = EventLoggerPtr->logEntryAt(before + 1);
    EXPECT_EQ(3, head.client);
    EXPECT_EQ(1, head.code);
    char text[128];
    calExpandPhrases(head.text, text, sizeof text);
    EXPECT_STREQ("SPC error, thread #1 at step 10: first", text);
    // The context entry opens with a tab, checked by itself here and skipped for the comparison of
    // the expanded text.
    EXPECT_EQ('\t', tail.text[0]);
    calExpandPhrases(tail.text + 1, text, sizeof text);
    EXPECT_STREQ("during Seeking 0.000 with Fine DAC during ", text);

    // This is the first error of this task but not of its channel, whose bit is already in the
    // shared mask. It therefore adds no entry and leaves errorFlag at 0, yet the task's own
    // failures still show bit 0x2.
    again.noteCalError("second of channel 2");
    first.noteCalError("second of the same task");
    EXPECT_EQ(before + 2, logEntries());
    EXPECT_EQ(0, again.errorFlag());
    EXPECT_EQ(2u, again.channelFailures()) << "the task still knows it failed";

    other.noteCalError("first of channel 4");
    EXPECT_EQ(before + 4, logEntries());
    EXPECT_EQ(0xAu, vertSPCchannelErrorMask);
    // Every error, first or not, gives a debug line.
    EXPECT_EQ(4, vtest::logs->count("Error ..In thread Idle."));
}

TEST_F(VertCalTaskTest, ALongContextIsCutAtAWholeTextAndNeverFillsTheEntry)
{
    ModelTask task;
    // Room left for the error's own two texts.
    std::vector<std::string> texts(MAX_CALCONTEXT_FRAGMENTS - 2, std::string(15, 'x') + " ");
    // Each text is 16 characters long, so the length checked below tells whether one was cut in
    // the middle: 2 + 4 * 16 = 66 characters, where a fifth text would have made 82.
    for (const std::string& t : texts)
        task.appendLogstring(t.c_str());
    const int before = logEntries();
    task.noteCalError("overflow");
    ASSERT_EQ(before + 2, logEntries());
    // A tab, the phrase code and the four newest texts that fit whole.
    EXPECT_EQ(2 + 4 * 16, static_cast<int>(strnlen(EventLoggerPtr->logEntryAt(before + 1).text, EVENT_LOG_TEXT_BYTES)));
}

TEST_F(VertCalTaskTest, SwitchesActOnlyForTheirThreadsDuringAnActiveStep)
{
    ModelTask task(2);
    task.model = [] { return 1.25f; };
    // Log measurements (ID 3) and break on error (ID 1) for thread 3 in the probe calibration.
    EXPECT_EQ(3, spcDbgControl(3, 0x4, 0x1));
    // ID 9 lands in vertSPCswitches[0], the break on error switch, while the return value is the
    // ID as it was given.
    EXPECT_EQ(9, spcDbgControl(9, 0x4, 0x1));
    EXPECT_EQ(0x4u, vertSPCswitches[0].indexMask);
    EXPECT_EQ(0x1u, vertSPCswitches[0].phaseMask);

    // The masks already match this thread, but with the phase idle neither the log line nor the
    // break may come. The measurement still counts as a step.
    task.measure();
    task.noteCalError("idle");
    EXPECT_EQ(0, vtest::logs->count("Measurement of 1.250 divs"));
    EXPECT_EQ(0, task.breaks) << "no step active";

    vertSPCactivePhase = SPC_PHASE_PROBECAL;
    task.measure();
    task.noteCalError("in probecal");
    // The number after the phase name is the step before this measurement is counted. The idle
    // measurement made it 1, so this line shows 1 and the next logged one shows 2.
    EXPECT_EQ(1, vtest::logs->count("Measurement of 1.250 divs ..In thread Probecal.1: "));
    EXPECT_EQ(1, task.breaks);

    // Index 1 has bit 0x2, which is not in the index mask 0x4, so the count of log lines must stay
    // at 1.
    ModelTask otherThread(1);
    otherThread.model = [] { return 1.25f; };
    otherThread.measure();
    EXPECT_EQ(1, vtest::logs->count("Measurement of 1.250 divs")) << "thread 2 is not in the mask";

    // A soft-switch register as the active step: its bit position is its phase bit.
    static const RaxRegister step3 = {"ChannelCalPart1", "ENABLED,DISABLED", nullptr, nullptr, nullptr,
                                      0, 3, 1, 1, -1, 0, 0, 0, 0};
    // The active phase holds either a phase constant or, as here, the address of the soft-switch
    // register of the running step.
    vertSPCactivePhase = reinterpret_cast<intptr_t>(&step3);
    // The phase mask is still 0x1 from the probe calibration and the register sits at bit 3, so
    // the switch stays off until the mask becomes 1 << 3.
    EXPECT_FALSE(SPC_testSwitchForIndex(SPC_SW_LOG_MEASUREMENTS, 2));
    spcDbgControl(3, 0x4, 1u << 3);
    EXPECT_TRUE(SPC_testSwitchForIndex(SPC_SW_LOG_MEASUREMENTS, 2));
    task.measure();
    EXPECT_EQ(1, vtest::logs->count("Measurement of 1.250 divs ..In thread ChannelCalPart1.2: "));
}

TEST_F(VertCalTaskTest, DebugControlWithoutArgumentsPrintsItsUsage)
{
    // The usage goes to standard output, not to the captured log, so it has to be caught here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, spcDbgControl(0, 0, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    // A find result of 0 means that the output begins with this text, not merely that it contains
    // it.
    EXPECT_EQ(0u, out.find("\nUseage: spcDbgControl(ID, indexMask, phaseMask)\n\tID == 1: Control `break on error' feature\n"));
    EXPECT_NE(std::string::npos, out.find("\tID == 8: Control enabling of SPC debug breakpoint\n"));
    EXPECT_NE(std::string::npos,
              out.find("    A/D Bias Part3: 1<<9\t\tChannelCalPart2: 1<<10\n\n"));
}

// Volts at the input minus the fine DAC's share; scale is the DAC's true volts per full scale.
struct OffsetModel {
    ModelTask* task;
    float input = 0.0f, scale = 0.0f, voltsPerDiv = 0.01f;
    float operator()() const { return (input - task->getDac(&FineDac) * scale) / voltsPerDiv; }
};

TEST_F(VertCalTaskTest, SearchesBringTheTraceOnScreenAndToItsTarget)
{
    ModelTask task;
    // At DAC -1.0 the model reads (0.05 + 0.09) / 0.01 = 14 divisions, far off screen. It is
    // within 2 divisions for DAC values from about 0.33 to 0.78 and reads zero near 0.556.
    OffsetModel m{&task, 0.05f, 0.09f};
    // The model is a copy of m, but both read the same task's DAC, so calling m() below gives the
    // trace position without counting a measurement.
    task.model = m;
    const float x = task.onscreenDacValue(&FineDac, -1.0f, 1);
    EXPECT_LT(std::fabs(m()), 2.0f);
    EXPECT_EQ(x, task.getDac(&FineDac));
    EXPECT_EQ(0, task.contextDepth());
    EXPECT_EQ(0u, task.channelFailures());

    // From there to 0.5 division, the slope in fraction per division.
    const int before = task.measurements;
    // Negative because raising the DAC lowers the trace: -0.01 / 0.09 is about -0.111 of full
    // scale per division. The target of 0.5 division lies at DAC 0.5, where the model gives (0.05
    // - 0.045) / 0.01.
    const float slope = -m.voltsPerDiv / m.scale;
    const float y = task.dacValueToAchieve(&FineDac, slope, x, 0.5f);
    ASSERT_FALSE(std::isnan(y));
    EXPECT_LT(std::fabs(m() - 0.5f), 0.03f) << "at " << y;
    EXPECT_LE(task.measurements - before, 4);
    EXPECT_EQ(0u, task.channelFailures());

    // Already there: one try and done.
    const int again = task.measurements;
    // This measurement accounts for one of the two counted below, leaving a single try for the
    // search, which must return the starting value unchanged.
    task.measure();
    EXPECT_EQ(y, task.dacValueToAchieve(&FineDac, slope, y, 0.5f));
    EXPECT_EQ(again + 2, task.measurements);
}

TEST_F(VertCalTaskTest, SearchesThatCannotConvergeReportAndGiveNan)
{
    // A trace that stays off screen whatever the DAC does.
    ModelTask offscreen;
    // 5.5 divisions is beyond the window of 2 divisions at any DAC setting, so the search has to
    // give up by itself, with a report and NaN.
    offscreen.model = [] { return 5.5f; };
    EXPECT_TRUE(std::isnan(offscreen.onscreenDacValue(&FineDac, -1.0f, 1)));
    EXPECT_EQ(1u, offscreen.channelFailures());
    EXPECT_EQ(1, vtest::logs->count("Fine DAC DAC Can't resolve within 2.000 divs"));

    // A measurement that no DAC move improves while the DAC code moves far: two tries.
    vertSPCchannelErrorMask = 0;
    ModelTask stuck(1);
    stuck.model = [] { return 1.0f; };
    // Puts the model's constant reading into the float slot before the search, as a measurement
    // would have done.
    stuck.setFloat(1.0f);
    const int before = stuck.measurements;
    // With the reading fixed 1 division from the target, a slope of 0.1 keeps asking for moves of
    // a tenth of full scale that change nothing. The search must stop after two tries instead of
    // walking the DAC to its end.
    EXPECT_TRUE(std::isnan(stuck.dacValueToAchieve(&FineDac, 0.1f, 0.0f, 0.0f)));
    EXPECT_EQ(2, stuck.measurements - before);
    EXPECT_EQ(2u, stuck.channelFailures());
    EXPECT_EQ(1, vtest::logs->count("Fine DAC DAC Nonconvergent"));
}

TEST_F(VertCalTaskTest, ScalingMeasurementsStoreAPlausibleScaleAndRejectEqualNulls)
{
    // A fine DAC 5 % stronger than its nominal: measured and stored in slot 0.
    ModelTask task;
    const float nom = task.getActual(&FineDacScaling, 0);
    OffsetModel m{&task, 0.0f, nom * 1.05f};
    // The assignment does two jobs: it puts the voltage at the model's input and returns it as the
    // delivered value.
    task.cvrDelivers = [&m](float v) { return m.input = v; };
    task.model = m;
    // Capturing by reference matters here. A copied model would keep its input at 0 while
    // cvrDelivers changes m.input, and both sides would null at the same DAC value.
    task.model = [&m] { return m(); };
    task.measureDacScaling(&FineDac, 0.05f, 1.0f, m.voltsPerDiv);
    EXPECT_EQ(0u, task.channelFailures());
    EXPECT_NEAR(nom * 1.05f, task.getActual(&FineDacScaling, 0), nom * 0.005f);
    // The positive side is requested first. In this model the nulls lie at plus and minus 0.05 /
    // scale, so the 0.1 V between the requests divided by the distance between the nulls is the
    // scale.
    EXPECT_EQ((std::vector<float>{0.05f, -0.05f}), task.requested);
    EXPECT_EQ(0.0f, task.getDac(&FineDac)) << "the DAC is left at 0";
    EXPECT_EQ(0x100u, task.step() & 0xF00) << "the second side opens a new section; " << std::hex << task.step();

    // A CVR that delivers nothing: both nulls land on one value.
    vertSPCchannelErrorMask = 0;
    ModelTask dead(1);
    dead.cvrDelivers = [](float) { return 0.0f; };
    dead.model = [] { return 0.0f; };
    dead.measureDacScaling(&FineDac, 0.05f, 1.0f, 0.01f);
    EXPECT_EQ(2u, dead.channelFailures());
    // The entry keeps what fits of the 39-digit scaling; the task goes on.
    const EveLogEvent& entry = EventLoggerPtr->logEntryAt(EventLoggerPtr->numberOfLogEntries() - 2);
    char text[128];
    calExpandPhrases(entry.text, text, sizeof text);
    EXPECT_NE(std::string::npos, std::string(text).find("Scaling measurement of Fine DAC is 30000000608584343"))
        << text;
    EXPECT_TRUE(std::isnan(diagGetActual(&FineDacScaling, 1, 0))) << "nothing stored";
    EXPECT_EQ(0, dead.contextDepth());
}

// A channel of the simulated front end in CAL coupling, measured at its A/D input
// after the task's register writes are committed.
class FrontEndTask : public ModelTask {
public:
    explicit FrontEndTask(uint32_t channel) : ModelTask(channel) {}
    float measureDivs() override
    {
        ++measurements;
        // DAC writes wait on the deferral list until they are flushed. Without this the front end
        // would answer for the previous DAC value and the search would steer by stale readings.
        flushRegisters();
        setFloat(static_cast<float>(frontEndSimDivisions(static_cast<int>(index()), 0.0)));
        return getFloat();
    }
};

TEST_F(VertCalTaskTest, OnTheSimulatedFrontEndTheSearchesNullTheCvr)
{
    // The static makes the install run once in the test program, however often the body is
    // repeated; the comma expression only gives the call a value to initialise with.
    static bool installed = (vertInstall(), true);
    (void)installed;
    const int ch = 1;
    setStageKind(STAGE_COUPLER, ch, COUPLING_CAL, nullptr);
    setStageKind(STAGE_ATTENUATION, ch, ATTEN_1X, nullptr);
    setStageKind(STAGE_STEPGAIN, ch, 4, nullptr);
    setOffset(ch, nullptr, 0.0f);
    setPosition(ch, 0.0f);
    requestVoltsPerDiv(ch, 0.02f);
    refreshPaths(1 << ch);
    const float delivered = setCVR(0.05f);   // 2.5 divisions: off the beam-finding window
    ASSERT_NEAR(0.05f, delivered, 0.001f);

    FrontEndTask task(ch);
    // The trace has to start outside the 2 division window, otherwise the search below would have
    // nothing to prove.
    ASSERT_GT(std::fabs(task.measure()), 2.0f);
    const float x = task.onscreenDacValue(&FineDac, -1.0f, 1);
    ASSERT_FALSE(std::isnan(x));
    EXPECT_LT(std::fabs(frontEndSimDivisions(ch, 0.0)), 2.0);
    // The slope is 0.02 V per division over the fine DAC's 0.086 V full scale, negative because
    // the DAC subtracts. The null for 0.05 V is then expected at 0.05 / 0.086, about 0.58.
    const float y = task.dacValueToAchieve(&FineDac, -0.02f / 0.086f, x, 0.0f);
    ASSERT_FALSE(std::isnan(y));
    EXPECT_LT(std::fabs(frontEndSimDivisions(ch, 0.0)), 0.03);
    EXPECT_NEAR(0.05f / 0.086f, y, 0.01f) << "the fine DAC nulls the CVR";
    EXPECT_EQ(0u, task.channelFailures());

    // The board is shared by the whole program and TearDown does not touch the CVR or the coupler,
    // so the test puts them back itself.
    setCVR(0.0f);
    setStageKind(STAGE_COUPLER, ch, COUPLING_DC, nullptr);
    refreshPaths(1 << ch);
}

}  // namespace
