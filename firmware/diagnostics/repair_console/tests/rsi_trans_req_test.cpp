// The repair console's transactions on a running "tmgr" over the diagnostics
// parameters: the console's values translated, the sets as single transactions in
// their order, the zero-padded test key, and one transaction in flight at a time.
#include "diagnostics/rsi_trans_req.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/diag_param_ids.h"
#include "diagnostics/rsi_console_vars.h"
#include "run_in_task.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {

using namespace diagparams;


constexpr uint32_t OFF = 0x00264004, ON = 0x00268004, ALL = 0x00018004;
// The channel values follow no single step: 1 to 4 rise by 0x4000, 5 lies below 1, and 8 is far
// from 5. A channel number therefore has to be looked up and cannot be calculated.
constexpr uint32_t WFMch1 = 0x00448004, WFMch3 = 0x00450004, WFMch4 = 0x00454004, WFMch5 = 0x002B8004,
                   WFMch8 = 0x00518004;
constexpr uint32_t DIAGsubsystem = 0x00898004, DIAGarea = 0x0087C004, DIAGtest = 0x0089C004;
constexpr uint32_t DIAGnoRequest = 0x00888004, DIAGpowerupRequest = 0x00890004, DIAGtestRequest = 0x008A0004,
                   DIAGcalRequest = 0x00880004, DIAGrequest = 0x00894004;
constexpr uint32_t DIAGuserMode = 0x00BFC004, DIAGfactoryMode = 0x00BF4004;

// The diagnostics parameters as the instrument's definition has them, without their
// constraints.
std::string diagDefinition()
{
    // The base definition comes first because the lists below use OFF and ON, which are not
    // defined here.
    return tmgrDefinition() +
           "enum ALL 0x00018004\n"
           "enum WFMch1 0x00448004\nenum WFMch2 0x0044C004\nenum WFMch3 0x00450004\nenum WFMch4 0x00454004\n"
           "enum WFMch5 0x002B8004\nenum WFMch6 0x002BC004\nenum WFMch7 0x002C0004\nenum WFMch8 0x00518004\n"
           "enum DIAGarea 0x0087C004\nenum DIAGcalRequest 0x00880004\nenum DIAGnoRequest 0x00888004\n"
           "enum DIAGpowerupRequest 0x00890004\nenum DIAGrequest 0x00894004\nenum DIAGsubsystem 0x00898004\n"
           "enum DIAGtest 0x0089C004\nenum DIAGtestRequest 0x008A0004\nenum DIAGfactoryMode 0x00BF4004\n"
           "enum DIAGuserMode 0x00BFC004\n"
           "param diag_calChannel 0x00C88070 enum list=ALL,WFMch1,WFMch2,WFMch3,WFMch4,WFMch5,WFMch6,WFMch7,WFMch8 "
           "value=ALL\n"
           "param diag_calDiagRequest 0x00C8C0F0 enum list=DIAGnoRequest,DIAGpowerupRequest,DIAGtestRequest,"
           "DIAGcalRequest,DIAGrequest value=DIAGnoRequest\n"
           "param diag_calSubsystem 0x00C90070 enum list=ALL value=ALL\n"
           "param diag_controlDebug 0x00C94070 enum list=OFF,ON value=OFF\n"
           "param diag_controlGuardBand 0x00C98070 enum list=OFF,ON value=OFF\n"
           "param diag_controlHalt 0x00C9C070 enum list=OFF,ON value=OFF\n"
           "param diag_controlLoop 0x00CA0070 enum list=OFF,ON value=OFF\n"
           "param diag_controlRSI 0x00CA4070 enum list=OFF,ON value=OFF\n"
           "param diag_failuresClear 0x00CA80F0 enum list=OFF,ON value=OFF\n"
           "param diag_level 0x00CAC070 enum list=DIAGsubsystem,DIAGarea,DIAGtest value=DIAGsubsystem\n"
           "param diag_selectArea 0x00CB4054 long value=1 min=-2147483648 max=2147483647 res=1\n"
           "param diag_selectLast 0x00CB8054 long value=1 min=-2147483648 max=2147483647 res=1\n"
           "param diag_selectSubsystem 0x00CBC054 long value=1 min=-2147483648 max=2147483647 res=1\n"
           "param diag_selectTest 0x00CC0054 long value=1 min=-2147483648 max=2147483647 res=1\n"
           "param diag_testKey 0x00CC4068 string maxlen=6 value=\"\"\n"
           "param diag_puMode 0x0123C170 enum list=DIAGuserMode,DIAGfactoryMode value=DIAGuserMode\n";
}

