// The virtual GPIB driver over three pipes, with the test playing the PC: responses
// only after a byte request and as data frames ended by "\n" with END, small pieces
// gathered, input chunk sizes, END only for flags 2, the terminator taken by the
// PC, a device clear dropping a queued response (also one the writer holds when
// flush mode ends at once), and the end of the PC's input
// stopping both tasks so that the channel can be built again.
#include "hostlink/drivers/gpib_io_driver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys_log.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

struct Frame {
    uint32_t type = 0, flags = 0, value = 0;
    std::string payload;
};

constexpr int kDeadlineMs = 20000;   // only ever reached when something is wrong

// Reads exactly n bytes from fd, or fails after the deadline.
bool readExactly(int fd, void* into, size_t n)
{
    auto* p = static_cast<char*>(into);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (n > 0) {
        pollfd pfd{fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            return false;
        ssize_t r = read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool readable(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0;
}

template <typename Pred>
bool eventually(Pred pred)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class Channel : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        open();
    }

    void TearDown() override
    {
        if (pcInput >= 0)
            close(pcInput);
        pcInput = -1;
        driver.reset();
        closeStreams();
    }

    void open()
    {
        int in[2], out[2], ctl[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(ctl), 0);
        input = fdopen(in[0], "r");
        outputData = fdopen(out[1], "w");
        outputControl = fdopen(ctl[1], "w");
        pcInput = in[1];
        pcData = out[0];
        pcControl = ctl[0];
        shutdown = std::make_unique<DriverEvent>();
        status = std::make_unique<StatusHandlerSrun>();
        driver = std::make_unique<GpibIoDriver>(nullptr, status.get(), input, outputData,
                                                outputControl, shutdown.get());
    }

    void closeStreams()
    {
        for (FILE** f : {&input, &outputData, &outputControl})
            if (*f)
                std::fclose(*f);
        input = outputData = outputControl = nullptr;
        for (int* fd : {&pcData, &pcControl})
            if (*fd >= 0)
                close(*fd);
        pcData = pcControl = -1;
    }

    void send(uint32_t type, uint32_t flags, const std::string& payload = "")
    {
        uint32_t header[4] = {htonl(type), htonl(flags), 0, htonl(uint32_t(payload.size()))};
        std::string bytes(reinterpret_cast<char*>(header), sizeof header);
        bytes += payload;
        ASSERT_EQ(write(pcInput, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Writes the frame from another thread: long payloads do not fit the pipe.
    void sendLong(uint32_t flags, const std::string& payload)
    {
        std::thread writer([&] { send(MSG_DATA, flags, payload); });
        writer.join();
    }

    static Frame take(int fd)
    {
        Frame f;
        uint32_t header[4];
        if (!readExactly(fd, header, sizeof header)) {
            ADD_FAILURE() << "no frame";
            return f;
        }
        f.type = ntohl(header[0]);
        f.flags = ntohl(header[1]);
        f.value = ntohl(header[2]);
        f.payload.resize(ntohl(header[3]));
        if (!f.payload.empty() && !readExactly(fd, f.payload.data(), f.payload.size()))
            ADD_FAILURE() << "short payload";
        return f;
    }

    // The PC's query parsed to its end: the protocol expects the response.
    void query(const std::string& text = "*IDN?\n")
    {
        send(MSG_DATA, 2, text);
        for (size_t i = 0; i < text.size(); i++)
            EXPECT_EQ(next().getType(), CharMsgSrun);
        driver->signalMEPLSrun(ValidQuerySignalSrun);
        driver->signalMEPLSrun(EOMParsedSignalSrun);
        EXPECT_EQ(driver->protocol().snapshot().state, MepeRESPONSE);
    }

    DriverMsgSrun next()
    {
        DriverMsgSrun msg;
        driver->getMsgSrun(msg);
        return msg;
    }

    FILE *input = nullptr, *outputData = nullptr, *outputControl = nullptr;
    int pcInput = -1, pcData = -1, pcControl = -1;
    std::unique_ptr<DriverEvent> shutdown;
    std::unique_ptr<StatusHandlerSrun> status;
    std::unique_ptr<GpibIoDriver> driver;
};

TEST_F(Channel, AResponseWaitsForTheByteRequestAndEndsWithANewLineWithEnd)
{
    query();
    driver->putBufCopySrun(std::string(200, 'a').c_str(), 200);
    driver->putBufCopySrun(std::string(60, 'b').c_str(), 60);
    driver->putRMT();

    // Output pending: the message-available bit goes out as SRE, then STB.
    Frame sre = take(pcControl);
    Frame stb = take(pcControl);
    EXPECT_EQ(sre.type, MSG_SRE);
    EXPECT_EQ(sre.payload.size(), 0u);
    EXPECT_EQ(stb.type, MSG_STB);
    EXPECT_EQ(stb.value, 0x10u);
    EXPECT_EQ(stb.payload.size(), 0u);
    EXPECT_FALSE(readable(pcData));   // no byte request yet

    send(MSG_BRQ, 3);
    Frame first = take(pcData);
    Frame second = take(pcData);
    Frame end = take(pcData);
    EXPECT_EQ(first.type, MSG_DATA);
    EXPECT_EQ(first.flags, 0u);
    EXPECT_EQ(first.payload, std::string(200, 'a'));
    EXPECT_EQ(second.flags, 0u);
    EXPECT_EQ(second.payload, std::string(60, 'b'));   // 200 + 60 does not fit 254
    EXPECT_EQ(end.type, MSG_DATA);
    EXPECT_EQ(end.flags, 2u);
    EXPECT_EQ(end.payload, "\n");

    // All sent: the bit is cleared again.
    Frame sre2 = take(pcControl);
    Frame stb2 = take(pcControl);
    EXPECT_EQ(sre2.type, MSG_SRE);
    EXPECT_EQ(stb2.type, MSG_STB);
    EXPECT_EQ(stb2.value, 0u);
}

TEST_F(Channel, SmallPiecesGoOutAsOneFrame)
{
    query("CH1:SCA?;:ACQ:STATE?\n");
    send(MSG_BRQ, 3);
    driver->putBufCopySrun("1.5E-3", 6);
    driver->putBufCopySrun(";", 1);
    driver->putBufCopySrun("ON", 2);
    driver->putRMT();
    EXPECT_EQ(take(pcData).payload, "1.5E-3;ON");
    Frame end = take(pcData);
    EXPECT_EQ(end.payload, "\n");
    EXPECT_EQ(end.flags, 2u);
}

TEST_F(Channel, InputChunksGrowWithLongFramesAndShrinkAfterAShortOne)
{
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>('a' + i % 26);
    sendLong(2, big);
    ASSERT_TRUE(eventually([&] { return driver->lowPriorityCount() == 3; }));
    send(MSG_DATA, 2, "0123456789");
    sendLong(2, big);
    // Had the short frame not reset the size, the second long frame would be one chunk.
    ASSERT_TRUE(eventually([&] { return driver->lowPriorityCount() == 7; }));

    // The chunks of the first frame: an entry is taken when its first byte is.
    std::vector<char> got(big.size());
    int32_t count = 0;
    DriverMsgSrun st;
    driver->getBufSrun(got.data(), 4096, count, nullptr, 0, 1, st);
    EXPECT_EQ(count, 4096);
    EXPECT_EQ(driver->lowPriorityCount(), 6);
    driver->getBufSrun(got.data() + 4096, 65536, count, nullptr, 0, 1, st);
    EXPECT_EQ(count, 65536);
    EXPECT_EQ(driver->lowPriorityCount(), 5);
    driver->getBufSrun(got.data() + 4096 + 65536, 100000, count, nullptr, 0, 1, st);
    EXPECT_EQ(count, 30368);
    EXPECT_EQ(st.getType(), EOIMsgSrun);
    EXPECT_EQ(driver->lowPriorityCount(), 4);
    EXPECT_EQ(std::string(got.data(), got.size()), big);

    char small[64];
    driver->getBufSrun(small, sizeof small, count, nullptr, 0, 1, st);
    EXPECT_EQ(std::string(small, count), "0123456789");
    EXPECT_EQ(st.getType(), EOIMsgSrun);
}

TEST_F(Channel, OnlyFlagsTwoEndAMessageAndANewLineEndIsNoExtraMessage)
{
    struct Case {
        const char* text;
        uint32_t flags;
        bool endMessage;
    };
    for (const Case& c : {Case{"*IDN?\n", 2, false}, Case{"ACQ:STATE X", 2, true},
                          Case{"CH1:SCA 2", 3, false}, Case{"HOR\r", 2, false},
                          Case{"DAT", 0, false}}) {
        send(MSG_DATA, c.flags, c.text);
        send(MSG_TRIGGER, 3);   // marks the end of what the case yields
        for (const char* p = c.text; *p; p++) {
            DriverMsgSrun m = next();
            EXPECT_EQ(m.getType(), CharMsgSrun) << c.text;
            EXPECT_EQ(m.getChar8Bit(), *p) << c.text;
            EXPECT_EQ(m.getStyle(), NLOnlyPMTSrun);
        }
        if (c.endMessage) {
            EXPECT_EQ(next().getType(), EOIMsgSrun) << c.text;
        }
        EXPECT_EQ(next().getType(), GETMsgSrun) << c.text;
    }
}

TEST_F(Channel, PushedBackCharactersAndMessagesComeAgain)
{
    send(MSG_DATA, 2, "AB");
    EXPECT_EQ(next().getChar8Bit(), 'A');
    EXPECT_EQ(driver->putBackMsgSrun(DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, 'A')), 1);
    EXPECT_EQ(next().getChar8Bit(), 'A');
    EXPECT_EQ(next().getChar8Bit(), 'B');
    driver->putBackMsgSrun(DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, 'B'));   // buffer gone
    EXPECT_EQ(next().getChar8Bit(), 'B');
    EXPECT_EQ(next().getType(), EOIMsgSrun);
    driver->putBackMsgSrun(DriverMsgSrun(EOIMsgSrun, NLOnlyPMTSrun));
    EXPECT_EQ(next().getType(), EOIMsgSrun);
}

TEST_F(Channel, ThePcTakingTheTerminatorEndsTheResponse)
{
    query();
    driver->putBufCopySrun("MVL,4CH", 7);
    driver->putRMT();
    send(MSG_BRQ, 3);
    EXPECT_EQ(take(pcData).payload, "MVL,4CH");
    EXPECT_EQ(take(pcData).payload, "\n");
    EXPECT_EQ(driver->protocol().snapshot().state, MepeRESPONSE);
    send(0, 0);   // any frame after the terminator
    ASSERT_TRUE(eventually([&] { return driver->protocol().snapshot().state == MepeDONE; }));
    EXPECT_EQ(driver->protocol().snapshot().byteRequest, 0);
}

TEST_F(Channel, ADeviceClearDropsTheQueuedResponseAndReadsNothingUntilFlushModeEnds)
{
    query();
    driver->putBufCopySrun("OLD", 3);
    driver->putRMT();
    EXPECT_EQ(take(pcControl).type, MSG_SRE);
    EXPECT_EQ(take(pcControl).value, 0x10u);   // the writer waits for the byte request

    send(MSG_DEVCLR, 3);
    DriverMsgSrun event;
    driver->getHighPriorityEventSrun(event, 1);
    EXPECT_EQ(event.getType(), DCLMsgSrun);
    EXPECT_EQ(driver->protocol().snapshot().state, MepeIDLE);
    ASSERT_TRUE(eventually([&] { return driver->outputCount() == 0; }));

    send(MSG_DATA, 2, "*IDN?\n");
    send(MSG_BRQ, 3);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(driver->lowPriorityCount(), 0);   // nothing read while discarding
    EXPECT_EQ(driver->protocol().snapshot().byteRequest, 0);

    driver->terminateFlushModeSrun();
    ASSERT_TRUE(eventually([&] { return driver->protocol().snapshot().byteRequest == 1; }));
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(next().getType(), CharMsgSrun);
    driver->signalMEPLSrun(ValidQuerySignalSrun);   // byte request first: SEND
    driver->signalMEPLSrun(EOMParsedSignalSrun);
    EXPECT_EQ(driver->protocol().snapshot().state, MepeRESPONSE);
    driver->putBufCopySrun("NEW", 3);
    driver->putRMT();
    EXPECT_EQ(take(pcData).payload, "NEW");   // the first data frame since the clear
    EXPECT_EQ(take(pcData).payload, "\n");
}

// The command processor ends flush mode as soon as it has the clear's event: the
// response the writer had taken before the clear, waiting for the byte request,
// is still dropped and never answers the next query.
TEST_F(Channel, AResponseTakenBeforeADeviceClearEndedAtOnceIsStillDropped)
{
    query();
    driver->putBufCopySrun("OLD", 3);
    driver->putRMT();
    EXPECT_EQ(take(pcControl).type, MSG_SRE);
    EXPECT_EQ(take(pcControl).value, 0x10u);   // the writer holds it, waiting for the byte request
    ASSERT_EQ(driver->outputCount(), 0);

    send(MSG_DEVCLR, 3);
    DriverMsgSrun event;
    driver->getHighPriorityEventSrun(event, 1);
    EXPECT_EQ(event.getType(), DCLMsgSrun);
    driver->terminateFlushModeSrun();

    query();
    driver->putBufCopySrun("NEW", 3);
    driver->putRMT();
    send(MSG_BRQ, 3);
    EXPECT_EQ(take(pcData).payload, "NEW");
    EXPECT_EQ(take(pcData).payload, "\n");
}

TEST_F(Channel, AByteRequestWithNothingAskedIsUnterminatedAndStopEndsADiscardingChannel)
{
    send(MSG_BRQ, 3);
    DriverMsgSrun event;
    driver->getHighPriorityEventSrun(event, 1);
    EXPECT_EQ(event.getType(), UNTMsgSrun);
    EXPECT_EQ(driver->protocol().snapshot().state, MepeDONE);
    EXPECT_EQ(driver->protocol().snapshot().byteRequest, 0);

    // Still discarding, with the PC's end open: the stop ends both tasks anyway.
    TASK_ID reader = driver->readerTask();
    TASK_ID writer = driver->writerTask();
    driver->stop();
    EXPECT_EQ(vxsimTaskWait(reader, kDeadlineMs), 0);
    EXPECT_EQ(vxsimTaskWait(writer, kDeadlineMs), 0);
    driver->getHighPriorityEventSrun(event, 1);
    EXPECT_EQ(event.getType(), EOFMsgSrun);
}

TEST_F(Channel, TheEndOfThePcsInputStopsTheChannelAndItIsBuiltAgain)
{
    for (int round = 0; round < 2; round++) {
        send(MSG_DATA, 2, "*IDN?\n");
        ASSERT_TRUE(eventually([&] { return driver->lowPriorityCount() == 1; }));
        TASK_ID reader = driver->readerTask();
        TASK_ID writer = driver->writerTask();
        ASSERT_NE(reader, -1);
        ASSERT_NE(writer, -1);
        EXPECT_STREQ(taskName(reader), "gioReader");
        EXPECT_STREQ(taskName(writer), "gioWriter");

        close(pcInput);
        pcInput = -1;
        DriverEventWait untilShutdown(shutdown.get());
        untilShutdown.Wait();   // the reader signals it at the end of input
        DriverMsgSrun msg;
        driver->getMsgSrun(msg);
        EXPECT_EQ(msg.getType(), EOFMsgSrun);
        EXPECT_EQ(msg.getStyle(), UNINITIALIZED_SRUN);

        driver->stop();
        EXPECT_EQ(vxsimTaskWait(reader, kDeadlineMs), 0);
        EXPECT_EQ(vxsimTaskWait(writer, kDeadlineMs), 0);
        driver.reset();   // frees the queued chunk with its queue
        closeStreams();
        open();
    }
}

}  // namespace
