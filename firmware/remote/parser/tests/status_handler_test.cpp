// The status model: one register's transition filters and summary, the status
// byte, and a channel's status handler with its event mapping, device event
// filter, reports to the driver, its contracts and its lock across kernel tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tasks/tests/run_in_task.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/status_register_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

// Records every setRegisters call.
class ReportingDriver : public StubDriverSrun {
public:
    // Keeps each reported pair in call order, so a test can compare the whole sequence and also
    // notice a report that should not have been made.
    void setRegistersSrun(uint16_t stb, uint16_t sre) override
    {
        StubDriverSrun::setRegistersSrun(stb, sre);
        // The 16-bit values are stored as int pairs, which lets them compare directly with the
        // integer literals of a Reports list.
        reports.emplace_back(stb, sre);
    }
    std::vector<std::pair<int, int>> reports;
};

using Reports = std::vector<std::pair<int, int>>;

EEInfoSrun error(ErrorCodeSrun code)
{
    // Built without any strings, since these tests look at nothing but the code.
    EEInfoSrun info;
    info.setErrorInfo(code, nullptr, nullptr, FalseSrun);
    return info;
}

// The readable codes, oldest first, after making the queue readable.
std::vector<int32_t> drain(StatusHandlerSrun& handler, DriverSrun* driver)
{
    std::vector<int32_t> codes;
    // Synchronising comes first because events added since the last call are not readable yet:
    // getEvent would answer kEventNotSynchronised, which does not end the loop below and would
    // land among the codes.
    handler.syncQueueSESR(driver);
    EEInfoSrun info;
    // Reading removes an event, so the loop ends when getEvent reports kEventQueueEmpty. The
    // handler's queue is empty afterwards.
    for (handler.getEvent(info, driver); info.errorCode() != kEventQueueEmpty; handler.getEvent(info, driver))
        codes.push_back(info.errorCode());
    return codes;
}

