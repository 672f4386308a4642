// The generic actions on a running "tmgr": where a batch ends (look-ahead, batching
// off, never-ending sets, terminating sets, queries), a full batch, the value
// records, the events of the channel that caused them, the diagnostics rule, the
// suffix checks, the enumeration actions and the service actions.
#include <atomic>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/event_logger.h"
#include "gpib488.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/mvl_gpib_driver.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "paramdb/tmgr_constraint_call.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {

constexpr uint32_t kWide = 0x00024050;     // short, full 16-bit range
constexpr uint32_t kText = 0x00028068;     // string of 127
constexpr uint32_t kAcqMode = 0x00194170;  // keywords SAMple PEAKdetect ...
constexpr uint32_t kMaskAutoset = 0x01914270;
// The ids here have to agree with the text in definition(): this one is its "enum DIGsample
// 0x000AC004".
constexpr uint32_t kDIGsample = 0x000AC004;
constexpr uint32_t kMASKE4Bin0 = 0x00D78084;
constexpr uint32_t kMASKVidD2 = 0x010D8004;   // no keyword row

// A driver over a text: one character message each, then end of input.
class TextDriver : public StubDriverSrun {
public:
    explicit TextDriver(std::string text = "") : text(std::move(text)) {}
    void getMsgSrun(DriverMsgSrun& msg) override
    {
        // Messages put back come before the text, the latest first. Once both are used up, every
        // further call gives end of input.
        if (!held.empty()) {
            msg = held.back();
            held.pop_back();
        } else if (pos < text.size())
            msg = DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, static_cast<unsigned char>(text[pos++]));
        else
            msg = DriverMsgSrun(EOFMsgSrun);
    }
    int putBackMsgSrun(const DriverMsgSrun& msg) override
    {
        // Any number of messages can be put back, as the vector grows; pos stays where it is.
        held.push_back(msg);
        return 1;
    }
    // What the parser would read next.
    std::string rest()
    {
        // Drains the driver: put-back messages first, then the remaining text, up to the first
        // message that is no character. That message is consumed too.
        std::string r;
        for (;;) {
            DriverMsgSrun m;
            getMsg(m);
            if (m.getType() != CharMsgSrun)
                return r;
            r += static_cast<char>(m.getChar8Bit());
        }
    }
    std::string text;
    size_t pos = 0;
    std::vector<DriverMsgSrun> held;   // put back, last first
};

// A command channel: its processor registered with its driver.
struct Channel {
    TextDriver driver;
    CPSrun cp{nullptr, 0, nullptr, nullptr, 0, 0};
    // Declared after driver and cp because it registers their addresses. The destructor's body
    // unregisters the node before either of them is destroyed.
    GpibParser* node = gpibRegisterParser(&cp, &driver);
    ~Channel() { gpibUnregisterParser(node); }

    std::vector<std::pair<int32_t, std::string>> events()
    {
        std::vector<std::pair<int32_t, std::string>> all;
        cp.getStatusHandler()->syncQueueSESR(&driver);
        // Reading removes the events, which is what ends the loop. A second call therefore returns
        // only events added since the first.
        while (cp.getStatusHandler()->numEvents() > 0) {
            EEInfoSrun e;
            cp.getStatusHandler()->getEvent(e, &driver);
            // An event without a secondary text is recorded with an empty string, as std::string
            // must not be built from null.
            all.emplace_back(e.errorCode(), e.secondaryString() ? e.secondaryString() : "");
        }
        return all;
    }
};

HeaderSrun headerWithSuffix(int32_t suffix)
{
    // Suffix 5 gives ":CH5:POSITION". Suffixes outside the channels' range must parse too, since
    // refusing them is the job of the checks under test.
    const std::string text = ":CH" + std::to_string(suffix) + ":POSITION";
    HeaderSrun h;
    ParseStatusSrun status;
    h.parseToken(text.c_str(), static_cast<int>(text.size()), status);
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun) << text;
    return h;
}

