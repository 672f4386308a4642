// Error and event records, the event queue with its readable part and in-band
// overflow, and the event table the status queries answer from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys_assert.h"
#include "platform/tests/run_in_task.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/error_tab_srun.h"

namespace {

// Input from a text, one character message per byte, then end of input.
class TextDriver : public GenericDriverSrun {
public:
    // There is no driver below this one, so the base gets null. The parameter hides the member of
    // the same name, and the text is moved into the member, so the driver owns its input.
    explicit TextDriver(std::string text) : GenericDriverSrun(nullptr), text(std::move(text)) {}

    void getMsgSrun(DriverMsgSrun& msg) override
    {
        // The position moves on in the character branch alone, so it stops at the text's size and
        // later reads keep giving the end message.
        msg = pos < text.size() ? DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, static_cast<uint8_t>(text[pos++]))
                                : DriverMsgSrun(EOFMsgSrun, NLOnlyPMTSrun);
    }
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int) override { msg = DriverMsgSrun(); }
    void getBufSrun(char*, int32_t, int32_t& count, const uint8_t*, int, int, DriverMsgSrun& status) override
    {
        count = 0;
        status = DriverMsgSrun();
    }
    void terminateFlushModeSrun() override {}
    // The message passed in is not looked at: stepping back makes the same byte come again, which
    // is right just for the message read last. At the start there is nothing to step back over,
    // and the answer is 0.
    int putBackMsgSrun(const DriverMsgSrun&) override { return pos > 0 ? (--pos, 1) : 0; }
    void putBufSrun(const char*, int32_t) override {}
    void putBufCopySrun(const char*, int32_t) override {}
    void sendMsgSrun(const DriverMsgSrun&) override {}
    void signalMEPLSrun(MEPLSignalSrun) override {}
    void setRegistersSrun(uint16_t, uint16_t) override {}
    int isICONFmodeSrun() const override { return 0; }
    PMTStyleSrun pmtStyleSrun() const override { return NLOnlyPMTSrun; }

private:
    std::string text;
    size_t pos = 0;
};

// A record with a code but neither secondary nor ternary text, for tests that care about order and
// count alone.
EEInfoSrun errorRecord(ErrorCodeSrun code)
{
    EEInfoSrun info;
    info.setErrorInfo(code, nullptr, nullptr, FalseSrun);
    return info;
}

// Adds n records with rising codes: addCodes(queue, 1000, 130) gives 1000 to 1129, so a lost or
// replaced record can be told by its number.
void addCodes(EEInfoQueueSrun& queue, int first, int n)
{
    for (int k = 0; k < n; ++k)
        queue.addEvent(errorRecord(first + k));
}

// Reads until the queue answers "nothing to read" (0 or 1); that answer last.
std::vector<int32_t> drain(EEInfoQueueSrun& queue)
{
    std::vector<int32_t> codes;
    EEInfoSrun info;
    do {
        // The read comes before the test of the loop, so a queue with nothing readable still gives
        // one answer. Codes 0 and 1 end the loop, so test records must use others.
        queue.nextEvent(info);
        codes.push_back(info.errorCode());
        // Checked after each read, so damage to the queue shows at the step that caused it.
        queue.selfCheck();
    } while (codes.back() != kEventQueueEmpty && codes.back() != kEventNotSynchronised);
    return codes;
}

// The codes addCodes gives for the same arguments: range(1000, 127) is 1000 to 1126.
std::vector<int32_t> range(int first, int n)
{
    std::vector<int32_t> codes;
    for (int k = 0; k < n; ++k)
        codes.push_back(first + k);
    return codes;
}

// Codes 1000 to 1127 fill the 128 entries. 1128 then finds the queue full with nothing readable,
// so the newest record, 1127, gives way to the overflow mark, and 1129 is lost behind it.
TEST(EEInfoQueue, OverflowWithNothingReadableReplacesTheNewestRecord)
{
    EEInfoQueueSrun queue(128);
    addCodes(queue, 1000, 130);
    EXPECT_EQ(queue.numEvents(), 0);
    // Nothing has been synchronised yet, so the drain gets one answer and takes nothing out; the
    // count of 128 below depends on that.
    EXPECT_EQ(drain(queue), std::vector<int32_t>{kEventNotSynchronised});

    queue.syncQueueSESR();
    EXPECT_EQ(queue.numEvents(), 128);
    // 127 surviving records and the overflow mark make up the 128 entries.
    std::vector<int32_t> expected = range(1000, 127);
    expected.push_back(kEventQueueOverflow);
    expected.push_back(kEventQueueEmpty);
    EXPECT_EQ(drain(queue), expected);
}

