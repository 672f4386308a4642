// The driver interface: messages and their predicates, the lookahead and its
// history, runs of bytes, termination, the generic driver's primitives, the stub
// driver, and the deferred release of response objects by free requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "memory_driver_srun.h"
#include "platform/tests/run_in_task.h"
#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/stub_driver_srun.h"

using parsertest::MemoryDriverSrun;

namespace {

// A response object that counts its releases; busy on request. It is made
// busy directly, as if its formatter had lent its bytes, so no lock is held.
class CountedDTO : public TextFormDTO {
public:
    // The counter for deletions lives outside the object, because a dynamic object no longer
    // exists when the test looks. With null, destruction is not counted.
    explicit CountedDTO(bool busyNow = false, int* deleted = nullptr) : deleted(deleted)
    {
        busy = busyNow ? TrueSrun : FalseSrun;
    }
    ~CountedDTO() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }
    DTOClassSrun classType() const override { return stringDTO; }
    void format(std::string& out) const override { out += "x"; }
    // The order matters: deletion has to come last, since no member may be touched after it. An
    // object that is not dynamic survives, and its freed count can be read later.
    void freeSelf() override
    {
        ++freed;
        outputComplete();
        if (isDynamic())
            delete this;
    }
    // Lets one object be queued again after its release, which needs it busy: the queue releases
    // an idle object at once instead of holding it.
    void markBusy() { busy = TrueSrun; }

    int freed = 0;
    int* deleted;
};

// The buffer holds MAX_DRIVER_HISTORY_SRUN characters, so len must not exceed that. The string is
// built from the returned count, which keeps zero bytes and needs no terminator.
std::string history(const DriverSrun& driver, int len = MAX_DRIVER_HISTORY_SRUN)
{
    char buf[MAX_DRIVER_HISTORY_SRUN];
    return std::string(buf, static_cast<size_t>(driver.getHistory(buf, len)));
}

// The byte is passed as an int so that values above 0x7F, such as 0x8A, arrive unchanged where a
// signed char would turn negative.
DriverMsgSrun charMsg(int byte, PMTStyleSrun style = NLOnlyPMTSrun)
{
    return DriverMsgSrun(CharMsgSrun, style, byte);
}