// Tests on this fixture can send before they call startTmgr. Until then nothing takes the message,
// so its entries can be inspected at leisure; afterwards waitIdle tells when they have been
// applied.
class RsiTransReq : public TmgrFixture {
protected:
    std::string definition() const override { return diagDefinition(); }

    void SetUp() override
    {
        // The base has to bring up the manager before initRsiTMQueue runs, because the console's
        // queue is entered in that manager.
        TmgrFixture::SetUp();
        // Each test has a manager of its own: the console's sender starts afresh on it.
        delete rsiDataSender;
        // The pointers are globals and outlive the test, so they are cleared as soon as their
        // objects are gone and cannot be used stale if the init below fails.
        rsiDataSender = nullptr;
        delete dbReq;
        dbReq = nullptr;
        ASSERT_EQ(initRsiTMQueue(), 0);
        // The console's variables are global as well. Without this, a loop or debug flag set by
        // one test would appear in the entries of the next.
        rsiVars.~RsiConsoleVars();
        new (&rsiVars) RsiConsoleVars();
    }

    // The console's last transaction has been applied (its call-back ran).
    void waitIdle()
    {
        timespec until{};
        // sem_timedwait takes an absolute time on CLOCK_REALTIME, so the ten seconds are added to
        // the current time of that clock.
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 10;
        ASSERT_EQ(sem_timedwait(&rsiSem, &until), 0) << "the console's transaction was never completed";
        // The wait above took the semaphore that a send needs. It is given back here, or the next
        // send of the test would block for good.
        sem_post(&rsiSem);
    }

    // (parameter, value) of each entry the console's message holds.
    std::vector<std::pair<uint32_t, uint32_t>> messageEntries() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        const TmgrRequestMessage* m = rsiDataSender->message;
        for (int32_t i = 0; i < m->getCurrentListSize(); ++i) {
            const ParamIdAndDataType& e = m->entry(i);
            uint32_t v = 0;
            // The test key's data is a dbmsNString and not a four-byte value, so it is reported as
            // 0 and its text is checked separately.
            if (e.paramId != diag_testKey)
                std::memcpy(&v, e.dataPtr, sizeof v);
            out.emplace_back(e.paramId, v);
        }
        return out;
    }

    // The cast makes the checkpoint comparable with the unsigned constants above.
    uint32_t enumOf(uint32_t id) { return static_cast<uint32_t>(checkpoint(id)); }
};

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(RsiTransReq, ThePowerUpSetIsOneTransactionOfNineEntriesWithTheRequestLast)
{
    // The console's own queue: client 0, fifteen entries, a batch that saves.
    int32_t index = -1;
    for (int32_t k = 0; k < TmgrPtr->getNumInputQueues(); ++k)
        if (TmgrPtr->getInputQueue(k) == rsiDataSender->queue)
            index = k;
    ASSERT_GE(index, 0);
    EXPECT_EQ(TmgrPtr->getClientId(index), 0u);
    EXPECT_EQ(rsiDataSender->queue->savesDatabase(), 1);
    EXPECT_EQ(rsiDataSender->message->getMaxRequests(), 15);

    // The loop and guard band flags are left at their default 0 and must still appear in the set,
    // as OFF. For puMode 0 means factory, so DIAGfactoryMode is expected.
    rsiVars.calChannel = 3;
    rsiVars.clearFailures = 1;
    rsiVars.halt = 1;
    rsiVars.debug = 1;
    rsiVars.console = 1;
    rsiVars.puMode = 0;
    rsiVars.request = CAL_DIAG_POWERUP_REQUEST;
    rsiSendTransReq_PU();
    // Sent, not yet taken: "tmgr" does not run.
    EXPECT_EQ(messageEntries(),
              (Entries{{diag_calChannel, WFMch3}, {diag_failuresClear, ON}, {diag_controlLoop, OFF},
                       {diag_controlHalt, ON}, {diag_controlGuardBand, OFF}, {diag_controlDebug, ON},
                       {diag_controlRSI, ON}, {diag_puMode, DIAGfactoryMode}, {diag_calDiagRequest, DIAGpowerupRequest}}));
    // The count is taken before the manager starts. A difference of 1 then proves that all nine
    // entries went through in one batch and not one by one.
    const int before = tmgr->evaluations.load();
    startTmgr();
    waitIdle();
    EXPECT_EQ(tmgr->evaluations.load() - before, 1);
    // The message is already empty once the semaphore is free, so the next send starts on a clean
    // list.
    EXPECT_EQ(rsiDataSender->message->getCurrentListSize(), 0);
    EXPECT_EQ(enumOf(diag_calChannel), WFMch3);
    EXPECT_EQ(enumOf(diag_failuresClear), ON);
    EXPECT_EQ(enumOf(diag_controlHalt), ON);
    EXPECT_EQ(enumOf(diag_controlRSI), ON);
    EXPECT_EQ(enumOf(diag_puMode), DIAGfactoryMode);
    EXPECT_EQ(enumOf(diag_calDiagRequest), DIAGpowerupRequest);
}

