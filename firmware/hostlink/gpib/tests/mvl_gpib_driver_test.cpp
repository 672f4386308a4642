// The GPIB port's driver with its reader and writer running, the test playing the
// controller through the NI-488.2 stand-in's test interface (addressing, device
// clear, trigger, the poll byte) or PyVISA or a plain client on the stand-in's
// socket, and the command processor through the driver's operations: chunking of
// received messages, triggers, device clears (also while another task waits for the
// bus, and more of them than the event queue holds), protocol errors (also one that
// cuts a response off just as the writer has looked for a cut one), a response right
// after flush mode ends, responses sent while addressed to talk (also one queued before
// the previous one ended, read through the socket), configuration, going off line with
// a response queued, back on line while the processor still ends the device clear
// of going off line, and a bounded stress run of talk and listen.
#include "hostlink/gpib/mvl_gpib_driver.h"

#include <gtest/gtest.h>

#include <future>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gpib488.h"
#include "platform/sys_log.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDeadlineMs = 20000;   // only ever reached when something is wrong

template <typename Pred>
bool eventually(Pred pred)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Port : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        gpibsim::reset();
        gpibsim::setPort(0);   // a free port: no client in these tests
        GpibDebugRegister = 0;
        history = std::make_unique<historyRecorder>();
        gpibHistoryRecorder = history.get();
        shutdown = std::make_unique<DriverEvent>();
        status = std::make_unique<StatusHandlerSrun>();
        port = std::make_unique<MvlGpibDriver>(nullptr, status.get(), shutdown.get());
    }

    void TearDown() override
    {
        stopTasks();
        port.reset();
        gpibHistoryRecorder = nullptr;
        GpibDebugRegister = 1;
        gpibsim::reset();
    }

    // On line at address 5 with both tasks running.
    void online()
    {
        ASSERT_EQ(port->setGPIBprimaryAddress(5), 0);
        ASSERT_EQ(port->placeGPIBonOrOffLine(1), 0);
        startTasks();
        // The reader is inside its wait for a condition.
        ASSERT_TRUE(eventually([] { return gpibsim::blockedCalls() >= 1; }));
    }

    void startTasks()
    {
        readerDone = false;
        reader = std::thread([this] {
            while (port->GpibReadThread() != -1) {
            }
            readerDone = true;
        });
        writer = std::thread([this] {
            while (port->GpibWriteThread() != -1) {
            }
        });
    }

    // A shutdown ends both: the writer through the shutdown event, the reader at
    // its next pass, which an abort of its bus call brings about.
    void stopTasks()
    {
        if (!reader.joinable())
            return;
        GpibSystemShutdown = 1;
        shutdown->SignalEvent();
        while (!readerDone) {
            if (port->descriptor() >= 0)
                ibstop(port->descriptor());
            std::this_thread::sleep_for(2ms);
        }
        reader.join();
        writer.join();
        GpibSystemShutdown = 0;
    }

    // The controller sends a program message while the port listens.
    static void send(const std::string& text, bool end = true)
    {
        gpibsim::setListen(true);
        gpibsim::send(text.data(), static_cast<int>(text.size()), end);
    }

    DriverMsgSrun next()
    {
        DriverMsgSrun msg;
        port->getMsgSrun(msg);
        return msg;
    }

    MsgTypeSrun nextEvent()
    {
        DriverMsgSrun msg;
        port->getHighPriorityEventSrun(msg, 1);
        return msg.getType();
    }

    // The command processor's side of a query: parse it, answer, terminate.
    void parseQuery(const std::string& text)
    {
        for (size_t i = 0; i + 1 < text.size(); i++)
            ASSERT_EQ(next().getType(), CharMsgSrun);
        DriverMsgSrun last = next();   // the "\n" with END
        ASSERT_EQ(last.getType(), CharMsgSrun);
        ASSERT_EQ(last.getChar8Bit(), '\n');
        port->signalMEPLSrun(ValidQuerySignalSrun);
        port->signalMEPLSrun(EOMParsedSignalSrun);
    }

    // What the port talked once addressed to talk, up to and with END.
    static std::string talked()
    {
        std::string got;
        bool end = false;
        EXPECT_TRUE(eventually([&] {
            char buf[512];
            int n = gpibsim::takeTalked(buf, sizeof buf, &end);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
            return end;
        })) << "no END after \"" << got << "\"";
        return got;
    }

    // *IDN? taken from the bus and parsed, and its response "MVL" queued to talk.
    void queueIdnResponse()
    {
        send("*IDN?\n");
        parseQuery("*IDN?\n");
        port->putBufCopySrun("MVL", 3);
        port->putRMT();
    }

    static bool messageAvailable() { return (gpibsim::pollByte() & 0x10) != 0; }

    // On line, "Q?" parsed as a query and the controller reading its response:
    // 300 bytes of it talked, its terminator not yet queued.
    void talkUnterminatedResponse()
    {
        online();
        send("Q?\n");
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(next().getType(), CharMsgSrun);
        port->signalMEPLSrun(ValidQuerySignalSrun);
        gpibsim::setTalk(true);
        ASSERT_TRUE(eventually([&] { return port->protocol().snapshot().state == MepeSEND; }));
        const std::string data(300, 'd');
        port->putBufCopySrun(data.data(), static_cast<int32_t>(data.size()));
        std::string got;
        ASSERT_TRUE(eventually([&] {
            char buf[512];
            bool end = false;
            int n = gpibsim::takeTalked(buf, sizeof buf, &end);
            EXPECT_FALSE(end);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
            return got.size() == data.size();
        }));
    }

    std::unique_ptr<historyRecorder> history;
    std::unique_ptr<DriverEvent> shutdown;
    std::unique_ptr<StatusHandlerSrun> status;
    std::unique_ptr<MvlGpibDriver> port;
    std::thread reader, writer;
    std::atomic<bool> readerDone{true};
};