// Runs body in a kernel task: 1 when a failed check suspended it.
int suspends(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

TEST(DriverHistory, KeepsTheLast32CharactersOldestFirstAndForgetsAPushedBackOne)
{
    MemoryDriverSrun driver;
    std::string sent;
    // Gives A to Z followed by A to N, 40 letters in all, which is eight more than the history
    // holds.
    for (int i = 0; i < 40; ++i)
        sent += static_cast<char>('A' + i % 26);
    driver.input(sent + "\n");
    DriverMsgSrun msg;
    for (int i = 0; i < 40; ++i)
        driver.getMsg(msg);
    // 40 - 32 = 8, so the letters A to H have dropped out. A shorter length asks for the newest
    // characters: five of them start at index 35 and are J to N.
    EXPECT_EQ(history(driver), sent.substr(8));
    EXPECT_EQ(history(driver, 5), sent.substr(35));
    EXPECT_EQ(history(driver, 0), "");

    // The line feed is fetched and recorded; pushed back, it leaves the history.
    EXPECT_TRUE(driver.peek().isEOM());
    EXPECT_EQ(history(driver, 1), "\n");
    // The line feed goes back to the driver and the semicolon takes its place in the lookahead, so
    // the next two reads give the semicolon and then the line feed.
    EXPECT_EQ(driver.unGetMsg(charMsg(';')), TrueSrun);
    // Recording the line feed had pushed out the letter at index 8. Taking it back leaves 31
    // characters, from index 9 on, because the lost letter cannot be restored.
    EXPECT_EQ(history(driver), sent.substr(9)) << "the oldest one, pushed out by it, stays out";
    driver.getMsg(msg);
    EXPECT_TRUE(msg.isChar(';'));
    driver.getMsg(msg);
    EXPECT_TRUE(msg.isEOM()) << "the pushed-back line feed is read again";

    // Pushing back with an empty lookahead: no call into the driver, no change.
    const int calls = driver.primitiveCalls();
    // With nothing to return to the driver, the character is just placed in the lookahead. It does
    // not enter the history, whose newest entry is still the line feed that was read again.
    EXPECT_EQ(driver.unGetMsg(charMsg('Z')), TrueSrun);
    EXPECT_EQ(driver.primitiveCalls(), calls);
    EXPECT_EQ(history(driver).back(), '\n');

    driver.clearHistory();
    EXPECT_EQ(history(driver), "");
    driver.selfCheck();
}

TEST(DriverHistory, ARefusedPushBackChangesNothing)
{
    MemoryDriverSrun driver;
    driver.input("AB");
    EXPECT_TRUE(driver.peek().isChar('A'));
    driver.refusePushBack = true;
    // On FalseSrun the new character has not been stored and the old one is still waiting, so a
    // caller has to check the result before it counts on reading its own character next.
    EXPECT_EQ(driver.unGetMsg(charMsg('X')), FalseSrun);
    EXPECT_TRUE(driver.peek().isChar('A'));
    EXPECT_EQ(history(driver), "A");
}

TEST(DriverGetBuf, AFreeRequestInTheMiddleReleasesItsObjectsAndTheReadGoesOn)
{
    CountedDTO response(true);
    // With this writer, free requests come back when the test says so, which fixes the exact place
    // in the input where one is met.
    MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
    driver.queueDTO(&response);
    driver.outputCompleted();
    driver.input("ABCDEF\n");
    // Called after the input is queued, since the position counts bytes of that input: the request
    // lies between C and D.
    driver.returnFreeRequests(3);   // the writer is done after the third byte

    char buf[16] = {};
    // The request splits the run into ABC and DEF. getBuf releases the object and carries on
    // behind the bytes it already has, so it returns 6, and the request takes no room in the
    // buffer or the history.
    EXPECT_EQ(driver.getBuf(buf, 6, nullptr, 0, TrueSrun, TrueSrun), 6);
    EXPECT_EQ(std::string(buf, 6), "ABCDEF");
    EXPECT_EQ(response.freed, 1);
    EXPECT_EQ(response.isBusy(), FalseSrun);
    EXPECT_EQ(history(driver), "ABCDEF");
    DriverMsgSrun msg;
    driver.getMsg(msg);
    EXPECT_TRUE(msg.isEOM());
}

TEST(DriverGetBuf, StopsAtAByteOutsideTheClassesWhichStaysInTheLookahead)
{
    // Digits carry the bit that the calls below pass as their mask, and the other bytes have no
    // class. A null table, as used in other tests, does not restrict the bytes.
    uint8_t table[256] = {};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = 0x04;
    MemoryDriverSrun driver;
    driver.input("X123;4");
    // The X is fetched and then consumed, so it is in the history while the lookahead is empty
    // when the run starts.
    EXPECT_TRUE(driver.peek().isChar('X'));
    driver.consumeMsg();
    char buf[16] = {};
    // The semicolon ends the run and is not counted, but fetching it has recorded it. That is why
    // the history already shows it while it still waits to be read.
    EXPECT_EQ(driver.getBuf(buf, 16, table, 0x04, FalseSrun, TrueSrun), 3);
    EXPECT_EQ(std::string(buf, 3), "123");
    EXPECT_TRUE(driver.peek().isChar(';'));
    EXPECT_EQ(history(driver), "X123;");

    // Unrecorded, at the length: the lookahead is empty and the history unchanged.
    EXPECT_EQ(driver.getBuf(buf, 1, table, 0x04, TrueSrun, FalseSrun), 1);
    EXPECT_EQ(buf[0], ';');
    EXPECT_EQ(history(driver), "X123");
    // Four bytes are asked for, but one is left. The run ends at the end of input, which then
    // stays in the lookahead as a message.
    EXPECT_EQ(driver.getBuf(buf, 4, table, 0x04, FalseSrun, FalseSrun), 1);
    EXPECT_EQ(driver.peek().getType(), EOFMsgSrun);
    EXPECT_EQ(driver.atEndOfStream(), TrueSrun);
}

TEST(DriverResync, StopsAtATerminatorOrAnEventAndMakesTerminationNormal)
{
    // The feed puts the same four characters ahead of each kind of stop. The space among them
    // shows that white space does not end the skipping.
    struct Case {
        const char* name;
        std::function<void(MemoryDriverSrun&)> feed;
        MsgTypeSrun stop;
    } cases[] = {
        {"line feed", [](MemoryDriverSrun& d) { d.input("ab c\nrest"); }, CharMsgSrun},
        {"END", [](MemoryDriverSrun& d) { d.input("ab c", true); d.input("rest"); }, EOIMsgSrun},
        {"device clear",
         [](MemoryDriverSrun& d) {
             d.input("ab c");
             d.inputMsg(DCLMsgSrun);
             d.input("rest");
         },
         DCLMsgSrun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDriverSrun driver;
        c.feed(driver);
        // Makes okToOutputData false first. Without it the check after resync would hold whether
        // or not resync changed the termination state.
        driver.arbDataNLRequired();
        driver.resync();
        EXPECT_EQ(driver.okToOutputData(), TrueSrun);
        DriverMsgSrun msg;
        // resync leaves the message it stopped at unread, so the caller still sees the terminator
        // or the event. The r read after it shows that nothing beyond the stop was skipped.
        driver.getMsg(msg);
        EXPECT_EQ(msg.getType(), c.stop);
        // The other two stops carry no character, so getChar may be asked of this one alone.
        if (c.stop == CharMsgSrun) {
            EXPECT_EQ(msg.getChar(), '\n');
        }
        driver.getMsg(msg);
        EXPECT_TRUE(msg.isChar('r'));
    }
}

TEST(DriverTermination, OutputWaitsForTheTerminatorAfterArbitraryData)
{
    MemoryDriverSrun driver;
    EXPECT_EQ(driver.okToOutputData(), TrueSrun);
    // A block that starts with #0 has no length, so in IEEE 488.2 just the message terminator can
    // end it. Bytes written after it would be taken as part of the block.
    driver.putBufCopy("#0abc");
    driver.arbDataNLRequired();
    EXPECT_EQ(driver.okToOutputData(), FalseSrun);
    // Sending the terminator is what lifts the ban, so putChr may be called after this and would
    // be an assertion before it.
    driver.putRMT();
    EXPECT_EQ(driver.okToOutputData(), TrueSrun);
    driver.putChr('1');
    EXPECT_EQ(driver.bytes(), "#0abc1");
    // The terminator travels as a control message and not as a byte, which is why bytes() shows
    // the text before and after it joined together.
    EXPECT_EQ(driver.controls(), std::vector<MsgTypeSrun>{RMTMsgSrun});
    driver.arbDataNLRequired();
    // Withdraws the requirement without sending a terminator. The list of controls was checked
    // before, so this path is separate from putRMT.
    driver.arbDataNLNotRequired();
    EXPECT_EQ(driver.okToOutputData(), TrueSrun);
}

TEST(DriverContracts, BrokenContractsAreAssertions)
{
    struct Case {
        const char* name;
        std::function<void(MemoryDriverSrun&)> body;
    } cases[] = {
        {"putBuf after arbitrary data", [](MemoryDriverSrun& d) { d.arbDataNLRequired(); d.putBuf("1", 1); }},
        {"putChr after arbitrary data", [](MemoryDriverSrun& d) { d.arbDataNLRequired(); d.putChr('1'); }},
        {"putBufCopy after arbitrary data", [](MemoryDriverSrun& d) { d.arbDataNLRequired(); d.putBufCopy("1", 1); }},
        {"negative length", [](MemoryDriverSrun& d) { d.putBufCopy("1", -1); }},
        {"missing data", [](MemoryDriverSrun& d) { d.putBuf(nullptr, 2); }},
        {"consumeMsg on an empty lookahead", [](MemoryDriverSrun& d) { d.consumeMsg(); }},
        {"getId of a character", [](MemoryDriverSrun&) { (void)charMsg('a').getId(); }},
        {"getChar of a free request",
         [](MemoryDriverSrun&) {
             DriverMsgSrun m;
             // A message holds either a character or an id. Reading the character of a free
             // request is refused just as getId is refused for a character.
             m.setFreeObjMsg(3);
             (void)m.getChar();
         }},
        {"setChar without a style", [](MemoryDriverSrun&) { DriverMsgSrun().setChar('a', UNINITIALIZED_SRUN); }},
        {"queueDTO without an object", [](MemoryDriverSrun& d) { d.queueDTO(nullptr); }},
        {"getBuf when the push-back is refused",
         [](MemoryDriverSrun& d) {
             char b[4];
             d.input("ab");
             // Puts a byte into the lookahead, which getBuf has to hand back to the driver before
             // it fetches a run. With an empty lookahead there would be nothing to push back and
             // the refusal would not matter.
             d.peek();
             d.refusePushBack = true;
             d.getBuf(b, 4, nullptr, 0, TrueSrun, FalseSrun);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because a body that is suspended halfway may leave its driver
        // in any state.
        MemoryDriverSrun driver;
        EXPECT_EQ(suspends([&] { c.body(driver); }), 1);
    }
    MemoryDriverSrun driver;
    EXPECT_EQ(suspends([&] { driver.putBufCopy("ok", 2); }), 0) << "the fixture itself runs";
}

TEST(DriverMessage, PredicatesClassifyEachMessage)
{
    // The top bit is ignored for terminators and legal characters, so 0x8A ends a message like
    // 0x0A and 0xC1 is legal like A. It is not ignored for white space: 0xA0 is not taken for a
    // blank. A carriage return is white space or a terminator depending on the style, and EOF and
    // EOM count for isPMT but not for isEOM.
    struct Case {
        DriverMsgSrun msg;
        bool white, eom, pmt, legal;
    } cases[] = {
        {charMsg('\n'), false, true, true, false},
        {charMsg(0x8A), false, true, true, false},
        {charMsg(0x21), false, false, false, false},
        {charMsg(0x00), true, false, false, false},
        {charMsg('\t'), true, false, false, false},
        {charMsg('\r'), true, false, false, false},
        {charMsg('\r', NLOrCRPMTSrun), false, true, true, false},
        {charMsg(' '), true, false, false, false},
        {charMsg(0xA0), false, false, false, false},
        {charMsg('a'), false, false, false, true},
        {charMsg('7'), false, false, false, true},
        {charMsg('#'), false, false, false, true},
        {charMsg('"'), false, false, false, true},
        {charMsg('\''), false, false, false, true},
        {charMsg('('), false, false, false, true},
        {charMsg('+'), false, false, false, true},
        {charMsg('-'), false, false, false, true},
        {charMsg('.'), false, false, false, false},
        {charMsg(0xC1), false, false, false, true},
        {DriverMsgSrun(EOIMsgSrun, NLOnlyPMTSrun), false, true, true, false},
        {DriverMsgSrun(EOFMsgSrun), false, false, true, false},
        {DriverMsgSrun(EOMMsgSrun), false, false, true, false},
        {DriverMsgSrun(GETMsgSrun, NLOnlyPMTSrun), false, false, false, false},
    };
    for (const Case& c : cases) {
        // The byte is asked for only when the message is a character; the others print -1 in the
        // trace.
        SCOPED_TRACE(testing::Message() << "type " << c.msg.getType() << " byte "
                                        << (c.msg.getType() == CharMsgSrun ? c.msg.getChar8Bit() : -1));
        EXPECT_EQ(c.msg.isWhiteSpace() == TrueSrun, c.white);
        EXPECT_EQ(c.msg.isEOM() == TrueSrun, c.eom);
        EXPECT_EQ(c.msg.isPMT() == TrueSrun, c.pmt);
        EXPECT_EQ(c.msg.isLegalDataChar() == TrueSrun, c.legal);
    }

    // 0xC1 without its top bit is 0x41, the letter A, so the three bytes match the same letter.
    for (int byte : {int{'A'}, int{'a'}, 0xC1})
        EXPECT_EQ(charMsg(byte).isEqULChar('a'), TrueSrun) << byte;
    EXPECT_EQ(charMsg('B').isEqULChar('a'), FalseSrun);
    EXPECT_EQ(charMsg('1').isEqULChar('1'), TrueSrun);
    // These two codes, 0x5B and 0x7B, differ in bit 0x20 just as the two cases of a letter do.
    // Comparing with that bit masked off would wrongly match them.
    EXPECT_EQ(charMsg('[').isEqULChar('{'), FalseSrun) << "only letters ignore case";
    EXPECT_EQ(DriverMsgSrun(EOIMsgSrun).isEqULChar('a'), FalseSrun);

    // Walks the message types by number, so the expectations depend on the order of the
    // enumerators. A type inserted or moved shifts them. The flush events 4, 5, 6 and 8 are also
    // high priority events.
    for (int t = NoMsgSrun; t <= RMTMsgSrun; ++t) {
        const DriverMsgSrun m(static_cast<MsgTypeSrun>(t), NLOnlyPMTSrun);
        EXPECT_EQ(m.isHighPriority() == TrueSrun, (t >= 3 && t <= 8) || t == 12) << t;
        EXPECT_EQ(m.isFlushEvent() == TrueSrun, t == 4 || t == 5 || t == 6 || t == 8) << t;
    }

    // getChar drops the top bit, 0xC1 & 0x7F = 0x41, while getChar8Bit returns the byte as
    // received. The round trip through MsgInfoSrun has to keep the full byte and the style.
    const DriverMsgSrun high = charMsg(0xC1);
    EXPECT_EQ(high.getChar(), 'A');
    EXPECT_EQ(high.getChar8Bit(), 0xC1);
    MsgInfoSrun info;
    high.copyInto(info);
    DriverMsgSrun copy;
    copy.setTo(info);
    EXPECT_EQ(copy.getChar8Bit(), 0xC1);
    EXPECT_EQ(copy.getStyle(), NLOnlyPMTSrun);
    // Turning the message into a free request also wipes the style it had, so no terminator style
    // from the earlier character remains.
    copy.setFreeObjMsg(77);
    EXPECT_EQ(copy.getId(), 77);
    EXPECT_EQ(copy.getStyle(), UNINITIALIZED_SRUN);
}

TEST(DriverLookahead, HighPriorityEventsComeFromTheLookaheadFirst)
{
    MemoryDriverSrun driver;
    driver.inputMsg(GETMsgSrun);
    driver.input("A");
    DriverMsgSrun msg;
    // The peek moves the trigger out of the driver and into the lookahead. A search of the
    // driver's queue alone would miss it from here on.
    EXPECT_EQ(driver.peek().getType(), GETMsgSrun);
    EXPECT_EQ(driver.getHighPriorityEvent(msg), TrueSrun) << "GET waiting in the lookahead";
    EXPECT_EQ(msg.getType(), GETMsgSrun);
    EXPECT_TRUE(driver.peek().isChar('A')) << "the lookahead was emptied";

    // A character in the lookahead: the driver's own queue is asked.
    EXPECT_EQ(driver.getHighPriorityEvent(msg), FalseSrun);
    EXPECT_EQ(msg.getType(), NoMsgSrun);
    // The device clear is delivered past the waiting A, which keeps its place and can still be
    // read afterwards.
    driver.inject(DCLMsgSrun);
    EXPECT_EQ(driver.getHighPriorityEvent(msg), TrueSrun);
    EXPECT_EQ(msg.getType(), DCLMsgSrun);
    EXPECT_TRUE(driver.peek().isChar('A'));

    // An injected event is read before ordinary input.
    driver.consumeMsg();
    driver.input("B");
    driver.inject(INTMsgSrun);
    driver.getMsg(msg);
    EXPECT_EQ(msg.getType(), INTMsgSrun);
    // There is no white space here, so the call must leave the B where it is.
    driver.skipWhiteSpace();
    EXPECT_TRUE(driver.peek().isChar('B'));
}

TEST(DriverLookahead, SkipWhiteSpaceStopsAtTheTerminatorAndEndOfStreamIsKept)
{
    MemoryDriverSrun driver;
    // The zero byte is appended as a string of its own, because a string literal converted without
    // a length would end at it. It counts as white space and is skipped with the others.
    driver.input(std::string(" \t\r", 3) + std::string(1, '\0') + "x \n");
    driver.inputMsg(EOMMsgSrun);
    driver.skipWhiteSpace();
    EXPECT_TRUE(driver.peek().isChar('x'));
    driver.consumeMsg();
    // Skips the one blank after x and stops at the line feed, so the end of a message is not lost
    // as if it were spacing.
    driver.skipWhiteSpace();
    EXPECT_TRUE(driver.peek().isEOM());
    // A line feed ends a message but not the stream. The flag becomes true once the EOM message is
    // fetched, and it stays true after that message has been taken.
    EXPECT_EQ(driver.atEndOfStream(), FalseSrun);
    driver.consumeMsg();
    DriverMsgSrun msg;
    driver.getMsg(msg);
    EXPECT_EQ(msg.getType(), EOMMsgSrun);
    EXPECT_EQ(driver.atEndOfStream(), TrueSrun);
}

TEST(GenericDriver, EachOperationIsItsPrimitive)
{
    // The handle is compared and not dereferenced, so an arbitrary value will do.
    MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold, 0, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(driver.getDataHandle(), reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(driver.getPrimaryDriver(), &driver);
    AliasDriverSrun alias(&driver, "", 0, nullptr);
    DriverSrun& above = alias;
    EXPECT_EQ(above.getPrimaryDriver(), &driver) << "a driver above another names it";
    EXPECT_EQ(driver.asRegDriverSrun(), nullptr);
    // Bytes and control messages alternate on purpose: the order found in the output shows that
    // both kinds travel in one sequence.
    driver.putChr('a');
    driver.parserIsReady();
    driver.putBuf("lent", 4);
    driver.putRMT();
    driver.putBufCopy("copied");
    driver.putFreeReq(7);
    const std::vector<MemoryDriverSrun::Output> out = driver.output();
    // Fatal on a mismatch, because the checks below index the six entries directly.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].bytes, "a");
    EXPECT_TRUE(out[0].copied) << "putChr is a one-byte copy";
    EXPECT_EQ(out[1].type, ParserIsReadyMsgSrun);
    EXPECT_EQ(out[2].bytes, "lent");
    // Lent bytes are used in place, so their owner has to keep them until they are written. This
    // is what the free requests and the busy state of response objects are for.
    EXPECT_FALSE(out[2].copied);
    EXPECT_EQ(out[3].type, RMTMsgSrun);
    EXPECT_EQ(out[4].bytes, "copied");
    EXPECT_TRUE(out[4].copied);
    EXPECT_EQ(out[5].type, FreeObjMsgSrun);
    EXPECT_EQ(out[5].id, 7);

    // The count is compared, since the result alone would be TrueSrun whether or not the driver
    // had been called.
    const int calls = driver.primitiveCalls();
    EXPECT_EQ(driver.pushBack(DriverMsgSrun()), TrueSrun);
    EXPECT_EQ(driver.primitiveCalls(), calls) << "an empty message needs no call";

    driver.setRegisters(0x50, 0x10);
    EXPECT_EQ(driver.lastStatusByte, 0x50);
    EXPECT_EQ(driver.lastEnableMask, 0x10);
    driver.signalMEPL(ValidQuerySignalSrun);
    driver.signalMEPL(EOMParsedSignalSrun);
    EXPECT_EQ(driver.signals, (std::vector<MEPLSignalSrun>{ValidQuerySignalSrun, EOMParsedSignalSrun}));
    driver.terminateFlushMode();
    EXPECT_EQ(driver.flushEnds, 1);
    EXPECT_EQ(driver.isICONFmode(), FalseSrun);
    driver.style = NLOrCRPMTSrun;
    EXPECT_EQ(driver.pmtStyle(), NLOrCRPMTSrun);

    // getBuffer hands back the count and the stop message.
    driver.input("12", true);
    char buf[8];
    DriverMsgSrun stop;
    // Eight bytes would fit, but END stops the run after two. The count and the reason for
    // stopping come back separately, so a caller can tell a full buffer from an ended message.
    EXPECT_EQ(driver.getBuffer(buf, 8, nullptr, 0, TrueSrun, stop), 2);
    EXPECT_EQ(stop.getType(), EOIMsgSrun);
}

TEST(StubDriver, KeepsTheStatusItIsGivenAndRefusesInputAndOutput)
{
    StubDriverSrun stub;
    EXPECT_EQ(stub.statusByteRegSrun(), 0);
    EXPECT_EQ(stub.serviceRequestEnableRegSrun(), 0);
    stub.setRegisters(0x30, 0x10);
    EXPECT_EQ(stub.statusByteRegSrun(), 0x30) << "no service request bit added";
    EXPECT_EQ(stub.serviceRequestEnableRegSrun(), 0x10);
    EXPECT_EQ(stub.getDataHandle(), nullptr);
    EXPECT_EQ(stub.pmtStyle(), NLOnlyPMTSrun);
    EXPECT_EQ(stub.isICONFmode(), FalseSrun);
    // Starts out as a device clear, so finding no message afterwards shows that the stub really
    // writes the result.
    DriverMsgSrun msg(DCLMsgSrun);
    stub.getHighPriorityEventSrun(msg, 0);
    EXPECT_EQ(msg.getType(), NoMsgSrun);
    EXPECT_EQ(stub.getHighPriorityEvent(msg), FalseSrun);
    // The stub accepts these two calls and does nothing the test can see. Returning without an
    // assertion is what is tested.
    stub.terminateFlushMode();
    stub.signalMEPL(EOMParsedSignalSrun);

    // Asking for an event is allowed when it does not wait, as above, but refused when it does:
    // the stub has no source of events that could end the wait. The public putRMT is refused along
    // with the primitives.
    struct Case {
        const char* name;
        std::function<void(StubDriverSrun&)> body;
    } cases[] = {
        {"getMsgSrun", [](StubDriverSrun& s) { DriverMsgSrun m; s.getMsgSrun(m); }},
        {"waiting getHighPriorityEventSrun", [](StubDriverSrun& s) { DriverMsgSrun m; s.getHighPriorityEventSrun(m, 1); }},
        {"getBufSrun",
         [](StubDriverSrun& s) {
             char b[2];
             int32_t n = 0;
             DriverMsgSrun m;
             s.getBufSrun(b, 2, n, nullptr, 0, 1, m);
         }},
        {"putBackMsgSrun", [](StubDriverSrun& s) { s.putBackMsgSrun(charMsg('a')); }},
        {"putBufSrun", [](StubDriverSrun& s) { s.putBufSrun("a", 1); }},
        {"putBufCopySrun", [](StubDriverSrun& s) { s.putBufCopySrun("a", 1); }},
        {"sendMsgSrun", [](StubDriverSrun& s) { s.sendMsgSrun(DriverMsgSrun(RMTMsgSrun)); }},
        {"putRMT", [](StubDriverSrun& s) { s.putRMT(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubDriverSrun refusing;
        EXPECT_EQ(suspends([&] { c.body(refusing); }), 1);
    }
}

TEST(DTOQueue, ReleasesByIdKeepsOneAndResetsWithoutReleasing)
{
    int deleted = 0;
    CountedDTO a(true), b(true), c(true), idle;
    // Allocated with new and not deleted by the test, since its freeSelf deletes it. It has to be
    // made dynamic before it is queued, or the release would leave it alive.
    auto* dynamic = new CountedDTO(true, &deleted);
    dynamic->makeDynamic();
    DTOQueueSrun queue;
    queue.add(&idle, 0);
    EXPECT_EQ(idle.freed, 1) << "not busy: released at once";
    EXPECT_EQ(queue.count(), 0);
    // From the head on, the queue now holds a and the dynamic object under id 0, b under 1 and c
    // under 2.
    queue.add(&a, 0);
    queue.add(dynamic, 0);
    queue.add(&b, 1);
    queue.add(&c, 2);
    queue.selfCheck();

    // The head has id 0, so nothing is released even though b matches. Requests come back in the
    // order of the batches, so the matching entries are expected at the head.
    queue.clear(1, nullptr);
    EXPECT_EQ(queue.count(), 4) << "only entries at the head are looked at";
    // Both entries with id 0 leave the queue, taking the count from 4 to 2. The object named here
    // is not freed, because whoever waits for it wants to use it again.
    queue.clear(0, &a);
    EXPECT_EQ(a.freed, 0) << "the object kept is only marked idle";
    EXPECT_EQ(a.isBusy(), FalseSrun);
    EXPECT_EQ(deleted, 1) << "a dynamic object deletes itself";
    EXPECT_EQ(queue.count(), 2);
    // Takes b off the head and marks it idle without calling freeSelf, as the zero count shows.
    queue.clearHead(FalseSrun);
    EXPECT_EQ(b.freed, 0);
    EXPECT_EQ(b.isBusy(), FalseSrun);
    queue.reset();
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(c.isBusy(), TrueSrun) << "reset releases nothing";
    // The queue no longer knows c after the reset, so the test has to end its busy state itself.
    c.outputComplete();

    // The ring wraps; a full ring is an assertion.
    std::vector<CountedDTO> many(DTOQUEUELENGTHSRUN);
    for (int round = 0; round < 3; ++round) {
        for (CountedDTO& o : many) {
            // Must come before add: an idle object would be released at once and would not take up
            // a slot.
            o.markBusy();
            queue.add(&o, round);
        }
        queue.selfCheck();
        queue.clear(round, nullptr);
        EXPECT_EQ(queue.count(), 0);
    }
    // Fills the queue to its full length once more, so that the extra object is one too many.
    for (CountedDTO& o : many) {
        o.markBusy();
        queue.add(&o, 9);
    }
    CountedDTO extra(true);
    EXPECT_EQ(suspends([&] { queue.add(&extra, 9); }), 1);
    queue.clearAll();
    // The refused object did not become an entry, so clearAll has not released it.
    extra.outputComplete();
    // Three rounds of clear and the final clearAll give four releases.
    EXPECT_EQ(many[0].freed, 4);
}

TEST(DeferredRelease, ResponseObjectsLiveUntilTheirFreeRequestComesBack)
{
    int deleted = 0;
    CountedDTO idle, first(true), second(true), third(true), fourth(true), fifth(true);
    MemoryDriverSrun driver(MemoryDriverSrun::Writer::Task, 3);

    // A copied response is released when filed.
    driver.queueDTO(&idle);
    EXPECT_EQ(idle.freed, 1);

    // Two batches, each with the next id.
    auto* dynamic = new CountedDTO(true, &deleted);
    dynamic->makeDynamic();
    // These two share id 0. outputCompleted sends the free request for the batch and moves on to
    // the next id, so second is filed under 1, and the next free id is 2 after that.
    driver.queueDTO(&first);
    driver.queueDTO(dynamic);
    driver.outputCompleted();
    driver.queueDTO(&second);
    driver.outputCompleted();
    EXPECT_EQ(driver.getFreeId(), 2);
    std::vector<int32_t> ids;
    for (const MemoryDriverSrun::Output& o : driver.output())
        if (o.type == FreeObjMsgSrun)
            ids.push_back(o.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
    // The release happens on the reading side, when a fetch meets the returned request. However
    // far the writer task has got, the object stays busy until then.
    EXPECT_EQ(first.isBusy(), TrueSrun) << "nothing met the free request yet";

    // waitForFree: batch 0 is released on the way, the waiting object is kept.
    DriverMsgSrun msg;
    // Requests come back in order, so the one with id 0 is met first and frees first and the
    // dynamic object. The one with id 1 then ends the wait, leaving second idle but not freed,
    // ready for its holder.
    EXPECT_EQ(driver.waitForFree(&second, msg), TrueSrun);
    EXPECT_EQ(first.freed, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(second.freed, 0);
    EXPECT_EQ(second.isBusy(), FalseSrun);

    // A device clear before the request ends the wait; the object stays busy.
    driver.queueDTO(&third);
    // Injected before outputCompleted sends the request, so the device clear is met first and the
    // wait does not race with the writer task.
    driver.inject(DCLMsgSrun);
    driver.outputCompleted();
    EXPECT_EQ(driver.waitForFree(&third, msg), FalseSrun);
    EXPECT_EQ(msg.getType(), DCLMsgSrun);
    EXPECT_EQ(third.isBusy(), TrueSrun);
    // The object is still filed and its request is still on the way, so the wait can simply be
    // repeated without queueing it again.
    EXPECT_EQ(driver.waitForFree(&third, msg), TrueSrun);
    EXPECT_EQ(third.isBusy(), FalseSrun);

    // Met while fetching: the read waits for the writer, then the input ends.
    driver.queueDTO(&fourth);
    driver.outputCompleted();
    // No input is queued, so the first thing to arrive is the free request. getMsg handles it
    // internally and keeps fetching, which is why the caller sees the end of input and not the
    // request.
    driver.getMsg(msg);
    EXPECT_EQ(fourth.freed, 1);
    EXPECT_EQ(msg.getType(), EOFMsgSrun);
    EXPECT_EQ(driver.atEndOfStream(), TrueSrun);

    // Met by checkForHighPriorityEvent, which then finds no event.
    driver.queueDTO(&fifth);
    driver.outputCompleted();
    // Makes sure the request is back before the check below looks for it. The object is still busy
    // after this, so being written is not enough to release it.
    driver.waitUntilWritten();
    EXPECT_EQ(fifth.isBusy(), TrueSrun);
    // A free request is dealt with inside the call and is not reported as an event.
    EXPECT_EQ(driver.checkForHighPriorityEvent(msg), FalseSrun);
    EXPECT_EQ(fifth.freed, 1);

    // Met in the middle of a run of bytes.
    first.markBusy();
    driver.queueDTO(&first);
    driver.outputCompleted();
    driver.waitUntilWritten();
    driver.input("xy\n");
    char buf[4];
    EXPECT_EQ(driver.getBuf(buf, 2, nullptr, 0, TrueSrun, FalseSrun), 2);
    EXPECT_EQ(first.freed, 2);
    driver.selfCheck();
}

TEST(DeferredRelease, WaitForFreeAssertsOnDynamicOrIdleObjectsAndOnInput)
{
    MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
    CountedDTO idle;
    DriverMsgSrun msg;
    // An idle object has no free request coming, so a wait for it could not end by its release.
    EXPECT_EQ(suspends([&] { driver.waitForFree(&idle, msg); }), 1);
    CountedDTO dynamic(true);
    dynamic.makeDynamic();
    // A dynamic object deletes itself when released, so a caller must not hold on to it and wait.
    EXPECT_EQ(suspends([&] { driver.waitForFree(&dynamic, msg); }), 1);
    dynamic.outputComplete();

    CountedDTO busy(true);
    driver.queueDTO(&busy);
    driver.outputCompleted();
    // The writer holds its requests back here, so the event is the only thing the wait can meet.
    // It ends with FalseSrun and the object remains filed.
    driver.inject(INTMsgSrun);
    EXPECT_EQ(driver.waitForFree(&busy, msg), FalseSrun);
    EXPECT_EQ(msg.getType(), INTMsgSrun);
    // Nothing more can come: the driver answers end of input, which ends the wait.
    EXPECT_EQ(driver.waitForFree(&busy, msg), FalseSrun);
    EXPECT_EQ(msg.getType(), EOFMsgSrun);
    EXPECT_EQ(driver.atEndOfStream(), TrueSrun);
    // The held request is delivered after the end of input was reported, and the next wait still
    // finds it: reaching the end of the stream does not stop objects from being released.
    driver.returnFreeRequests();
    EXPECT_EQ(driver.waitForFree(&busy, msg), TrueSrun);
}

}  // namespace