class GpibActions : public TmgrFixture {
protected:
    std::string definition() const override
    {
        // Adds this suite's objects to the common definition. MASKVidD2 is a legal value of
        // maskAutoset_selection but has no keyword, which the enumeration test relies on.
        return tmgrDefinition() +
               "enum DIGsample 0x000AC004\n"
               "enum DIGpkDetect 0x000A8004\n"
               "enum MASKnone 0x00824084\n"
               "enum MASKE4Bin0 0x00D78084\n"
               "enum MASKVidD2 0x010D8004\n"
               "param test_wide 0x00024050 short value=0 min=-32768 max=32767\n"
               "param test_text 0x00028068 string maxlen=127 value=\"\"\n"
               "param horzCmdr_acqMode 0x00194170 enum list=DIGsample,DIGpkDetect value=DIGsample\n"
               "enum GPIBtalkListen 0x00130004\n"
               "enum GPIBoffBus 0x0012C004\n"
               "param gpibMgr_address 0x00158054 long value=1 min=0 max=30\n"
               "param gpibMgr_mode 0x0015C070 enum list=GPIBtalkListen,GPIBoffBus,OFF value=GPIBtalkListen\n"
               "param maskAutoset_selection 0x01914270 enum list=MASKnone,MASKE4Bin0,MASKVidD2 "
               "value=MASKnone\n";
    }

    void SetUp() override
    {
        // TmgrInit's objects live until power-off on the board; each test makes new
        // ones, so the earlier test's stay reachable here.
        TmgrFixture::SetUp();
        static auto* earlier = new std::vector<const void*>;   // never destroyed
        earlier->insert(earlier->end(), {dbCheckPoint, dbDirty, dbFactory, TmgrChangeNotifierPtr,
                                       TmgrConstraintMgrPtr, ErrorReporterPtr, EventLoggerPtr,
                                       DbmsInterfaceLibPtr, tmgr->getChangeList()});
        GpibTVarsType& tv = gpibPortTVars;
        // Returns every field to its default, so a batching switch or pending state changed by one
        // test does not reach the next.
        tv = GpibTVarsType{};
        ASSERT_EQ(TmgrPtr->createInputQueue(kGpibClientPort, kGpibBatchCapacity, gpibEndOfTransaction,
                                            nullptr, &tv.queue, &tv.message, 1),
                  0);
        tv.message->clearList(true);
        // Opened with count 0, so a wait on it blocks until something posts it.
        tv.endOfTransaction = vx_sem_open(0);
        // The port's variables are published as an integer holding their address, and only after
        // the queue, message and semaphore are in place.
        gpibTVars = reinterpret_cast<intptr_t>(&tv);
        setCPpointer(0, &port.cp);
        port.cp.verboseFlag = 1;
        gpibSortEnumTables();
        startTmgr();
        // Cleared last, so that the tests count only the transactions they cause themselves.
        tmgr->evaluations = 0;
    }

    void TearDown() override
    {
        // Sends what a test left in the batch while the tmgr still runs. The null check covers a
        // SetUp that stopped before the queue was made.
        if (gpibPortTVars.message != nullptr && gpibPortTVars.message->getCurrentListSize() > 0)
            gpibSendRequest();
        setCPpointer(0, nullptr);
        TmgrFixture::TearDown();
        // Closed only after the base class has torn down the tmgr, whose end of transaction may
        // still use it.
        vx_sem_close(gpibPortTVars.endOfTransaction);
        gpibPortTVars.endOfTransaction = nullptr;
    }

    int pending() { return gpibPortTVars.message->getCurrentListSize(); }

    void setLevel(Channel& ch, double value, const char* after, int32_t mode = GpibLookAhead)
    {
        // Besides the old text this empties the put-back messages, which would otherwise be read
        // ahead of the new text.
        ch.driver.rest();   // the parser reads the unit before
        ch.driver.text = after;
        ch.driver.pos = 0;
        NumericDTO n(value, IntegerOutputSrun);
        // Plays the parser's part: the value is already parsed, and the driver holds just what
        // follows it, which is all the look-ahead can see.
        gpibSet(kLevel, &n, &ch.driver, -1, GpibAddToBatch, mode);
    }

    int32_t wide()
    {
        // Zeroed first, so a failed read yields 0 along with the failed expectation instead of a
        // random value.
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kWide, &v, -1), 0);
        return v.shortValue;
    }

    // port is the channel installed as command processor 0. other is registered as well, so a test
    // can tell whether an event went to the channel that caused it.
    Channel port, other;
};

}  // namespace