TEST_F(RsiTransReq, TheDiagnosticAndTestSetsCarryTheirEntriesInOrder)
{
    // Channel 8 with loop and guard band on, the opposite flags to the power-up test, shows that
    // each flag reaches its own parameter.
    rsiVars.calChannel = 8;
    rsiVars.loop = 1;
    rsiVars.guardBand = 1;
    rsiVars.request = CAL_DIAG_DIAG_REQUEST;
    rsiSendTransReq2();
    // The order is that of the power-up set without the power-up mode, which leaves eight entries
    // and the request still last.
    EXPECT_EQ(messageEntries(), (Entries{{diag_calChannel, WFMch8}, {diag_failuresClear, OFF}, {diag_controlLoop, ON},
                                         {diag_controlHalt, OFF}, {diag_controlGuardBand, ON},
                                         {diag_controlDebug, OFF}, {diag_controlRSI, OFF},
                                         {diag_calDiagRequest, DIAGrequest}}));
    startTmgr();
    waitIdle();
    EXPECT_EQ(enumOf(diag_calDiagRequest), DIAGrequest);
    EXPECT_EQ(enumOf(diag_controlGuardBand), ON);

    // The manager runs by now, so this set may be taken at any moment. It is judged by the
    // checkpoint after waitIdle and not by the message's entries.
    rsiVars.request = CAL_DIAG_TEST_REQUEST;
    rsiVars.debug = 1;
    // Three bytes are copied so that the terminator goes along with the two digits.
    std::memcpy(rsiVars.testKey, "51", 3);
    rsiSendTransReq_Test();
    waitIdle();
    EXPECT_EQ(enumOf(diag_calDiagRequest), DIAGtestRequest);
    EXPECT_EQ(enumOf(diag_controlDebug), ON);
    EXPECT_EQ(enumOf(diag_controlLoop), ON);
    // Not in the test set: kept as the diagnostic set left it.
    EXPECT_EQ(enumOf(diag_calChannel), WFMch8);
}

TEST_F(RsiTransReq, TheTestKeyTravelsZeroPaddedWithItsLengthFieldAtThree)
{
    std::memcpy(rsiVars.testKey, "51", 3);
    rsiVars.request = CAL_DIAG_TEST_REQUEST;
    rsiSendTransReq_Test();
    const TmgrRequestMessage* m = rsiDataSender->message;
    // The test set is the shortest of the three: the key is its first entry and the request its
    // fourth and last.
    ASSERT_EQ(m->getCurrentListSize(), 4);
    const ParamIdAndDataType& key = m->entry(0);
    EXPECT_EQ(key.paramId, diag_testKey);
    EXPECT_EQ(key.elem, -1);
    // The entry carries the whole string record, 132 bytes, although the key has only two
    // characters.
    EXPECT_EQ(key.sizeOfData, 132u);
    const auto* text = static_cast<const dbmsNString*>(key.dataPtr);
    EXPECT_EQ(text->numChars, 3);
    // The explicit length makes the comparison cover the zeros too; a plain C string would end
    // after "51" and hide leftovers behind it.
    EXPECT_EQ(std::string(text->chars, 8), std::string("51\0\0\0\0\0\0", 8));
    EXPECT_EQ(m->entry(3).paramId, diag_calDiagRequest);

    startTmgr();
    waitIdle();
    dbmsInOutCurrValueDataType value{};
    ASSERT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, diag_testKey, &value, -1), 0);
    const dbmsNString* stored = value.stringValue;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->numChars, 3);
    // The three stored characters are '5', '1' and a zero. Going through c_str ends the comparison
    // at that zero, so the key reads "51".
    EXPECT_STREQ(std::string(stored->chars, static_cast<size_t>(stored->numChars)).c_str(), "51");
    std::free(value.stringValue);   // the read's copy is the caller's
    EXPECT_EQ(enumOf(diag_calDiagRequest), DIAGtestRequest);

    // A key of eight characters fills the field without its terminator; a shorter one
    // after it leaves no tail of the longer.
    dbReq->WriteTestKey("12345678");
    // Number 3 is RSI_TEST_KEY. Nine characters are compared so that the one just past the full
    // field is also seen to be zero.
    EXPECT_EQ(std::string(static_cast<dbmsNString*>(dbReq->getData(3)->dataPtr)->chars, 9),
              std::string("12345678\0", 9));
    dbReq->WriteTestKey("7");
    EXPECT_EQ(std::string(static_cast<dbmsNString*>(dbReq->getData(3)->dataPtr)->chars, 8),
              std::string("7\0\0\0\0\0\0\0", 8));
}