// Here the 128 records are all readable when one more arrives, and a readable record may not be
// replaced. The overflow can be recorded only once a read has freed an entry.
TEST(EEInfoQueue, OverflowWithEverythingReadableIsReportedAfterTheNextRead)
{
    EEInfoQueueSrun queue(128);
    addCodes(queue, 1000, 128);
    queue.syncQueueSESR();
    queue.addEvent(errorRecord(5000));   // dropped: nothing may give way

    EEInfoSrun info;
    // Taking 1000 leaves 127 readable records. The mark is in the queue by now but is not counted,
    // since it arrived after the last sync.
    queue.nextEvent(info);
    EXPECT_EQ(info.errorCode(), 1000);
    EXPECT_EQ(queue.numEvents(), 127) << "the overflow mark waits for the next sync";
    // Reading on takes the other readable records; the mark then needs a sync.
    std::vector<int32_t> expected = range(1001, 127);
    // Once 1127 is read the queue is not empty, because the mark is still held, so the answer is
    // "not synchronised" and not "empty".
    expected.push_back(kEventNotSynchronised);
    EXPECT_EQ(drain(queue), expected);
    queue.syncQueueSESR();
    EXPECT_EQ(drain(queue), (std::vector<int32_t>{kEventQueueOverflow, kEventQueueEmpty}));
}

// After the first sync 100, 101 and 102 are readable, and 100 is read. The second sync drops 101
// and 102 and makes 200 and 201 readable.
TEST(EEInfoQueue, SyncDiscardsUnreadReadableRecordsAndExposesTheNewOnes)
{
    EEInfoQueueSrun queue(128);
    addCodes(queue, 100, 3);
    queue.syncQueueSESR();
    EEInfoSrun info;
    queue.nextEvent(info);
    EXPECT_EQ(info.errorCode(), 100);
    addCodes(queue, 200, 2);
    // These two are 101 and 102. The count is 2 after the sync as well, but for other records, so
    // the drain has to tell them apart.
    EXPECT_EQ(queue.numEvents(), 2);
    queue.syncQueueSESR();
    EXPECT_EQ(queue.numEvents(), 2);
    EXPECT_EQ(drain(queue), (std::vector<int32_t>{200, 201, kEventQueueEmpty}));
    EXPECT_TRUE(queue.isEmpty());
}

// numEvents() is 0 in both states. What separates them is isEmpty() and the answer code: 0 when
// nothing is held, 1 when a record waits for a sync.
TEST(EEInfoQueue, EmptyAndUnsynchronisedQueuesAnswerTheirOwnCodes)
{
    EEInfoQueueSrun queue(128);
    EEInfoSrun info;
    queue.nextEvent(info);
    EXPECT_EQ(info.errorCode(), kEventQueueEmpty);
    EXPECT_STREQ(info.primaryString(), "No events to report - queue empty");
    EXPECT_EQ(queue.numEvents(), 0);
    EXPECT_FALSE(queue.hasEnabledEvents());

    queue.addEvent(errorRecord(113));
    queue.nextEvent(info);
    EXPECT_EQ(info.errorCode(), kEventNotSynchronised);
    EXPECT_STREQ(info.primaryString(), "No events to report - new events pending *ESR?");
    EXPECT_EQ(queue.numEvents(), 0);
    EXPECT_FALSE(queue.isEmpty());

    queue.syncQueueSESR();
    EXPECT_TRUE(queue.hasEnabledEvents());
    // The record was readable but unread. Had clear left it behind, the next read would answer
    // 113.
    queue.clear();
    queue.nextEvent(info);
    EXPECT_EQ(info.errorCode(), kEventQueueEmpty) << "clear forgets every record";
}