TEST_F(GpibActions, TheLookAheadEndsTheBatchOnlyAtTheEndOfTheProgramMessage)
{
    // Blanks and empty units are swallowed until something decides. "; ;  ;\n" leads to the
    // newline, which is put back, and the batch goes out. ";;CH1:POS 2\n" meets a C, so one
    // separator and the C are put back and the set stays pending. " X\n" has no separator, so only
    // the blank disappears.
    struct Case {
        const char* after;   // the input behind the set
        bool sent;
        const char* rest;    // what the parser reads next
    } cases[] = {
        {"\n", true, "\n"},
        {"  \n", true, "\n"},
        {";\n", true, "\n"},
        {"; ;  ;\n", true, "\n"},
        {";;CH1:POS 2\n", false, ";CH1:POS 2\n"},
        {"; *ESE?\n", false, ";*ESE?\n"},
        {" X\n", false, "X\n"},
    };
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const int before = tmgr->evaluations;
        // The values run from 1 to 7, so each case stores a different level and a set that got
        // lost would show in the checkpoint.
        setLevel(port, ++value % 10, c.after);
        EXPECT_EQ(tmgr->evaluations - before, c.sent ? 1 : 0);
        EXPECT_EQ(pending(), c.sent ? 0 : 1);
        EXPECT_EQ(port.driver.rest(), c.rest);
        // An unsent set is pushed out by hand, which lets the next case start with an empty batch.
        if (!c.sent)
            gpibSendRequest();
        EXPECT_EQ(checkpoint(kLevel), value % 10);
    }
}

TEST_F(GpibActions, SetsOfOneMessageAreOneTransactionOnlyWithBatchingOnAndNeverSentInModeOne)
{
    // The first set sees another unit and waits; the second sees the newline and takes both along.
    // That makes one evaluation, and the later value 3 wins.
    setLevel(port, 2, ";X");
    setLevel(port, 3, "\n");
    EXPECT_EQ(tmgr->evaluations, 1);
    EXPECT_EQ(checkpoint(kLevel), 3);

    // With batching off each set is a transaction of its own whatever follows it, so the two sets
    // below raise the count from 1 to 3.
    gpibPortTVars.batching = 0;
    setLevel(port, 4, ";X");
    EXPECT_EQ(port.driver.rest(), ";X");   // nothing looked at
    setLevel(port, 5, ";X");
    EXPECT_EQ(tmgr->evaluations, 3);

    gpibPortTVars.batching = 1;
    // The newline would end the batch in look-ahead mode; this mode keeps the set pending even so.
    setLevel(port, 6, "\n", GpibNeverEndBatch);
    EXPECT_EQ(tmgr->evaluations, 3);
    EXPECT_EQ(pending(), 1);
    // A terminating set sends what is pending, then itself alone.
    NumericDTO n(7, IntegerOutputSrun);
    gpibSet(kLevel, &n, &port.driver, -1, GpibTerminatingSet, GpibLookAhead);
    // 3 so far, plus one for the pending 6, plus one for the 7 sent alone.
    EXPECT_EQ(tmgr->evaluations, 5);
    EXPECT_EQ(checkpoint(kLevel), 7);
}

TEST_F(GpibActions, AQueryAfterPendingSetsSendsThemFirst)
{
    // Left pending by the unit behind it. If the query did not send it first, the answer would be
    // the level from before the set.
    setLevel(port, -4, ";X");
    DTOListSrun responses;
    ParseStatusSrun status;
    gpibSimpleGet(&port.cp, nullptr, &responses, &port.driver, nullptr, status, kLevel, -1,
                  GpibSuffixMinusOne);
    ASSERT_EQ(responses.count(), 1);
    std::string text;
    responses.fetch(0)->format(text);
    EXPECT_EQ(text, "-4");
    EXPECT_EQ(tmgr->evaluations, 1);

    // gpibTerminateBatch sends as well.
    setLevel(port, 5, ";X");
    HeaderSrun h = headerWithSuffix(1);
    // A batch ender needs no value or object: it sends the pending 5 and leaves the status at
    // success.
    gpibTerminateBatch(&h, status);
    EXPECT_EQ(tmgr->evaluations, 2);
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
}