TEST_F(Port, ReceivedMessagesAreQueuedInChunksOfGrowingSizeTheLastWithEnd)
{
    online();
    struct Case {
        size_t length;
        std::vector<int32_t> chunks;   // the last one carries END
    };
    const Case cases[] = {
        {300, {256, 44}},               // a full buffer raises the next size to 4096
        {256 + 4096 + 10, {256, 4096, 10}},
        {100, {100}},                   // a short chunk brings the size back to 256
        {256, {256}},
        {20, {20}},                     // ... also after a full chunk that ended the message
    };
    for (const Case& c : cases) {
        std::string text(c.length - 1, 'a');
        for (size_t i = 0; i < text.size(); i++)
            text[i] = static_cast<char>('a' + i % 26);
        text += '\n';
        send(text);
        ASSERT_TRUE(eventually([&] {
            return port->lowPriorityCount() == static_cast<int>(c.chunks.size());
        })) << c.length;
        std::string got;
        for (size_t k = 0; k < c.chunks.size(); k++) {
            // Reading exactly one chunk's bytes takes exactly one entry.
            std::vector<char> buf(static_cast<size_t>(c.chunks[k]));
            int32_t count = 0;
            DriverMsgSrun st;
            port->getBufSrun(buf.data(), c.chunks[k], count, nullptr, 0, 1, st);
            EXPECT_EQ(count, c.chunks[k]) << c.length << " chunk " << k;
            EXPECT_EQ(port->lowPriorityCount(), static_cast<int>(c.chunks.size() - k - 1))
                << c.length << " chunk " << k;
            bool last = k + 1 == c.chunks.size();
            EXPECT_EQ(st.getType(), last ? EOIMsgSrun : NoMsgSrun) << c.length << " chunk " << k;
            got.append(buf.data(), static_cast<size_t>(count));
        }
        EXPECT_EQ(got, text);
    }
    // Each chunk is recorded in the port's history, newest first.
    testing::internal::CaptureStdout();
    history->print(2);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1: (20) 'abcdefghijklmnopqrs\n'\n2: (256) '" +
                  [] {
                      std::string s(255, 'a');
                      for (size_t i = 0; i < s.size(); i++)
                          s[i] = static_cast<char>('a' + i % 26);
                      return s + "\n";
                  }() + "'\n");
}

TEST_F(Port, ATriggerQueuesOneMessageAndStaysMaskedUntilAnotherCondition)
{
    online();
    gpibsim::trigger();
    ASSERT_TRUE(eventually([&] { return port->lowPriorityCount() == 1; }));
    // Back in its wait, with the trigger out of the mask: no second message.
    ASSERT_TRUE(eventually([&] {
        return gpibsim::blockedCalls() >= 1 && (port->waitMask() & DTAS) == 0;
    }));
    EXPECT_EQ(port->lowPriorityCount(), 1);
    EXPECT_EQ(next().getType(), GETMsgSrun);

    send("*TRG\n");
    ASSERT_TRUE(eventually([&] { return port->lowPriorityCount() == 1; }));
    ASSERT_TRUE(eventually([&] { return (port->waitMask() & DTAS) != 0; }));
    EXPECT_EQ(next().getChar8Bit(), '*');

    // A second trigger is heard again.
    gpibsim::trigger();
    ASSERT_TRUE(eventually([&] { return port->lowPriorityCount() == 1; }));
    EXPECT_EQ(next().getChar8Bit(), 'T');   // the rest of "*TRG\n" first
    EXPECT_EQ(next().getChar8Bit(), 'R');
    EXPECT_EQ(next().getChar8Bit(), 'G');
    EXPECT_EQ(next().getChar8Bit(), '\n');
    EXPECT_EQ(next().getType(), GETMsgSrun);
}