TEST(EEInfoQueue, RecordsTravelWholeAndWrapAroundTheRing)
{
    EEInfoQueueSrun queue(3);
    EEInfoSrun info;
    // One record goes in and out per round, and five rounds are more than the three entries, so
    // storage is used again and an old text left in it would show.
    for (int round = 0; round < 5; ++round) {
        char detail[32];
        std::snprintf(detail, sizeof detail, "round %d", round);
        EEInfoSrun in;
        // The detail lives in a local buffer that is rewritten, so it must be copied; the last
        // argument asks for that.
        in.setErrorInfo(222, detail, "CH1:SCA 9", TrueSrun);
        queue.addEvent(in);
        std::snprintf(detail, sizeof detail, "changed");   // the queue holds its own copy
        queue.syncQueueSESR();
        queue.nextEvent(info);
        ASSERT_EQ(info.errorCode(), 222);
        EXPECT_EQ(std::string(info.secondaryString()), "round " + std::to_string(round));
        EXPECT_STREQ(info.ternaryString(), "CH1:SCA 9");
        EXPECT_EQ(info.ternaryLength(), 9);
        queue.selfCheck();
    }
}

TEST(EEInfoRecord, DetailByPointerOrByCopy)
{
    // Static, because a detail that is not copied must outlive the record pointing at it.
    static const char kFixed[] = "Command not found";
    EEInfoSrun info;
    info.setErrorInfo(113, kFixed, nullptr, FalseSrun);
    // EXPECT_EQ on two character pointers compares addresses, not text, and so proves that no copy
    // was made.
    EXPECT_EQ(info.secondaryString(), kFixed) << "kept by pointer";
    EXPECT_EQ(info.ternaryString(), nullptr);
    EXPECT_EQ(info.ternaryLength(), 0);

    std::string built = "Value " + std::to_string(42);
    info.setErrorInfo(222, built.c_str(), nullptr, TrueSrun);
    built.assign("overwritten");
    EXPECT_STREQ(info.secondaryString(), "Value 42");
    EXPECT_STREQ(info.primaryString(), "Data out of range");

    // The record still holds "Value 42" here. Setting it again without a detail must give null and
    // not the old text.
    info.setErrorInfo(222, nullptr, nullptr, FalseSrun);
    EXPECT_EQ(info.secondaryString(), nullptr);
    info.selfCheck();

    // The same record changes from error to event; from here eventCode() is the valid question and
    // errorCode() would fail its check.
    info.setEventInfo(DCLMsgSrun);
    EXPECT_EQ(info.type(), EEI_EVENT_SRUN);
    EXPECT_EQ(info.eventCode(), DCLMsgSrun);
    info.selfCheck();
    info.clear();
    EXPECT_EQ(info.type(), EEI_NONE_SRUN);
}

// 'L' at index 1018 is the last character kept and 'M' at 1019 the first one cut. The newline and
// the 0x01 must be stored as they are, neither ending nor shortening the text.
TEST(EEInfoRecord, TernaryKeepsAtMost1019CharactersControlCharactersIncluded)
{
    std::string text(2000, 'x');
    text[0] = '\n';
    text[5] = '\x01';
    text[1018] = 'L';
    text[1019] = 'M';
    EEInfoSrun info;
    info.setErrorInfo(102, nullptr, text.c_str(), FalseSrun);
    ASSERT_EQ(info.ternaryLength(), 1019);
    EXPECT_EQ(std::string(info.ternaryString(), 1019), text.substr(0, 1019));
    EXPECT_EQ(info.ternaryString()[1019], '\0');
}

TEST(EEInfoRecord, TernaryFromTheDriversHistory)
{
    // The octal escape ends after three digits. Written as \x01 it would also swallow the B, A and
    // D that follow, which are hex digits.
    TextDriver driver("CH1:SCALE 1E-3;\001BAD:HEADER 5\nNEXT");
    DriverMsgSrun msg;
    for (int k = 0; k < 30; ++k)
        driver.getMsg(msg);
    EEInfoSrun info;
    // The ternary text belongs to an error record, so the error is set before the text is built
    // from the history.
    info.setErrorInfo(kEventUndefinedHeader, nullptr, nullptr, FalseSrun);
    info.buildTernaryString(&driver);
    EXPECT_EQ(info.ternaryLength(), 30);
    EXPECT_EQ(std::string(info.ternaryString(), 30), "CH1:SCALE 1E-3;\001BAD:HEADER 5\nN");

    for (int k = 0; k < 3; ++k)
        driver.getMsg(msg);   // 33 received: the history keeps the last 32
    info.buildTernaryString(&driver);
    // The 33 characters are one more than fits, so the oldest, the 'C' of "CH1", has dropped out
    // and the text starts with "H1".
    ASSERT_EQ(info.ternaryLength(), MAX_DRIVER_HISTORY_SRUN);
    EXPECT_EQ(std::string(info.ternaryString(), 32), "H1:SCALE 1E-3;\001BAD:HEADER 5\nNEXT");
    EXPECT_EQ(info.ternaryString()[32], '\0');

    driver.clearHistory();
    // With no history the text goes back to null and length 0; the 32 characters built before must
    // not stay.
    info.buildTernaryString(&driver);
    EXPECT_EQ(info.ternaryLength(), 0);
    EXPECT_EQ(info.ternaryString(), nullptr);
}