TEST_F(GpibActions, TheFiveHundredAndFirstSetIsDroppedWithEvent280ForTheChannelThatSentIt)
{
    // Sets 1 to 500 fill the list. The last one no longer fits, but the newline behind it still
    // ends the batch, so the 500 go out as one transaction.
    for (int k = 1; k <= 501; ++k)
        setLevel(other, k % 10, k < 501 ? ";X" : "\n");
    EXPECT_EQ(tmgr->evaluations, 1);
    // 500 % 10 is 0 while 501 % 10 is 1, so a stored 0 shows that the last set was the one
    // dropped.
    EXPECT_EQ(checkpoint(kLevel), 500 % 10);   // the 500th
    auto events = other.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 280);
    EXPECT_EQ(events[0].second, "Batch full, command(s) truncated");
    EXPECT_TRUE(port.events().empty());

    // A failed read is the reading channel's event 220, never the port's.
    DTOListSrun responses;
    ParseStatusSrun status;
    // This id is not in the definition, so the read fails.
    gpibSimpleGet(&other.cp, nullptr, &responses, &other.driver, nullptr, status, 0x00FFF054, -1,
                  GpibSuffixMinusOne);
    EXPECT_EQ(responses.count(), 1);   // the object's initial value all the same
    // The earlier call emptied the queue, so the single event found here comes from the failed
    // read.
    events = other.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 220);
    EXPECT_TRUE(port.events().empty());
}

TEST_F(GpibActions, ValueRecordsSaturateShortsAndCutStringsTo127)
{
    struct Case {
        double value;
        int32_t stored;
    } shorts[] = {{70000, 32767}, {-70000, -32768}, {4464, 4464}, {-12, -12}};
    // 70000 - 65536 is 4464, so a value cut to 16 bits would show as 4464 instead of 32767. The
    // rows within the range must pass unchanged.
    for (const Case& c : shorts) {
        NumericDTO n(c.value, IntegerOutputSrun);
        // A terminating set goes out by itself at once, so wide() reads the value just written.
        gpibSet(kWide, &n, &port.driver, -1, GpibTerminatingSet, GpibLookAhead);
        EXPECT_EQ(wide(), c.stored) << c.value;
    }

    // Both buffers, 512 here and 256 for reading back, are larger than the text. The cut to 127
    // can therefore only come from the object's maximum length.
    StringBufDTO s(512, TrueSrun);
    const std::string long200(200, 'q');
    s.setValue(long200.c_str(), 200, TrueSrun, TrueSrun);
    gpibSet(kText, &s, &port.driver, -1, GpibTerminatingSet, GpibLookAhead);
    StringBufDTO back(256, TrueSrun);
    ASSERT_EQ(gpibGet(kText, &back, -1), 0);
    int backLength = 0;
    const char* backText = back.value(backLength);
    EXPECT_EQ(std::string(backText, static_cast<size_t>(backLength)), long200.substr(0, 127));

    uint32_t size = 0;
    auto* r = static_cast<dbmsBlock*>(gpibMakeBlockRecord(reinterpret_cast<const uint8_t*>("abc"), 3, &size));
    // The size is that of the record itself, not of the 3 bytes, which hang on its data pointer.
    EXPECT_EQ(size, sizeof(dbmsBlock));
    EXPECT_EQ(r->length, 3);
    EXPECT_EQ(std::memcmp(r->data, "abc", 3), 0);
    // The caller owns two allocations, and the data goes first because its pointer is in the
    // record.
    std::free(r->data);
    std::free(r);
    // No number record exists for this kind of object; the maker answers null.
    EXPECT_EQ(gpibMakeNumberRecord(0x00018064, 1, 1.0, true, &size), nullptr);   // aggregate
}

TEST_F(GpibActions, ASendWhileDiagnosticsRunAbortsThemAndWaitsUntilTheyStopped)
{
    calDiagSetAbortFlag(0);
    // Pretends that diagnostics are running, with the abort flag cleared before, so that the flag
    // can only be raised by the send below.
    calDiagExecSetRunningForTest(true);
    std::atomic<bool> sawAbort{false};
    // Stands in for the diagnostics: waits for the abort request and then reports itself stopped.
    // The lambda captures nothing so that + can turn it into a plain function pointer; sawAbort
    // travels as the first task argument.
    TASK_ID stopper = taskSpawn(
        "tDiagStop", 100, 0, 0,
        +[](_Vx_usr_arg_t a, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
            _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t) -> _Vx_usr_arg_t {
            auto* saw = reinterpret_cast<std::atomic<bool>*>(a);
            while (!calDiagAborted())
                taskDelay(1);
            *saw = true;
            // Comes after the store to saw. The sender may go on as soon as this is false, and the
            // test then reads sawAbort.
            calDiagExecSetRunningForTest(false);
            return 0;
        },
        reinterpret_cast<_Vx_usr_arg_t>(&sawAbort));
    // Without this task nothing would end the running state and the set below would wait for good,
    // so the test stops here.
    ASSERT_NE(stopper, ERROR);
    setLevel(port, 8, "\n");
    EXPECT_TRUE(sawAbort.load());   // the set went out only after the diagnostics stopped
    EXPECT_EQ(checkpoint(kLevel), 8);
    EXPECT_FALSE(diagsAreRunning());
    // The flag is global and would otherwise stay raised for later tests.
    calDiagSetAbortFlag(0);
}