TEST_F(Port, ADeviceClearMidMessageDropsTheInputAndQueuesTheClearEvent)
{
    online();
    send("*RST\n");
    ASSERT_TRUE(eventually([&] { return port->lowPriorityCount() == 1; }));
    send(std::string(100, 'x'), false);   // no END: the reader reads on
    ASSERT_TRUE(eventually([] { return gpibsim::blockedCalls() >= 1; }));
    EXPECT_EQ(port->lowPriorityCount(), 1);

    gpibsim::deviceClear();
    EXPECT_EQ(nextEvent(), DCLMsgSrun);
    EXPECT_EQ(port->lowPriorityCount(), 0);
    EXPECT_EQ(port->inFlushMode(), 1);
    EXPECT_EQ(port->protocol().snapshot().state, MepeIDLE);

    // The command processor ends flush mode; the next message comes in whole.
    port->terminateFlushModeSrun();
    EXPECT_EQ(port->inFlushMode(), 0);
    EXPECT_EQ(port->waitMask(), 0x8F);
    send("A\n");
    ASSERT_TRUE(eventually([&] { return port->lowPriorityCount() == 1; }));
    EXPECT_EQ(next().getChar8Bit(), 'A');
    EXPECT_EQ(port->highPriorityCount(), 0);
}

TEST_F(Port, ADeviceClearEndsAReadThatATakerOfTheBusIsWaitingFor)
{
    online();
    send(std::string(10, 'x'), false);   // a message under way: the reader reads on
    // Inside the message's read, not still in its wait for a condition (a taker
    // asking there is served at once).
    ASSERT_TRUE(eventually([] { return gpibsim::readsInProgress() >= 1; }));

    // Another task wants the bus: the reader, aborted mid-message, keeps reading
    // until the message ends, so the taker waits.
    const uint64_t stopsBefore = gpibsim::stopsDelivered();
    std::atomic<int> taken{-1};
    std::thread taker([&] {
        taken = port->takeGpibSync();
        port->returnGpibSync();
    });
    // The taker has asked (its abort reached the read) before the clear comes.
    ASSERT_TRUE(eventually([&] { return gpibsim::stopsDelivered() > stopsBefore; }));
    EXPECT_EQ(taken, -1);

    // A device clear ends the message; the reader still hands the bus over.
    gpibsim::deviceClear();
    ASSERT_TRUE(eventually([&] { return taken != -1; }));
    taker.join();
    EXPECT_EQ(taken, 2);   // flush mode is on
    EXPECT_EQ(nextEvent(), DCLMsgSrun);
    EXPECT_EQ(port->lowPriorityCount(), 0);
}

TEST_F(Port, DeviceClearsNobodyReadsAreDroppedOnceTheEventQueueIsFull)
{
    online();
    // No command processor takes the events (as at start-up): the 65th clear finds
    // the queue full, and the reader must not block on it.
    for (int i = 0; i < 70; i++) {
        gpibsim::deviceClear();
        ASSERT_TRUE(eventually([&] { return port->inFlushMode() == 1; })) << i;
        port->terminateFlushModeSrun();
        ASSERT_TRUE(eventually([&] {
            return port->highPriorityCount() == std::min(i + 1, 64);
        })) << i;
    }
    send("*IDN?\n");
    ASSERT_TRUE(eventually([&] { return port->lowPriorityCount() == 1; }));
}

TEST_F(Port, AResponseGoesOutWhileTalkAddressedEndingWithANewLineWithEnd)
{
    online();
    send("*IDN?\n");
    parseQuery("*IDN?\n");
    EXPECT_EQ(port->protocol().snapshot().state, MepeRESPONSE);
    port->putBufCopySrun("MVL,", 4);
    port->putBufCopySrun("SCOPE", 5);
    port->putRMT();

    // Nothing is sent before the controller addresses the port to talk.
    ASSERT_TRUE(eventually(messageAvailable));
    bool end = false;
    char buf[16];
    EXPECT_EQ(gpibsim::takeTalked(buf, sizeof buf, &end), 0);

    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL,SCOPE\n");
    ASSERT_TRUE(eventually([&] { return port->protocol().snapshot().state == MepeDONE; }));
    ASSERT_TRUE(eventually([] { return !messageAvailable(); }));
    EXPECT_EQ(port->highPriorityCount(), 0);
    EXPECT_EQ(port->inFlushMode(), 0);
}

// "*IDN?;*CLS": the clear comes after the answer is queued. The answer is still
// there to be read, so message available must stay, or a controller that talks
// the port only on it never reads the answer and the port stops for good.
TEST_F(Port, AClearStatusAfterAQueuedAnswerLeavesItToBeRead)
{
    online();
    queueIdnResponse();
    ASSERT_TRUE(eventually(messageAvailable));
    status->clear(port.get());
    EXPECT_TRUE(messageAvailable());

    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL\n");
    ASSERT_TRUE(eventually([] { return !messageAvailable(); }));
}