TEST_F(RsiTransReq, TwoQuickSelectionsAreTwoTransactionsTheSecondAfterTheFirstWasApplied)
{
    // At each batch the manager evaluates, the console's message holds that batch's
    // entry alone: the second selection waited for the first one's call-back.
    std::vector<Entries> seen;
    // The hook notes what the message holds at each batch. If the second send overwrote or
    // extended the message too early, a batch would show the wrong entry or two of them.
    tmgr->duringBatch = [&] { seen.push_back(messageEntries()); };
    rsiVars.selSubsys = 3;
    // Nothing is in flight yet, so this send returns at once and leaves its entry in the message,
    // as the manager is not running.
    rsiSendTransReq1(RSI_SEL_SUBSYS);
    std::atomic<bool> started{false}, done{false};
    // The second send needs a thread of its own: it blocks until the manager has applied the
    // first, and the manager is started only later by this test.
    std::thread second([&] {
        rsiVars.selLast = 5;
        started = true;
        rsiSendTransReq1(RSI_SEL_LAST);
        done = true;
    });
    while (!started.load())
        taskDelay(1);
    // "started" is set just before the send, so the thread gets a few more ticks to reach the
    // point where it waits.
    taskDelay(5);
    EXPECT_FALSE(done.load()) << "the second selection did not wait for the first";
    // The waiting send must not have touched the message, which still holds the first selection
    // alone.
    EXPECT_EQ(messageEntries(), (Entries{{diag_selectSubsystem, 3}}));
    startTmgr();
    // The thread ends once the second selection is sent, not when it is applied; waitIdle covers
    // the rest before "seen" and the checkpoint are read.
    second.join();
    waitIdle();
    EXPECT_EQ(seen, (std::vector<Entries>{{{diag_selectSubsystem, 3}}, {{diag_selectLast, 5}}}));
    EXPECT_EQ(checkpoint(diag_selectSubsystem), 3);
    EXPECT_EQ(checkpoint(diag_selectLast), 5);
}