TEST_F(GpibActions, SuffixChecksAndGenerators)
{
    struct Case {
        int32_t suffix;
        int32_t channelCode;   // 0 success
        int32_t singleCode;    // against the single suffix 1
    } cases[] = {{0, 130, 113}, {1, 0, 0}, {4, 0, 113}, {5, 130, 113}};
    // Suffixes 0 and 5 lie just outside the channels 1 to 4. Suffix 4 is a good channel but not
    // the single suffix 1, so only the second check refuses it.
    for (const Case& c : cases) {
        HeaderSrun h = headerWithSuffix(c.suffix);
        // New objects for each case, so an error from one suffix cannot be taken for the next
        // one's.
        ParseStatusSrun channel, single;
        gpibVerifyChannelSuffix(&h, channel, 0);
        gpibVerifySingleSuffix(&h, single, 0, 1);
        EXPECT_EQ(channel.isError() ? channel.errorCode() : 0, c.channelCode) << c.suffix;
        EXPECT_EQ(single.isError() ? single.errorCode() : 0, c.singleCode) << c.suffix;
        if (c.channelCode == 130) {
            EXPECT_STREQ(channel.secondaryString(), "Channel selection must be between 1 and 4");
        }
        if (c.singleCode == 113) {
            EXPECT_STREQ(single.secondaryString(), "Command not found");
        }
    }
    HeaderSrun h = headerWithSuffix(1);
    ParseStatusSrun status;
    int32_t count = 0;
    // Called with 1 the generator reports how many suffixes there are; called with 0 it writes the
    // suffix passed in count into the header.
    gpibGenerateChannelSuffix(&h, &count, 1, status, 0);
    EXPECT_EQ(count, 4);
    count = 3;
    gpibGenerateChannelSuffix(&h, &count, 0, status, 0);
    EXPECT_EQ(h.suffix(0), 3);
    gpibGenerateSingleSuffix(&h, &count, 1, status, 0, 2);
    EXPECT_EQ(count, 1);
    // count still holds 1 from the call before, so the 2 found in the header comes from the last
    // argument.
    gpibGenerateSingleSuffix(&h, &count, 0, status, 0, 2);
    EXPECT_EQ(h.suffix(0), 2);
}