TEST_F(Port, DataAndTerminatorInSeparatePassesStillEndTheResponseOnce)
{
    online();
    send("CURV?\n");
    parseQuery("CURV?\n");
    gpibsim::setTalk(true);
    std::string data(600, 'd');   // longer than the writer gathers in one piece
    port->putBufCopySrun(data.data(), static_cast<int32_t>(data.size()));

    std::string got;
    ASSERT_TRUE(eventually([&] {
        char buf[1024];
        bool end = false;
        int n = gpibsim::takeTalked(buf, sizeof buf, &end);
        EXPECT_FALSE(end);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        return got.size() == data.size();
    }));
    ASSERT_TRUE(eventually([&] { return port->outputCount() == 0; }));
    std::this_thread::sleep_for(50ms);   // the pause between the two passes
    port->putRMT();
    EXPECT_EQ(got + talked(), data + "\n");
    ASSERT_TRUE(eventually([&] { return port->protocol().snapshot().state == MepeDONE; }));
    EXPECT_EQ(port->highPriorityCount(), 0);
}

TEST_F(Port, ProtocolErrorsEnterFlushModeWithTheirEvents)
{
    online();
    // Addressed to talk with nothing received: the query is unterminated.
    gpibsim::setTalk(true);
    EXPECT_EQ(nextEvent(), UNTMsgSrun);
    EXPECT_EQ(port->inFlushMode(), 1);
    gpibsim::setTalk(false);
    port->terminateFlushModeSrun();
    EXPECT_EQ(port->inFlushMode(), 0);

    // New input before the response was read: the query is interrupted, and the
    // response waiting for the bus is dropped.
    queueIdnResponse();
    ASSERT_TRUE(eventually(messageAvailable));
    send("*CLS\n");
    EXPECT_EQ(nextEvent(), INTMsgSrun);
    EXPECT_EQ(port->inFlushMode(), 1);
    ASSERT_TRUE(eventually([&] { return port->outputCount() == 0; }));
    port->terminateFlushModeSrun();
    EXPECT_EQ(port->inFlushMode(), 0);
    ASSERT_TRUE(eventually([] { return !messageAvailable(); }));
    bool end = false;
    char buf[16];
    EXPECT_EQ(gpibsim::takeTalked(buf, sizeof buf, &end), 0);
}

// The controller sends on and never reads while a query's answers fill the output
// queue: a query deadlock. The rest of that message's answers are dropped, so the
// parser reads on and the input drains, and the next message's deadlock is found
// and reported again; the terminators of the dropped responses are dropped too.
TEST_F(Port, EveryQueryDeadlockIsReportedAndTheParserReadsOnDroppingTheAnswers)
{
    online();
    const std::string piece(300, 'a');   // too long to be gathered: one entry each
    constexpr int kPieces = 40;          // more than the output queue holds
    constexpr int kMessages = 40;        // more than the input queue holds
    std::atomic<int> put{0};
    auto answer = [&] {
        for (int i = 0; i < kPieces; i++, put++)
            port->putBufCopySrun(piece.data(), static_cast<int32_t>(piece.size()));
    };
    for (int round = 0; round < 2; round++) {
        send("Q?\n");
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(next().getType(), CharMsgSrun) << round;
        port->signalMEPLSrun(ValidQuerySignalSrun);
        ASSERT_EQ(port->protocol().snapshot().state, MepeQUERY) << round;

        put = 0;
        std::thread parser(answer);
        ASSERT_TRUE(eventually([&] { return port->protocol().snapshot().rfBlocked == 1; })) << round;
        for (int i = 0; i < kMessages; i++)
            send("X\n");
        EXPECT_EQ(nextEvent(), DLKMsgSrun) << round;
        EXPECT_EQ(port->inFlushMode(), 1) << round;
        ASSERT_TRUE(eventually([&] { return put == kPieces; })) << round;
        parser.join();
        port->terminateFlushModeSrun();

        // Still inside the deadlocked message: its further answers never block.
        put = 0;
        std::thread more(answer);
        const bool freed = eventually([&] { return put == kPieces; });
        if (!freed)
            gpibsim::setTalk(true);   // lets the blocked parser end
        more.join();
        ASSERT_TRUE(freed) << round;
        EXPECT_EQ(port->outputCount(), 0) << round;

        for (int i = 0; i < 2 * kMessages; i++)
            ASSERT_EQ(next().getType(), CharMsgSrun) << round << " " << i;
        port->signalMEPLSrun(EOMParsedSignalSrun);
        EXPECT_EQ(port->protocol().snapshot().state, MepeIDLE) << round;
        // The processor still ends the response it began; none of it went out.
        port->putRMT();
    }
    EXPECT_EQ(port->highPriorityCount(), 0);
    bool end = false;
    char buf[16];
    EXPECT_EQ(gpibsim::takeTalked(buf, sizeof buf, &end), 0);

    // Those terminators end nothing: the next response is announced and sent alone.
    queueIdnResponse();
    ASSERT_TRUE(eventually(messageAvailable));
    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL\n");
}