TEST_F(RsiTransReq, ConsoleValuesAreTranslatedIntoTheirEntries)
{
    // One console number and value, with the parameter and the four-byte value its entry has to
    // hold.
    struct Case {
        int32_t number;
        intptr_t value;
        uint32_t paramId;
        uint32_t expected;
    };
    // Flags are cut to a byte and then tested for nonzero: 0x100 leaves 0 and gives OFF, 0x101
    // leaves 1 and gives ON, and 2 gives ON as well. The selections pass through unchanged, while
    // channels, levels, modes and requests are looked up.
    const Case cases[] = {
        {RSI_CAL_SUBSYSTEM, 0, diag_calSubsystem, ALL},
        {RSI_CAL_CHANNEL, 0, diag_calChannel, ALL},
        {RSI_CAL_CHANNEL, 1, diag_calChannel, WFMch1},
        {RSI_CAL_CHANNEL, 4, diag_calChannel, WFMch4},
        {RSI_CAL_CHANNEL, 5, diag_calChannel, WFMch5},
        {RSI_CAL_CHANNEL, 8, diag_calChannel, WFMch8},
        {RSI_CLEAR_FAILURES, 1, diag_failuresClear, ON},
        {RSI_LOOP, 0x100, diag_controlLoop, OFF},   // only the low byte counts
        {RSI_HALT, 0x101, diag_controlHalt, ON},
        {RSI_GUARD_BAND, 2, diag_controlGuardBand, ON},
        {RSI_DEBUG, 0, diag_controlDebug, OFF},
        {RSI_CONSOLE, 1, diag_controlRSI, ON},
        {RSI_PU_MODE, 0, diag_puMode, DIAGfactoryMode},
        {RSI_PU_MODE, 1, diag_puMode, DIAGuserMode},
        {RSI_LEVEL, 0, diag_level, DIAGsubsystem},
        {RSI_LEVEL, 1, diag_level, DIAGarea},
        {RSI_LEVEL, 2, diag_level, DIAGtest},
        {RSI_SEL_SUBSYS, 4, diag_selectSubsystem, 4},
        {RSI_SEL_AREA, 7, diag_selectArea, 7},
        {RSI_SEL_TEST, 12, diag_selectTest, 12},
        {RSI_SEL_LAST, 15, diag_selectLast, 15},
        {RSI_REQUEST, 0, diag_calDiagRequest, DIAGnoRequest},
        {RSI_REQUEST, 1, diag_calDiagRequest, DIAGpowerupRequest},
        {RSI_REQUEST, 2, diag_calDiagRequest, DIAGtestRequest},
        {RSI_REQUEST, 3, diag_calDiagRequest, DIAGcalRequest},
        {RSI_REQUEST, 4, diag_calDiagRequest, DIAGrequest},
    };
    for (const Case& c : cases) {
        // WriteData only fills the record for that number and sends nothing, so the whole table
        // runs without a started manager and without waiting.
        dbReq->WriteData(c.number, c.value);
        const ParamIdAndDataType* e = dbReq->getData(c.number);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->paramId, c.paramId) << c.number;
        // Element -1 is what each of these scalar parameters carries.
        EXPECT_EQ(e->elem, -1);
        EXPECT_EQ(e->sizeOfData, 4u);
        EXPECT_EQ(*static_cast<const uint32_t*>(e->dataPtr), c.expected) << c.number << " " << c.value;
    }
}

TEST_F(RsiTransReq, ValuesAndNumbersOutsideTheTablesAreAssertions)
{
    struct Case {
        int32_t number;
        intptr_t value;
        const char* text;
    };
    // The values lie just outside their ranges, such as 9 and -1 for channels 0 to 8. The last two
    // rows are valid console numbers that have no database parameter, so they fail whatever the
    // value.
    const Case cases[] = {
        {RSI_CAL_SUBSYSTEM, 1, "Assertion failed: value == 0"},
        {RSI_CAL_CHANNEL, 9, "Assertion failed: value >= 0 && value <= 8"},
        {RSI_CAL_CHANNEL, -1, "Assertion failed: value >= 0 && value <= 8"},
        {RSI_PU_MODE, 2, "Assertion failed: value == 0 || value == 1"},
        {RSI_LEVEL, 3, "Assertion failed: value >= 0 && value <= 2"},
        {RSI_REQUEST, 5, "Assertion failed: value >= 0 && value <= 4"},
        {RSI_HW_SWITCH_OPTIONS, 0, "Assertion failed: unknownConsoleNumber"},
        {RSI_NUM_ITEMS, 0, "Assertion failed: unknownConsoleNumber"},
    };
    for (const Case& c : cases) {
        // Each case has its own capture, so a text logged by an earlier case cannot satisfy a
        // later one.
        fwtest::LogCapture log;
        // State 1 means that the write stopped its task. Running it in a task keeps the test
        // itself going after the assertion.
        EXPECT_EQ(fwtest::runInTaskState([&] { dbReq->WriteData(c.number, c.value); }), 1) << c.number;
        bool found = false;
        for (const std::string& line : log.lines())
            found = found || line.find(c.text) != std::string::npos;
        EXPECT_TRUE(found) << c.number << " " << c.value << ": no " << c.text;
    }
    // The record is unchanged by the refused writes.
    EXPECT_EQ(*static_cast<const uint32_t*>(dbReq->getData(RSI_CAL_CHANNEL)->dataPtr), ALL);
    // ALL and DIAGsubsystem are the entries for 0; channels 9 and -1 and level 3 were refused
    // before anything was stored.
    EXPECT_EQ(*static_cast<const uint32_t*>(dbReq->getData(RSI_LEVEL)->dataPtr), DIAGsubsystem);
}

}  // namespace