TEST_F(GpibActions, EnumeratedQueriesFollowThePortsVerboseFlagAndSetsTakeAnyCase)
{
    // Asks through the other channel's processor and returns the number of responses with the
    // first one's text, which stays empty if there is none.
    auto query = [&](uint32_t id) {
        DTOListSrun responses;
        ParseStatusSrun status;
        gpibGetEnum(&other.cp, nullptr, &responses, &other.driver, nullptr, status, id, -1,
                    GpibSuffixMinusOne);
        std::string text;
        if (responses.count() > 0)
            responses.fetch(0)->format(text);
        return std::make_pair(responses.count(), text);
    };
    // The two flags are set against each other in both queries. Port 1 and channel 0 give the long
    // "SAMPLE", port 0 and channel 1 the short "SAM".
    other.cp.verboseFlag = 0;   // the port's flag decides, not the channel's
    EXPECT_EQ(query(kAcqMode), std::make_pair(1, std::string("SAMPLE")));
    port.cp.verboseFlag = 0;
    other.cp.verboseFlag = 1;
    EXPECT_EQ(query(kAcqMode), std::make_pair(1, std::string("SAM")));

    EnumListSrun standards{"NONe", "E4_?", "E4_1"};
    // Sets by keyword, matched against standards as the parser would do it. The set is a
    // terminating one, so the checkpoint can be read right after.
    auto set = [&](uint32_t id, const char* keyword) {
        DTOListSrun args;
        auto* e = new EnumDTO(&standards);
        ParseStatusSrun matched;
        e->setValue(keyword, matched);
        e->makeDynamic();
        args.add(e);
        ParseStatusSrun status;
        gpibSetEnum(&port.cp, &args, &port.driver, nullptr, status, id, -1, GpibSuffixMinusOne,
                    GpibTerminatingSet, GpibLookAhead);
    };
    set(kMaskAutoset, "e4_0");
    EXPECT_EQ(static_cast<uint32_t>(checkpoint(kMaskAutoset)), kMASKE4Bin0);
    port.cp.verboseFlag = 1;
    EXPECT_EQ(query(kMaskAutoset), std::make_pair(1, std::string("E4_0")));

    // A value without a keyword row answers nothing.
    uint32_t size = 0;
    // Written as a plain number record, since gpibSetEnum starts from a keyword and this value has
    // none.
    void* record = gpibMakeNumberRecord(kMaskAutoset, kMASKVidD2, 0, true, &size);
    gpibAddTerminToBatch(kMaskAutoset, -1, size, record);
    EXPECT_EQ(query(kMaskAutoset).first, 0);
    EXPECT_EQ(static_cast<uint32_t>(checkpoint(kAcqMode)), kDIGsample);
}

TEST_F(GpibActions, ServiceSetsOfAnUnfittingKindOrIntoAFullListWriteNothing)
{
    // Builds the command's two arguments, the object's id as a number and then the value, and
    // returns the status for the caller to check.
    auto serviceSet = [&](uint32_t id, DTO* value) {
        DTOListSrun args;
        auto* n = new NumericDTO(static_cast<double>(id), IntegerOutputSrun);
        n->makeDynamic();
        args.add(n);
        value->makeDynamic();
        args.add(value);
        ParseStatusSrun status;
        gpibSetParam(&port.cp, &args, &port.driver, nullptr, status, -1);
        return status;
    };
    const int before = tmgr->evaluations;
    // Text for a numeric object. The next cases offer a block and a number to a string object and
    // a number to an aggregate; each must fail with 280.
    ParseStatusSrun s = serviceSet(kLevel, new StringBufDTO("7", 1));
    EXPECT_TRUE(s.isError());
    EXPECT_EQ(s.errorCode(), 280);
    auto* b = new BlockDTO(const_cast<char*>("xy"), 2, TrueSrun, TrueSrun);
    s = serviceSet(kText, b);
    EXPECT_EQ(s.errorCode(), 280);
    s = serviceSet(kText, new NumericDTO(3, IntegerOutputSrun));
    EXPECT_EQ(s.errorCode(), 280);
    s = serviceSet(0x00018064, new NumericDTO(3, IntegerOutputSrun));   // an aggregate has no value record
    EXPECT_EQ(s.errorCode(), 280);
    // Neither sent nor left in the batch: a refused value must not turn up in a later transaction.
    EXPECT_EQ(tmgr->evaluations, before);
    EXPECT_EQ(pending(), 0);

    // A fitting kind still passes through the same limits as an ordinary set, so 70000 is stored
    // as 32767.
    s = serviceSet(kWide, new NumericDTO(70000, IntegerOutputSrun));
    EXPECT_EQ(s.state(), ParseStatusSrun::SuccessSrun);
    EXPECT_EQ(wide(), 32767);

    // Fills the list to its last place without sending. The mode matters, because the batch must
    // still be full when the service set arrives.
    for (int k = 0; k < kGpibBatchCapacity; ++k)
        setLevel(port, 1, ";X", GpibNeverEndBatch);
    s = serviceSet(kLevel, new NumericDTO(2, IntegerOutputSrun));
    EXPECT_EQ(s.errorCode(), 280);
    EXPECT_STREQ(s.secondaryString(), "Batch full, command(s) truncated");
    // The refused set neither replaced an entry nor caused a send; TearDown sends the full batch.
    EXPECT_EQ(pending(), kGpibBatchCapacity);
}