// A protocol error while the controller reads a response: the rest of it is
// dropped, and the port ends what it talked with the terminator, so that the
// controller's read ends and the port is served again.
TEST_F(Port, AResponseCutOffByAProtocolErrorStillEndsWithTheTerminator)
{
    ASSERT_NO_FATAL_FAILURE(talkUnterminatedResponse());

    // The parser asks for more input while the controller reads: unterminated.
    EXPECT_EQ(next().getType(), UNTMsgSrun);
    EXPECT_EQ(port->inFlushMode(), 1);
    EXPECT_EQ(talked(), "\n");
    port->terminateFlushModeSrun();
    EXPECT_EQ(port->inFlushMode(), 0);

    gpibsim::setTalk(false);
    queueIdnResponse();
    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL\n");
}

// Holds the writer once where it clears message available after a response went
// out: after its look for a response cut off by flush mode, before its wait for output.
class WriterHeldAfterAResponse : public MvlGpibDriver {
public:
    using MvlGpibDriver::MvlGpibDriver;
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) override
    {
        MvlGpibDriver::setRegistersSrun(statusByte, enableMask);
        if (statusByte & 0x10) {
            announced = true;
        } else if (announced.exchange(false) && !held.exchange(true)) {
            while (!released && !GpibSystemShutdown)
                std::this_thread::sleep_for(1ms);
        }
    }
    std::atomic<bool> announced{false};
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
};

// Whether the command processor ends flush mode as soon as it has the error's
// event, before the writer goes on, or only once the terminator is out.
class CutResponseRace : public Port, public ::testing::WithParamInterface<bool> {};

// The protocol error comes just after the writer looked for a cut response and
// found none: the writer must still end the response with the terminator, and
// must not count as drained before it has, or flush mode ends with the response
// open and the controller's read never ends.
TEST_P(CutResponseRace, AProtocolErrorJustAfterTheWriterLookedForACutResponseStillEndsIt)
{
    const bool endAtOnce = GetParam();
    // A new shutdown event as well: each driver's waits register with it.
    port.reset();
    shutdown = std::make_unique<DriverEvent>();
    auto* hooked = new WriterHeldAfterAResponse(nullptr, status.get(), shutdown.get());
    port.reset(hooked);
    ASSERT_NO_FATAL_FAILURE(talkUnterminatedResponse());
    ASSERT_TRUE(eventually([&] { return hooked->held.load(); }));

    EXPECT_EQ(next().getType(), UNTMsgSrun);
    auto endFlushMode = [&] {
        return std::async(std::launch::async, [&] { port->terminateFlushModeSrun(); });
    };
    std::future<void> ended;
    if (endAtOnce) {
        ended = endFlushMode();
        // It waits for the writer to drain, the writer still held.
        ASSERT_TRUE(eventually([&] { return port->endingFlushMode() == 1; }));
        // With the bus taken the writer cannot talk the terminator, so it has not
        // drained, and flush mode must not end.
        ASSERT_NE(port->takeGpibSync(), 3);
        hooked->released = true;
        EXPECT_EQ(ended.wait_for(200ms), std::future_status::timeout)
            << "flush mode ended with the response open";
        port->returnGpibSync();
        EXPECT_EQ(talked(), "\n");
    } else {
        hooked->released = true;
        ASSERT_EQ(talked(), "\n");
        ended = endFlushMode();
    }
    const bool endedInTime =
        ended.wait_for(std::chrono::milliseconds(kDeadlineMs)) == std::future_status::ready;
    if (!endedInTime)
        stopTasks();   // the shutdown ends the wait, which the future would wait out
    ASSERT_TRUE(endedInTime) << "flush mode never ended";
    EXPECT_EQ(port->inFlushMode(), 0);

    gpibsim::setTalk(false);
    queueIdnResponse();
    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL\n");
}

INSTANTIATE_TEST_SUITE_P(Port, CutResponseRace, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FlushEndedAtOnce" : "FlushEndedAfterTheTerminator";
                         });