// Runs the body in a task of its own and returns the state that task ended in. The contract test
// below expects 1 for a body stopped by an assertion and 0 for one that ran through.
int suspends(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

// Bit 2 is raised, and in some cases dropped again. The positive filter decides whether the rise
// is latched, the negative filter whether the fall takes the latched bit away. With a negative
// filter of 0x7FFF, 0x0004 is gone after the fall; with 0 it stays latched although the condition
// is 0.
TEST(StatusRegister, TransitionFiltersDecideWhatTheEventRegisterLatches)
{
    struct Case {
        const char* name;
        uint16_t positive, negative;
        bool clearAfterSet;
        uint16_t condition, event;
    } cases[] = {
        {"default filters follow the condition up", 0x7FFF, 0x7FFF, false, 0x0004, 0x0004},
        {"default filters follow the condition down", 0x7FFF, 0x7FFF, true, 0x0000, 0x0000},
        {"no positive filter latches nothing", 0x0000, 0x7FFF, false, 0x0004, 0x0000},
        {"no negative filter keeps the latched bit", 0x7FFF, 0x0000, true, 0x0000, 0x0004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusRegisterSrun reg;
        reg.setPositiveMask(c.positive);
        reg.setNegativeMask(c.negative);
        reg.setBit(2);
        if (c.clearAfterSet)
            reg.clearBit(2);
        EXPECT_EQ(reg.value(), c.condition);
        EXPECT_EQ(reg.testBit(2), c.condition != 0 ? TrueSrun : FalseSrun);
        // This read both checks and clears the event register, so the next line must see 0.
        // Swapping the two would break the test.
        EXPECT_EQ(reg.getEventMask(), c.event);
        EXPECT_EQ(reg.getEventMask(), 0) << "reading the event register clears it";
        EXPECT_EQ(reg.value(), c.condition) << "the condition stays";
    }
}

TEST(StatusRegister, EnabledEventsRaiseAndDropTheSummaryBitOfTheParent)
{
    StatusRegisterSrun parent;
    // The child reports into bit 9 of its parent, so an enabled event shows there as 0x0200. The
    // parent must outlive the child.
    StatusRegisterSrun child(&parent, 9);
    child.setEnableMask(0x0010);
    child.setBit(3);   // not enabled
    EXPECT_EQ(parent.value(), 0);
    child.setBit(4);
    EXPECT_EQ(parent.value(), 1 << 9);
    // Bit 4 is still latched in the child; what falls is the result of events AND enable mask,
    // which is worked out again when the mask changes.
    child.clearEnableBit(4);
    EXPECT_EQ(parent.value(), 0) << "a narrowed enable mask drops the summary";
    // Bit 3 was latched earlier while it was disabled. Enabling it now raises the summary with no
    // new event.
    child.setEnableBit(3);
    EXPECT_EQ(parent.value(), 1 << 9);
    // Bits 3 and 4 were both latched, 0x08 plus 0x10, whatever the enable mask was at the time.
    EXPECT_EQ(child.getEventMask(), 0x18);
    EXPECT_EQ(parent.value(), 0) << "reading the events drops the summary";
    // Writing the event register directly counts like a latched event: 0x08 meets the enable mask,
    // which holds bit 3 since the call above.
    child.setEventMask(0x0008);
    EXPECT_EQ(parent.value(), 1 << 9);
    child.clear();
    EXPECT_EQ(child.value(), 0);
    EXPECT_EQ(parent.value(), 0);
}

// Bit 6 of the status byte is derived from the others, so a mask that contained it would let the
// summary enable itself. 0xFF is therefore stored as 0xBF. The change flag stays set until
// clearChangeFlags and marks real changes of value or mask only.
TEST(StatusByte, MasterSummaryFollowsEnabledBitsAndNeverEntersTheMask)
{
    SBRegisterSrun sb;
    sb.setEnableMask(0xFF);
    EXPECT_EQ(sb.getEnableMask(), 0xBF);
    EXPECT_EQ(sb.hasChanged(), TrueSrun);
    sb.clearChangeFlags();
    sb.setEnableMask(0xBF);
    EXPECT_EQ(sb.hasChanged(), FalseSrun) << "the same mask is no change";
    sb.setEnableBit(6);
    EXPECT_EQ(sb.getEnableMask(), 0xBF);
    EXPECT_EQ(sb.hasChanged(), FalseSrun);

    sb.setBit(4);
    // Bit 4 is 0x10 and enabled, so bit 6 is added: 0x10 + 0x40 = 0x50.
    EXPECT_EQ(sb.value(), 0x50) << "MSS joins the enabled bit";
    EXPECT_EQ(sb.hasChanged(), TrueSrun);
    sb.clearChangeFlags();
    sb.setBit(4);
    EXPECT_EQ(sb.hasChanged(), FalseSrun);
    // The bit itself stays set. Without its enable bit the summary falls, 0x50 to 0x10, and that
    // counts as a change.
    sb.clearEnableBit(4);
    EXPECT_EQ(sb.value(), 0x10);
    EXPECT_EQ(sb.hasChanged(), TrueSrun);
}

// The cases sit on both sides of the range limits, with single codes that differ from their
// neighbours, such as 350 and 401 to 405. A change to the mapping should keep both ends of each
// range covered.
TEST(StatusHandler, EveryEventCodeMapsToItsStandardBitAndResyncRule)
{
    struct Case {
        ErrorCodeSrun code;
        int bit;   // 8: none
    } cases[] = {
        {0, 8},    {1, 8},    {99, 8},   {100, 5},  {113, 5},  {199, 5},  {200, 4},  {222, 4},
        {299, 4},  {300, 3},  {310, 3},  {350, 8},  {399, 3},  {400, 2},  {401, 7},  {402, 0},
        {403, 6},  {404, 3},  {405, 1},  {410, 2},  {449, 2},  {450, 6},  {499, 6},  {500, 4},
        {599, 4},  {600, 3},  {699, 3},  {700, 8},  {1999, 8}, {2000, 4}, {2200, 4}, {2600, 0},
        {2601, 0}, {2602, 4}, {2999, 4}, {3000, 3}, {3999, 3}, {4000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new handler for each code, so that the register can hold no bit from an earlier case.
        StatusHandlerSrun handler;
        ReportingDriver driver;
        EXPECT_EQ(handler.getStandardEventBit(c.code), c.bit);
        // Bits 3 and 4 let the rest of the message run. Any other result, including no bit at all,
        // asks for the rest to be skipped: 222 gives bit 4 and goes on, 113 gives bit 5 and
        // resynchronises.
        EXPECT_EQ(handler.shouldResyncOnError(error(c.code)), c.bit == 3 || c.bit == 4 ? FalseSrun : TrueSrun);

        handler.addEvent(error(c.code), &driver);
        EXPECT_EQ(handler.getRegister(SESRRegSrun)->value(), c.bit == 8 ? 0 : 1 << c.bit);
        handler.syncQueueSESR(&driver);
        // A code without a bit, such as 700, leaves the register at 0 but is still queued.
        EXPECT_EQ(handler.numEvents(), 1);
        EEInfoSrun queued;
        handler.getEvent(queued, &driver);
        EXPECT_EQ(queued.errorCode(), c.code);
    }
}

TEST(StatusHandler, DeviceEventEnableDropsEventsOfADisabledBitWithoutTrace)
{
    StatusHandlerSrun handler;
    ReportingDriver driver;
    handler.setRegisterEnableMask(SBRegSrun, 0xFF, &driver);
    // Setting the mask above was itself reported; it is dropped here so that the comparison below
    // sees the events alone.
    driver.reports.clear();
    // 0xFB clears bit 2, the bit of 410, which then reaches neither the register nor the queue.
    // 350 has no bit and so cannot be filtered; 2200 has bit 4, which is still enabled.
    handler.deviceEventEnable = 0xFB;
    for (ErrorCodeSrun code : {410, 350, 2200})
        handler.addEvent(error(code), &driver);
    EXPECT_EQ(handler.getRegister(SESRRegSrun)->value(), 1 << 4) << "410 latched nothing";
    EXPECT_EQ(drain(handler, &driver), (std::vector<int32_t>{350, 2200}));
    // 0x60 is the event summary 0x20 plus the master summary 0x40. The second value is 0xBF
    // because bit 6 was taken out of 0xFF.
    EXPECT_EQ(driver.reports, (Reports{{0x60, 0xBF}})) << "only 2200 changed the status byte";
}

TEST(StatusHandler, AnEnabledCommandErrorRequestsServiceUntilTheSESRIsRead)
{
    StatusHandlerSrun handler;
    ReportingDriver driver;
    EXPECT_EQ(handler.registerEnableMask(SBRegSrun), 0);
    EXPECT_EQ(handler.deviceEventEnable, 255);
    // 0x20 selects bit 5, the command errors. In the status byte mask of the next line the same
    // value selects the event summary.
    handler.setRegisterEnableMask(SESRRegSrun, 0x20, &driver);
    handler.setRegisterEnableMask(SBRegSrun, 0x20, &driver);
    EXPECT_EQ(driver.reports, (Reports{{0x00, 0x20}})) << "only the SRE changed the status byte";
    driver.reports.clear();

    handler.addEvent(error(402), &driver);   // OPC: latched, not enabled
    EXPECT_TRUE(driver.reports.empty());
    handler.addEvent(error(kEventUndefinedHeader), &driver);
    EXPECT_EQ(driver.reports, (Reports{{0x60, 0x20}}));
    EXPECT_EQ(handler.registerCondition(SBRegSrun, &driver), 0x60) << "reading the status byte clears nothing";

    // 0x21 is bit 5 of the undefined header plus bit 0 of 402, which was latched though not
    // enabled. Reading this register clears it, so the summary falls and a second report follows.
    EXPECT_EQ(handler.registerCondition(SESRRegSrun, &driver), 0x21);
    EXPECT_EQ(driver.reports, (Reports{{0x60, 0x20}, {0x00, 0x20}}));
    EXPECT_EQ(handler.registerCondition(SESRRegSrun, &driver), 0);
    EXPECT_EQ(driver.reports.size(), 2u);
    EXPECT_EQ(drain(handler, &driver), (std::vector<int32_t>{402, kEventUndefinedHeader}))
        << "reading the SESR leaves the queue";
}

// Seven calls lead to three reports: the bit rising, the mask becoming 0x10 with the master
// summary joining, and the bit falling. The repeated calls change nothing and stay silent.
TEST(StatusHandler, OnlyAChangeOfTheStatusByteOrItsMaskIsReported)
{
    StatusHandlerSrun handler;
    ReportingDriver driver;
    const int mav = 4;
    handler.setBit(SBRegSrun, mav, &driver);
    handler.setBit(SBRegSrun, mav, &driver);
    handler.setRegisterEnableMask(SBRegSrun, 0x10, &driver);
    handler.setRegisterEnableMask(SBRegSrun, 0x10, &driver);
    handler.setRegisterEnableMask(SBRegSrun, 0x50, &driver);   // MSS never enters the mask
    EXPECT_EQ(handler.registerEnableMask(SBRegSrun), 0x10);
    handler.clearBit(SBRegSrun, mav, &driver);
    handler.clearBit(SBRegSrun, mav, &driver);
    EXPECT_EQ(driver.reports, (Reports{{0x10, 0x00}, {0x50, 0x10}, {0x00, 0x10}}));
    EXPECT_EQ(handler.registerEventMask(SBRegSrun, &driver), 0) << "the default filters let the event follow";
}

TEST(StatusHandler, PresetResetsTheOperationAndQuestionableFiltersOnly)
{
    StatusHandlerSrun handler;
    ReportingDriver driver;
    // 0x88 enables bits 3 and 7, where the summaries of the two registers set below arrive.
    handler.setRegisterEnableMask(SBRegSrun, 0x88, &driver);
    handler.setBit(OperRegSrun, 2, &driver);
    handler.setBit(QuesRegSrun, 1, &driver);
    handler.addEvent(error(222), &driver);
    // The 0x20 comes from 222 and is not enabled here; the 0x40 is owed to bits 3 and 7. The two
    // registers needed no mask set first, as their initial ones let the bits through.
    EXPECT_EQ(handler.registerCondition(SBRegSrun, &driver), 0x88 | 0x40 | 0x20);
    driver.reports.clear();

    handler.preset(&driver);
    for (RegisterNameSrun reg : {OperRegSrun, QuesRegSrun}) {
        SCOPED_TRACE(reg);
        EXPECT_EQ(handler.registerEnableMask(reg), 0);
        EXPECT_EQ(handler.registerPTR(reg), 0x7FFF);
        // With a negative filter of 0, an event latched after a preset stays when its condition
        // falls, unlike with the initial filters.
        EXPECT_EQ(handler.registerNTR(reg), 0);
    }
    // Both summaries fall in a single report: 0xE8 becomes 0x20, with no intermediate value for
    // the driver to see.
    EXPECT_EQ(driver.reports, (Reports{{0x20, 0x88}})) << "both summaries dropped, MSS with them";
    // The standard event register, its mask and the queue are outside the reach of a preset, so
    // the 222 is still there.
    EXPECT_EQ(handler.getRegister(SESRRegSrun)->value(), 1 << 4);
    EXPECT_EQ(handler.registerEnableMask(SESRRegSrun), 0x7FFF);
    EXPECT_EQ(drain(handler, &driver), std::vector<int32_t>{222});

    handler.setRegisterPTR(OperRegSrun, 0x0001);
    handler.setRegisterNTR(OperRegSrun, 0x0002);
    EXPECT_EQ(handler.registerPTR(OperRegSrun), 0x0001);
    EXPECT_EQ(handler.registerNTR(OperRegSrun), 0x0002);
}

TEST(StatusHandler, ClearEmptiesQueueAndConditionsKeepsMasksAndReports)
{
    StatusHandlerSrun handler;
    ReportingDriver driver;
    handler.setRegisterEnableMask(SESRRegSrun, 0x30, &driver);
    handler.setRegisterEnableMask(SBRegSrun, 0x30, &driver);
    handler.setBit(SBRegSrun, 4, &driver);
    handler.addEvent(error(222), &driver);
    // 700 has no bit, so it is in the queue alone and checks that clearing empties the queue as
    // well as the registers.
    handler.addEvent(error(700), &driver);
    driver.reports.clear();

    handler.clear(&driver);
    // The queued answers are still to be read: message available stays (with MSS,
    // as it is enabled), the event summary goes.
    EXPECT_EQ(driver.reports, (Reports{{0x50, 0x30}}));
    EXPECT_EQ(handler.registerCondition(SBRegSrun, &driver), 0x50);
    EXPECT_EQ(handler.registerCondition(SESRRegSrun, &driver), 0);
    // With message available gone, a second clear has nothing to preserve, and the last report
    // must be 0x00 with the mask unchanged.
    handler.clearBit(SBRegSrun, 4, &driver);
    driver.reports.clear();
    handler.addEvent(error(222), &driver);
    handler.clear(&driver);
    EXPECT_EQ(driver.reports.back(), (std::pair<int, int>{0x00, 0x30})) << "no output: nothing stays";
    EXPECT_EQ(handler.registerEnableMask(SESRRegSrun), 0x30);
    EXPECT_EQ(handler.registerEnableMask(SBRegSrun), 0x30);
    EXPECT_TRUE(drain(handler, &driver).empty());
}

TEST(StatusHandler, EventsBecomeReadableWhenTheQueueIsSynchronised)
{
    StatusHandlerSrun handler;
    ReportingDriver driver;
    handler.addEvent(error(222), &driver);
    EXPECT_EQ(handler.numEvents(), 0);
    EEInfoSrun info;
    // The early read returns a code of its own and does not consume the event: 222 is still
    // delivered after the synchronisation.
    handler.getEvent(info, &driver);
    EXPECT_EQ(info.errorCode(), kEventNotSynchronised);
    handler.syncQueueSESR(&driver);
    EXPECT_EQ(handler.numEvents(), 1);
    handler.getEvent(info, &driver);
    EXPECT_EQ(info.errorCode(), 222);
    handler.getEvent(info, &driver);
    EXPECT_EQ(info.errorCode(), kEventQueueEmpty);
}

// Each body breaks one precondition of the handler or of a register. The assertion must stop the
// calling task, so the body runs in a separate one.
TEST(StatusHandler, BrokenContractsAreAssertions)
{
    struct Case {
        const char* name;
        std::function<void(StatusHandlerSrun&, ReportingDriver&)> body;
    } cases[] = {
        {"bit 15", [](StatusHandlerSrun& h, ReportingDriver& d) { h.setBit(SESRRegSrun, 15, &d); }},
        {"negative bit", [](StatusHandlerSrun& h, ReportingDriver& d) { h.clearBit(OperRegSrun, -1, &d); }},
        {"enable mask with bit 15",
         [](StatusHandlerSrun& h, ReportingDriver& d) { h.setRegisterEnableMask(SESRRegSrun, 0x8000, &d); }},
        {"transition filter with bit 15", [](StatusHandlerSrun& h, ReportingDriver&) { h.setRegisterPTR(QuesRegSrun, 0xFFFF); }},
        {"register name 4",
         [](StatusHandlerSrun& h, ReportingDriver& d) { h.setBit(static_cast<RegisterNameSrun>(4), 0, &d); }},
        {"addEvent without a driver", [](StatusHandlerSrun& h, ReportingDriver&) { h.addEvent(error(113), nullptr); }},
        {"addEvent of a driver event",
         [](StatusHandlerSrun& h, ReportingDriver& d) {
             EEInfoSrun info;
             // setEventInfo makes this a driver event, while addEvent takes errors only.
             info.setEventInfo(DCLMsgSrun);
             h.addEvent(info, &d);
         }},
        {"an unreported change of the status byte",
         [](StatusHandlerSrun& h, ReportingDriver& d) {
             // Changing the register directly goes around the handler, so no driver is told. The
             // next addEvent finds a change it did not make and asserts; setBit of the handler is
             // the way to change the byte.
             h.getRegister(SBRegSrun)->setBit(4);
             h.addEvent(error(113), &d);
         }},
        {"a summary bit without a summary register", [](StatusHandlerSrun&, ReportingDriver&) { StatusRegisterSrun reg(nullptr, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusHandlerSrun handler;
        ReportingDriver driver;
        EXPECT_EQ(suspends([&] { c.body(handler, driver); }), 1);
    }
    // The counterpart to the cases above: the same harness must return 0 for a valid call, or the
    // 1s would prove nothing.
    StatusHandlerSrun handler;
    ReportingDriver driver;
    EXPECT_EQ(suspends([&] { handler.addEvent(error(113), &driver); }), 0) << "a proper event passes";
}

// A GPIB writer's view of the status byte: every report must match the handler's
// registers at that moment. It reads them back through the handler, which the
// reporting task already holds.
class CheckingDriver : public StubDriverSrun {
public:
    explicit CheckingDriver(StatusHandlerSrun& handler) : handler(handler) {}
    // Called by the handler in the middle of an update, with its lock held by the same task. The
    // lock has to admit its owner again, or registerEnableMask below would block for good.
    void setRegistersSrun(uint16_t stb, uint16_t sre) override
    {
        ++reports;
        const uint16_t condition = handler.getRegister(SBRegSrun)->value();
        const int32_t enable = handler.registerEnableMask(SBRegSrun);
        const int32_t sesrEnable = handler.registerEnableMask(SESRRegSrun);
        // value() is used because registerCondition would clear the event register and so alter
        // what is being checked.
        const bool esb = (handler.getRegister(SESRRegSrun)->value() & sesrEnable) != 0;
        // The mask never holds bit 6, so the summary bit in the condition cannot confirm itself
        // here.
        const bool mss = (condition & enable) != 0;
        // The report must equal the registers and also agree within itself. With masks 0x3C and
        // 0x30, a waiting output and a latched 222 give 0x10 + 0x20 + 0x40 = 0x70.
        if (stb != condition || sre != enable || ((stb & 0x20) != 0) != esb || ((stb & 0x40) != 0) != mss)
            ++mismatches;
    }
    StatusHandlerSrun& handler;
    std::atomic<int> reports{0};
    std::atomic<int> mismatches{0};
};

TEST(StatusHandler, AWriterTaskAndAnErrorTaskShareTheHandlerWithoutDisagreeingOrDeadlocking)
{
    StatusHandlerSrun handler;
    CheckingDriver writerDriver(handler);
    CheckingDriver parserDriver(handler);
    handler.setRegisterEnableMask(SESRRegSrun, 0x3C, &parserDriver);
    handler.setRegisterEnableMask(SBRegSrun, 0x30, &parserDriver);

    constexpr int kRounds = 2000;
    std::atomic<int> sesrSeen{0};
    // Each task gets its own driver, so the reports can be counted by the task that caused them,
    // while both change the same status byte.
    std::function<void()> writer = [&] {
        for (int i = 0; i < kRounds; ++i) {
            handler.setBit(SBRegSrun, 4, &writerDriver);     // output waiting
            handler.clearBit(SBRegSrun, 4, &writerDriver);   // output taken
        }
    };
    std::function<void()> reporter = [&] {
        const ErrorCodeSrun codes[] = {113, 222, 310, 410, 700};
        for (int i = 0; i < kRounds; ++i) {
            handler.addEvent(error(codes[i % 5]), &parserDriver);
            // Events pile up between reads. Round 0 reads 0x20 for 113; round 3 reads 0x1C for
            // 222, 310 and 410, and together they make the 0x3C expected at the end.
            if (i % 3 == 0) {
                handler.syncQueueSESR(&parserDriver);
                sesrSeen |= handler.registerCondition(SESRRegSrun, &parserDriver);
            }
        }
    };
    // The tasks get the addresses of the two function objects, which must stay alive until both
    // waits below have returned.
    const TASK_ID writerTask = fwtest::spawnFunction("tStWriter", &writer);
    const TASK_ID reporterTask = fwtest::spawnFunction("tStErrors", &reporter);
    ASSERT_NE(writerTask, ERROR);
    ASSERT_NE(reporterTask, ERROR);
    // The wait is bounded, so a deadlock shows up as a failed expectation and not as a test that
    // hangs.
    EXPECT_EQ(vxsimTaskWait(writerTask, 60000), 0) << "the writer task did not end";
    EXPECT_EQ(vxsimTaskWait(reporterTask, 60000), 0) << "the error task did not end";

    // Every round sets and clears bit 4, which is two changes and so at least 4000 reports.
    EXPECT_GE(writerDriver.reports.load(), 2 * kRounds) << "each MAV change reaches the writer's driver";
    EXPECT_GT(parserDriver.reports.load(), 0);
    EXPECT_EQ(writerDriver.mismatches.load() + parserDriver.mismatches.load(), 0);
    EXPECT_EQ(sesrSeen.load(), 0x3C);
    EXPECT_EQ(handler.registerCondition(SBRegSrun, &parserDriver) & 0x10, 0) << "MAV ends cleared";
}

std::vector<std::string> ran;

void runs(CPSrun*, GenericDriverSrun*, const char* header, const char*, ParseStatusSrun& status)
{
    ran.push_back(header);
    status.setSuccess();
}

void executionError(CPSrun*, GenericDriverSrun*, const char*, const char*, ParseStatusSrun& status)
{
    status.setError(222, "out of range", 1);
}

void deviceError(CPSrun*, GenericDriverSrun*, const char*, const char*, ParseStatusSrun& status)
{
    status.setError(310, nullptr, 0);
}

void queryError(CPSrun*, GenericDriverSrun*, const char*, const char*, ParseStatusSrun& status)
{
    // 410 maps to bit 2, which asks for resynchronisation, so the rest of the message is skipped;
    // 222 and 310 above map to bits 4 and 3 and let it go on.
    status.setError(410, nullptr, 0);
}

// A skip ends at the message terminator: after NOSUCH the *TRG behind the semicolon is lost, the
// one on the next line runs. Skipped units add no event, so each case expects a single code.
TEST(StatusHandler, TheProcessorSkipsTheRestOfAMessageOnlyWhenTheHandlerSaysSo)
{
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addHeader("*TRG", runs));
    ASSERT_TRUE(tree.addHeader("RANGE", executionError));
    ASSERT_TRUE(tree.addHeader("DEVICE", deviceError));
    ASSERT_TRUE(tree.addHeader("QUERY", queryError));
    struct Case {
        const char* text;
        ErrorCodeSrun code;
        std::vector<std::string> ran;
    } cases[] = {
        {"RANGE 7;*TRG\n", 222, {"*TRG"}},
        {"DEVICE;*TRG\n", 310, {"*TRG"}},
        {"QUERY;*TRG\n", 410, {}},
        {"NOSUCH;*TRG\n", kEventUndefinedHeader, {}},
        {"RANGE 7;*TRG\n*TRG\n", 222, {"*TRG", "*TRG"}},
        {"NOSUCH;*TRG\n*TRG\n", kEventUndefinedHeader, {"*TRG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ran.clear();
        CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
        StubDriverSrun primary;
        const std::string input = c.text;
        // The stream reads straight from the string's buffer, so input has to outlive it. The size
        // leaves out the closing null, and the input ends right after the last newline.
        FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
        ASSERT_NE(in, nullptr);
        StreamDriverSrun driver(&primary, in, nullptr, NoTranslationSrun, FalseSrun);
        // Returns when the input is used up, which is why the stream can be closed on the next
        // line.
        cp.startup(&driver, 1);
        std::fclose(in);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(drain(*cp.getStatusHandler(), &driver), std::vector<int32_t>{c.code});
    }
}

}  // namespace