TEST_F(GpibActions, ServiceGateQueriesAndTheEventLog)
{
    ParseStatusSrun status;
    HeaderSrun h = headerWithSuffix(1);
    backdoorPasswordEnabled = 0;
    setLevel(port, 3, ";X");
    // Access is refused here, yet the pending level 3 has gone out, and the query further down
    // reads it back.
    gpibVerifyBackdoorAccess(&h, status, 1);
    EXPECT_EQ(status.errorCode(), 113);
    EXPECT_STREQ(status.secondaryString(), "Command not found");
    EXPECT_EQ(pending(), 0);   // the batch went first
    backdoorPasswordEnabled = 1;
    gpibVerifyBackdoorAccess(&h, status, 0);
    // The status object is the one that held 113, so the check also has to replace an earlier
    // result.
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
    backdoorPasswordEnabled = 0;

    auto get = [&](uint32_t id) {
        DTOListSrun args, responses;
        auto* n = new NumericDTO(static_cast<double>(id), IntegerOutputSrun);
        n->makeDynamic();
        args.add(n);
        ParseStatusSrun st;
        gpibGetParam(&port.cp, &args, &responses, &port.driver, nullptr, st, -1);
        std::string text;
        if (responses.count() > 0)
            responses.fetch(0)->format(text);
        return text;
    };
    // An enumerated value is answered as a hexadecimal number without leading zeros: 0x000AC004
    // becomes "#HAC004". A numeric object answers in decimal.
    EXPECT_EQ(get(kAcqMode), "#HAC004");
    EXPECT_EQ(get(kLevel), "3");

    ASSERT_NE(EventLoggerPtr, nullptr);
    // Adds an entry whose text is length times 'e'. The arguments are, in order, the client, the
    // code and the text.
    auto add = [&](size_t length) {
        DTOListSrun args;
        for (DTO* o : std::initializer_list<DTO*>{
                 new NumericDTO(2, IntegerOutputSrun), new NumericDTO(0x10005, IntegerOutputSrun), new StringBufDTO(std::string(length, 'e').c_str(),
                                                                             static_cast<int32_t>(length))}) {
            o->makeDynamic();
            args.add(o);
        }
        ParseStatusSrun st;
        gpibEveLogAddLogEntry(&port.cp, &args, &port.driver, nullptr, st);
        return st;
    };
    // Empties the log first, so that the one entry counted below is the one added here.
    gpibEveLogClearLog(&port.cp, nullptr, &port.driver, nullptr, status);
    // 79 characters are the longest text accepted; 80 are refused with an error, not shortened,
    // and leave no entry.
    EXPECT_EQ(add(79).state(), ParseStatusSrun::SuccessSrun);
    ParseStatusSrun tooLong = add(80);
    EXPECT_EQ(tooLong.errorCode(), 144);
    EXPECT_STREQ(tooLong.secondaryString(), "event log add entry Error");
    ASSERT_EQ(EventLoggerPtr->numberOfLogEntries(), 1);
    // 0x10005 & 0xFFFF is 5.
    EXPECT_EQ(EventLoggerPtr->logEntryAt(0).code, 5);   // the low 16 bits
    EXPECT_EQ(EventLoggerPtr->logEntryAt(0).client, kGpibEventLogClient) << "whatever client the command names";

    // Client 1's decoder gives the stored text; the first entry answers it.
    ASSERT_EQ(EventLoggerPtr->registerWithLogger(kGpibEventLogClient, gpibEveLogEchoMessage), 0);
    DTOListSrun responses;
    gpibEveLogGetFirstEntry(&port.cp, nullptr, &responses, &port.driver, nullptr, status);
    ASSERT_EQ(responses.count(), 1);
    int entryLength = 0;
    // value() gives the length separately, so the text is built from pointer and length without
    // counting on a terminator.
    const char* entry = static_cast<StringBufDTO*>(responses.fetch(0))->value(entryLength);
    // Behind its time: "20Dec26 07:34:56 ".
    EXPECT_TRUE(std::regex_match(std::string(entry, static_cast<size_t>(entryLength)),
                                 std::regex("[0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} e{79}")))
        << std::string(entry, static_cast<size_t>(entryLength));
    char small[8];
    std::memset(small, 'z', sizeof small);   // no terminator: taken as empty
    gpibEveLogEchoMessage(&EventLoggerPtr->logEntryAt(0), small, sizeof small);
    // The buffer of 8 takes 7 characters and the terminator; the rest of the 79 is dropped.
    EXPECT_STREQ(small, "eeeeeee");
}