// The controller stops reading before the terminator and sends nothing more: the
// writer waits to be addressed again to end the response, and a protocol error
// found meanwhile must end that wait, or flush mode never ends and the port is
// stopped for good.
TEST_F(Port, AWriterWaitingToEndAResponseIsFreedByAProtocolError)
{
    online();
    send("Q?\n");
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(next().getType(), CharMsgSrun);
    port->signalMEPLSrun(ValidQuerySignalSrun);
    gpibsim::setTalk(true);
    ASSERT_TRUE(eventually([&] { return port->protocol().snapshot().state == MepeSEND; }));
    const std::string data(300, 'd');
    port->putBufCopySrun(data.data(), static_cast<int32_t>(data.size()));
    std::string got;
    ASSERT_TRUE(eventually([&] {
        char buf[512];
        bool end = false;
        int n = gpibsim::takeTalked(buf, sizeof buf, &end);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        return got == data;
    }));
    gpibsim::setTalk(false);
    port->putRMT();
    // Time for the writer to take the terminator and find the port un-talked.
    std::this_thread::sleep_for(100ms);

    // The parser asks for more input while the controller was reading: unterminated.
    EXPECT_EQ(next().getType(), UNTMsgSrun);
    auto ended = std::async(std::launch::async, [&] { port->terminateFlushModeSrun(); });
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready) << "flush mode never ended";
    EXPECT_EQ(port->inFlushMode(), 0);

    // The port is served again.
    queueIdnResponse();
    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL\n");
}

// Ending flush mode at once, while the reader still passes through it, must leave
// no flush behind: the next response is kept whole until the port is talk addressed.
TEST_F(Port, AResponseRightAfterFlushModeEndsIsSentWhole)
{
    online();
    auto deadline = std::chrono::steady_clock::now() + 5s;
    int rounds = 0;
    for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; rounds++) {
        gpibsim::deviceClear();
        ASSERT_EQ(nextEvent(), DCLMsgSrun) << rounds;
        port->terminateFlushModeSrun();
        ASSERT_EQ(port->inFlushMode(), 0) << rounds;

        queueIdnResponse();
        ASSERT_TRUE(eventually(messageAvailable)) << rounds;
        gpibsim::setTalk(true);
        ASSERT_EQ(talked(), "MVL\n") << rounds;
        ASSERT_TRUE(eventually([&] { return port->protocol().snapshot().state == MepeDONE; }))
            << rounds;
        ASSERT_TRUE(eventually([] { return !messageAvailable(); })) << rounds;
    }
    EXPECT_GE(rounds, 20);
    EXPECT_EQ(port->highPriorityCount(), 0);
}

TEST_F(Port, AddressAndDmaTakeEffectOnLineAndTheStatusByteGoesToTheBus)
{
    // Never on line: no address in use, and none requested (100 is above 30).
    EXPECT_EQ(port->getGPIBprimaryAddress(), -1);
    EXPECT_EQ(port->placeGPIBonOrOffLine(1), -1);
    EXPECT_EQ(port->isGPIBonLine(), 0);
    EXPECT_FALSE(gpibsim::isOnLine());
    EXPECT_EQ(port->setGPIBprimaryAddress(31), -1);
    EXPECT_EQ(port->setGPIBprimaryAddress(7), 0);
    EXPECT_EQ(port->getGPIBprimaryAddress(), -1);
    EXPECT_EQ(port->setGpibDMA(1), 0);
    EXPECT_EQ(port->getGpibDMA(), 0);
    EXPECT_EQ(port->placeGPIBonOrOffLine(2), -1);

    ASSERT_EQ(port->placeGPIBonOrOffLine(1), 0);
    EXPECT_TRUE(gpibsim::isOnLine());
    EXPECT_EQ(port->placeGPIBonOrOffLine(1), -1);   // already on line
    EXPECT_EQ(port->getGPIBprimaryAddress(), 7);
    EXPECT_EQ(port->getGpibDMA(), 1);
    EXPECT_EQ(port->setGPIBprimaryAddress(9), 0);
    EXPECT_EQ(port->getGPIBprimaryAddress(), 7);   // until the next time on line
    EXPECT_EQ(port->setGpibDMA(1), -1);            // already in use
    EXPECT_EQ(port->setGpibDMA(2), 0);
    EXPECT_EQ(port->getGpibDMA(), 1);

    struct Case {
        uint8_t statusByte, enableMask;
        int onTheBus;
    };
    for (const Case& c : {Case{0x10, 0x10, 0x50}, Case{0x10, 0x20, 0x10}, Case{0x00, 0xFF, 0x00},
                          Case{0x24, 0x04, 0x64}}) {
        port->setRegistersSrun(c.statusByte, c.enableMask);
        EXPECT_EQ(gpibsim::pollByte(), c.onTheBus) << int(c.statusByte) << "/" << int(c.enableMask);
        EXPECT_EQ(gpibsim::srq(), (c.onTheBus & 0x40) != 0);
    }

    startTasks();
    ASSERT_TRUE(eventually([] { return gpibsim::blockedCalls() >= 1; }));
    ASSERT_EQ(port->placeGPIBonOrOffLine(0), 0);
    EXPECT_FALSE(gpibsim::isOnLine());
    EXPECT_EQ(port->placeGPIBonOrOffLine(0), -1);   // already off line
    ASSERT_EQ(port->placeGPIBonOrOffLine(1), 0);
    EXPECT_EQ(port->getGPIBprimaryAddress(), 9);
}