// A failed check suspends the task it happens in, so each body runs in a task of its own and the
// test reads the task's state afterwards. The two copied details lie on either side of the limit:
// 1019 characters fit, 1020 fail.
TEST(EEInfoRecord, MisuseIsAnAssertion)
{
    fwtest::LogCapture log;
    const std::string longDetail(1020, 'd');
    const std::string longestDetail(1019, 'd');
    struct Case {
        const char* what;
        std::function<void()> body;
        int state;   // 0 ended, 1 suspended by the failed check
    } cases[] = {
        {"errorCode of an event", [] { EEInfoSrun i; i.setEventInfo(DCLMsgSrun); (void)i.errorCode(); }, 1},
        {"primaryString of an event", [] { EEInfoSrun i; i.setEventInfo(DCLMsgSrun); (void)i.primaryString(); }, 1},
        {"secondaryString of an empty record", [] { EEInfoSrun i; (void)i.secondaryString(); }, 1},
        {"ternaryString of an empty record", [] { EEInfoSrun i; (void)i.ternaryString(); }, 1},
        {"ternaryLength of an event", [] { EEInfoSrun i; i.setEventInfo(EOFMsgSrun); (void)i.ternaryLength(); }, 1},
        {"eventCode of an error", [] { EEInfoSrun i; i.setErrorInfo(102, nullptr, nullptr, FalseSrun); (void)i.eventCode(); }, 1},
        {"copied detail of 1020 characters",
         [&] { EEInfoSrun i; i.setErrorInfo(102, longDetail.c_str(), nullptr, TrueSrun); }, 1},
        {"copied detail of 1019 characters",
         [&] { EEInfoSrun i; i.setErrorInfo(102, longestDetail.c_str(), nullptr, TrueSrun);
               // This runs inside the task, so a wrong copy would suspend it and show as state 1
               // where 0 is expected.
               SYS_ASSERT(std::string(i.secondaryString()) == longestDetail); }, 0},
        {"queue of no entries", [] { EEInfoQueueSrun q(0); }, 1},
        {"dropping from an empty queue", [] { EEInfoQueueSrun q(4); q.dropEvent(); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fwtest::runInTaskState(c.body), c.state) << c.what;
}

// insert() reports false for a code already present, so a duplicate is named by its code. With no
// duplicates the size of the set equals the number of rows.
TEST(EventTable, HoldsEveryCodeOnceWithItsStandardText)
{
    std::set<int32_t> codes;
    for (const ErrorTabEntrySrun& row : errorTab) {
        EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice";
        ASSERT_NE(row.text, nullptr);
        EXPECT_GT(std::strlen(row.text), 0u);
    }
    EXPECT_EQ(codes.size(), 225u);
    EXPECT_EQ(errorTab[0].code, 0);
    // Code 2270 at index 2 shows that the rows are not in ascending order, so a search by code
    // must not rely on sorting.
    EXPECT_EQ(errorTab[2].code, 2270) << "stored order: the alias rows come early";
    EXPECT_EQ(errorTab[224].code, 2620);

    const struct {
        int32_t code;
        const char* text;
    } spots[] = {
        {0, "No events to report - queue empty"},
        {1, "No events to report - new events pending *ESR?"},
        {350, "Queue overflow"},
        {440, "Query UNTERMINATED after indefinite response"},
        {2259, "File too big"},
        {533, "Curve error, Preamble values are inconsistant"},
        {551, "Hastlume mode is active - deactivate to use math"},
        {2620, "Mask error, too few points received"},
    };
    // The direct lookup and a record's primary text must agree, character for character.
    for (const auto& s : spots) {
        EXPECT_STREQ(eventTableText(s.code), s.text) << s.code;
        EXPECT_STREQ(errorRecord(s.code).primaryString(), s.text) << s.code;
    }
    // An unknown code gives null and not an empty text, both through a record and in the table
    // itself, so callers have to test for it.
    EXPECT_EQ(errorRecord(9999).primaryString(), nullptr);
    EXPECT_EQ(eventTableText(-1), nullptr);
}

}  // namespace