TEST_F(GpibActions, AddressAndModeChangesMoveThePortOnlyForTheKnownModes)
{
    gpibsim::reset();
    gpibsim::setPort(0);
    // Declared before the driver, which keeps its address, and so destroyed after it.
    StatusHandlerSrun handler;
    MvlGpibDriver portDriver(nullptr, &handler, nullptr);
    // The change handler reaches the port through this global. It is set back to null below,
    // before portDriver goes out of scope.
    driver = &portDriver;
    ASSERT_EQ(portDriver.setGPIBprimaryAddress(1), 0);
    ASSERT_EQ(portDriver.placeGPIBonOrOffLine(1), 0);
    // Writes the parameter as its own transaction first and then delivers the notification by
    // hand, with one record for the changed object.
    auto change = [&](uint32_t id, int32_t value) {
        uint32_t size = 0;
        void* record = gpibMakeNumberRecord(id, value, 0, true, &size);
        gpibAddTerminToBatch(id, -1, size, record);
        CNotifyParamRecordType r{id, -1};
        EXPECT_EQ(gpibChangeNotify(nullptr, 1, &r), 0);
    };
    change(kGpibMgrAddress, 4);   // on the bus: off and on line at the new address
    EXPECT_EQ(portDriver.isGPIBonLine(), 1);
    // A requested address comes into use only on going on line, so reading 4 proves that the port
    // really went off and on again.
    EXPECT_EQ(portDriver.getGPIBprimaryAddress(), 4);
    change(kGpibMgrMode, static_cast<int32_t>(kEnumOFF));   // neither mode: the port stays
    EXPECT_EQ(portDriver.isGPIBonLine(), 1);
    change(kGpibMgrMode, static_cast<int32_t>(kGPIBoffBus));
    EXPECT_EQ(portDriver.isGPIBonLine(), 0);
    // The new address is only noted; the port must not come on line because of it.
    change(kGpibMgrAddress, 6);   // off the bus: the address only
    EXPECT_EQ(portDriver.isGPIBonLine(), 0);
    // The unknown mode is tried in both states: before, it must not take the port off the bus, and
    // here it must not bring it on.
    change(kGpibMgrMode, static_cast<int32_t>(kEnumOFF));
    EXPECT_EQ(portDriver.isGPIBonLine(), 0);
    change(kGpibMgrMode, static_cast<int32_t>(kGPIBtalkListen));
    EXPECT_EQ(portDriver.isGPIBonLine(), 1);
    // The 6 noted while off the bus is in use now.
    EXPECT_EQ(portDriver.getGPIBprimaryAddress(), 6);
    portDriver.placeGPIBonOrOffLine(0);
    driver = nullptr;
    gpibsim::reset();
}

TEST(GpibFilePath, NamesAreBoundedAndConfinedToTheDisks)
{
    // These cases need only the disks' directory, no tmgr, hence a plain TEST without the fixture.
    DataRoot root;
    // size is what the function is told, not the real buffer. "C:\\vxBoot\\x.set" needs 16 bytes
    // with its terminator, so it fits 64 and fails with 8. A bare name gets the directory in
    // front, an empty one becomes "untitled", and a name with a drive is taken as it is.
    struct Case {
        const char* name;
        size_t size;
        int result;
        const char* path;
    } cases[] = {
        {"plain.set", 64, 0, "C:\\vxBoot\\plain.set"},
        {"", 64, 0, "C:\\vxBoot\\untitled"},
        {"C:\\vxBoot\\x.set", 64, 0, "C:\\vxBoot\\x.set"},
        {"C:\\vxBoot\\x.set", 8, -1, ""},   // does not fit the caller's buffer
        {"Q:\\x.set", 64, -1, ""},          // a drive the shim does not map
        {"C:\\vxBoot\\..\\..\\..\\etc\\passwd", 64, -1, ""},
        {"/etc/passwd", 64, -1, ""},        // "C:\etc\passwd": not on a disk here
    };
    for (const Case& c : cases) {
        char out[64];
        // Filled with 'z' so that the empty string expected after a failure shows that the
        // function wrote a terminator itself.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(gpibFormatFilePath(c.name, "C:\\vxBoot\\", out, c.size), c.result) << c.name;
        EXPECT_STREQ(out, c.path) << c.name;
    }
}