TEST_F(Port, GoingOffLineWithAResponseQueuedDropsItAndLeavesFlushModeOff)
{
    online();
    queueIdnResponse();
    ASSERT_TRUE(eventually(messageAvailable));   // the writer waits to be talk addressed

    ASSERT_EQ(port->placeGPIBonOrOffLine(0), 0);
    EXPECT_EQ(port->isGPIBonLine(), 0);
    EXPECT_FALSE(gpibsim::isOnLine());
    EXPECT_EQ(port->outputCount(), 0);
    EXPECT_EQ(port->inFlushMode(), 0);
    EXPECT_EQ(nextEvent(), DCLMsgSrun);

    // Off line nobody holds the bus: taking it makes no bus call.
    ibsta = 0;
    EXPECT_EQ(port->takeGpibSync(), 0);
    EXPECT_EQ(ibsta, 0);
    port->returnGpibSync();

    // Back on line the port works as before.
    ASSERT_EQ(port->placeGPIBonOrOffLine(1), 0);
    send("*IDN?\n");
    parseQuery("*IDN?\n");
    port->putBufCopySrun("NEW", 3);
    port->putRMT();
    ASSERT_TRUE(eventually(messageAvailable));
    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "NEW\n");
}

// Off line the writer rests (here: is not started yet), so the command processor's
// end of the device clear that going off line queued waits for it to drain what the
// processor queued meanwhile. Back on line that end completes and the port is
// served again.
TEST_F(Port, TheDeviceClearOfGoingOffLineEndsOnceBackOnLine)
{
    ASSERT_EQ(port->setGPIBprimaryAddress(5), 0);
    ASSERT_EQ(port->placeGPIBonOrOffLine(1), 0);
    ASSERT_EQ(port->placeGPIBonOrOffLine(0), 0);
    port->parserIsReady();
    ASSERT_EQ(nextEvent(), DCLMsgSrun);
    auto ended = std::async(std::launch::async, [&] { port->terminateFlushModeSrun(); });
    EXPECT_EQ(ended.wait_for(200ms), std::future_status::timeout) << "nothing drained off line";

    ASSERT_EQ(port->placeGPIBonOrOffLine(1), 0);
    startTasks();
    const bool endedInTime = ended.wait_for(5s) == std::future_status::ready;
    if (!endedInTime)
        stopTasks();   // the shutdown ends the wait, which the future would wait out
    ASSERT_TRUE(endedInTime) << "the device clear never ended";
    EXPECT_EQ(port->inFlushMode(), 0);
    EXPECT_EQ(port->outputCount(), 0);

    queueIdnResponse();
    ASSERT_TRUE(eventually(messageAvailable));
    gpibsim::setTalk(true);
    EXPECT_EQ(talked(), "MVL\n");
}

TEST_F(Port, APyVisaControllerWritesQueriesAndSendsBlocksThroughTheSocket)
{
    online();
    int tcpPort = gpibsim::listeningPort();
    ASSERT_GT(tcpPort, 0);

    // The command processor: each message taken whole up to its END; queries
    // answered, "SLOW?" with its terminator in a later pass of the writer.
    std::vector<std::string> messages;
    std::vector<MsgTypeSrun> events;
    std::thread processor([&] {
        std::vector<char> buf(70000);
        std::string text;
        for (;;) {
            int32_t count = 0;
            DriverMsgSrun st;
            port->getBufSrun(buf.data(), static_cast<int32_t>(buf.size()), count, nullptr, 0, 1,
                             st);
            text.append(buf.data(), static_cast<size_t>(count));
            if (st.getType() != EOIMsgSrun && st.getType() != NoMsgSrun) {
                events.push_back(st.getType());
                if (st.getType() == EOFMsgSrun)
                    return;
                continue;
            }
            if (st.getType() != EOIMsgSrun)
                continue;
            messages.push_back(text);
            bool query = text.size() >= 2 && text[text.size() - 2] == '?';
            if (query)
                port->signalMEPLSrun(ValidQuerySignalSrun);
            port->signalMEPLSrun(EOMParsedSignalSrun);
            std::string answer;
            if (text == "*IDN?\n") {
                answer = "MVL,SCOPE,0,1";
            } else if (text == "SLOW?\n") {
                std::string data(300, 'S');
                port->putBufCopySrun(data.data(), static_cast<int32_t>(data.size()));
                EXPECT_TRUE(eventually([&] { return port->outputCount() == 0; }));
                std::this_thread::sleep_for(100ms);
            } else if (text == "DONE?\n") {
                answer = std::to_string(messages.size() - 1);
            }
            if (!answer.empty())
                port->putBufCopySrun(answer.data(), static_cast<int32_t>(answer.size()));
            if (query)
                port->putRMT();
            text.clear();
            if (messages.back() == "DONE?\n")
                return;
        }
    });

    std::string script = GPIB_VISA_CONTROLLER;
    std::string command = "/usr/bin/python3 " + script + " " + std::to_string(tcpPort) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        printed += line;
    int exitStatus = pclose(pipe);
    EXPECT_EQ(exitStatus, 0) << printed;
    if (exitStatus != 0)
        send("DONE?\n");   // ends the processor if PyVISA gave up early
    processor.join();

    std::string block = "CURV #219" + std::string(16, '\n') + "\x01\x02\x03" + "\n";
    const std::vector<std::string> expected = {"*RST\n", "*IDN?\n", "SLOW?\n", block,
                                               "*CLS\n", "*ESE 1\n", "DONE?\n"};
    EXPECT_EQ(messages, expected);
    EXPECT_TRUE(events.empty()) << "first event " << (events.empty() ? 0 : events[0]);
    EXPECT_EQ(port->inFlushMode(), 0);
}

TEST_F(Port, TalkAndListenToggledWhileResponsesFlowLoseAndRepeatNothing)
{
    online();
    std::atomic<bool> stop{false};
    // The command processor answers each query with its number.
    std::thread processor([&] {
        std::string text;
        while (!stop) {
            DriverMsgSrun m = next();
            if (m.getType() == CharMsgSrun && m.getChar8Bit() != '\n') {
                text += static_cast<char>(m.getChar8Bit());
                continue;
            }
            if (m.getType() != CharMsgSrun)
                continue;
            port->signalMEPLSrun(ValidQuerySignalSrun);
            port->signalMEPLSrun(EOMParsedSignalSrun);
            std::string answer = "R" + text.substr(1, text.size() - 2);
            port->putBufCopySrun(answer.data(), static_cast<int32_t>(answer.size()));
            port->putRMT();
            text.clear();
        }
    });

    auto deadline = std::chrono::steady_clock::now() + 10s;
    int rounds = 0;
    // The controller: a query as listener, a serial poll until message available,
    // the response as talker, and a poll until the bit is gone again (before that
    // it still stands for the response just read).
    auto run = [&] {
        for (int i = 0; i < 300 && std::chrono::steady_clock::now() < deadline; i++, rounds++) {
            send("Q" + std::to_string(i) + "?\n");
            ASSERT_TRUE(eventually(messageAvailable)) << i;
            gpibsim::setTalk(true);
            ASSERT_EQ(talked(), "R" + std::to_string(i) + "\n");
            gpibsim::setTalk(false);
            ASSERT_TRUE(eventually([] { return !messageAvailable(); })) << i;
        }
    };
    run();
    EXPECT_GE(rounds, 20);
    EXPECT_EQ(gpibsim::overlappedCalls(), 0);
    EXPECT_EQ(port->highPriorityCount(), 0);

    stop = true;
    send("Q\n");   // wakes the processor for its last turn
    processor.join();
}

// A controller on the stand-in's socket reads a response once message available
// is set anew after the previous END byte. The writer held up (another task has
// the bus) while the processor queues the next response stands for a writer that
// falls behind under load: it must still clear the bit once the END is out, or
// the next response waits for a talk addressing that never comes.
TEST_F(Port, AResponseQueuedBeforeThePreviousEndedIsStillReadBySocketController)
{
    online();
    const int tcpPort = gpibsim::listeningPort();
    ASSERT_GT(tcpPort, 0);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(tcpPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(eventually(gpibsim::clientConnected));

    const std::string query = "Q1?\n";
    ASSERT_EQ(write(fd, query.data(), query.size()), static_cast<ssize_t>(query.size()));
    parseQuery(query);

    // The writer takes the first response and waits to send it: the test holds the bus.
    ASSERT_EQ(port->takeGpibSync(), 0);
    port->putBufCopySrun("R1", 2);
    port->putRMT();
    ASSERT_TRUE(eventually([&] { return port->outputCount() == 0 && messageAvailable(); }));
    port->putBufCopySrun("R2", 2);
    port->putRMT();
    port->returnGpibSync();

    // Both responses, each ended by its own terminator.
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (std::count(got.begin(), got.end(), '\n') < 2 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    EXPECT_EQ(got, "R1\nR2\n");
    EXPECT_EQ(port->inFlushMode(), 0);
    EXPECT_EQ(gpibsim::overlappedCalls(), 0);
}

}  // namespace
