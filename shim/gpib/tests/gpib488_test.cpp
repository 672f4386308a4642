// Board "gpib0" as a device on its socket controller and through the test
// interface: message splitting and END, talk addressing from the poll byte until
// END, off line refusing connections, a vanishing client, ibstop, latched trigger
// and device clear, the poll byte, and the errors of calls made out of turn.
#include "gpib488.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A TCP client of the board's socket.
class Client {
public:
    explicit Client(int port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size()); }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Reads until `count` bytes came or 5 s passed.
    std::string receive(size_t count)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char bytes[4096];
            const ssize_t r = recv(fd_, bytes, sizeof bytes, 0);
            if (r <= 0)
                break;
            got.append(bytes, static_cast<size_t>(r));
        }
        return got;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Waits (5 s at most) until the condition holds.
template <typename Pred>
bool eventually(Pred pred)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Another thread is blocked inside a call.
bool callBlocked()
{
    return eventually([] { return gpibsim::blockedCalls() > 0; });
}

class Gpib0 : public ::testing::Test {
protected:
    void SetUp() override
    {
        gpibsim::reset();
        gpibsim::setPort(0);   // a free port: tests run side by side
        ud = ibfind("gpib0");
        ASSERT_EQ(ud, 0);
        ASSERT_GT(gpibsim::listeningPort(), 0);
        ibtmo(ud, T10s);   // a stuck test fails instead of hanging
    }
    void TearDown() override { gpibsim::reset(); }

    // One program message as the device receives it: waits to be addressed to
    // listen, then reads until END.
    std::string readMessage(bool* end)
    {
        std::string text;
        *end = false;
        if (!(ibwait(ud, LACS) & LACS))
            return "<not addressed>";
        char buffer[64];
        for (;;) {
            const int status = ibrd(ud, buffer, sizeof buffer);
            text.append(buffer, static_cast<size_t>(ibcntl));
            if (status & (ERR | END)) {
                *end = (status & END) != 0;
                return text;
            }
        }
    }

    int ud = -1;
};

TEST_F(Gpib0, ClientBytesArriveAsMessagesEndedOnlyByTheirFinalLineFeed)
{
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"one query", "*IDN?\n", {"*IDN?\n"}},
        {"two in one segment", "A 1\nB 2\n", {"A 1\n", "B 2\n"}},
        {"line feeds inside a block", std::string("CURV #210\n\n\n\n\n\n\n\n\n\n;X\n"),
         {std::string("CURV #210\n\n\n\n\n\n\n\n\n\n;X\n")}},
        {"block then message", "D #13a\nb\nE\n", {"D #13a\nb\n", "E\n"}},
        {"indefinite block form", "F #0ab\nG\n", {"F #0ab\n", "G\n"}},
        {"hash inside a string", "MESS \"#5\"\nH\n", {"MESS \"#5\"\n", "H\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(gpibsim::listeningPort());
        ASSERT_TRUE(client.connected());
        client.send(c.stream);
        for (const std::string& expected : c.messages) {
            bool end = false;
            EXPECT_EQ(readMessage(&end), expected);
            EXPECT_TRUE(end);
        }
        client.close();
        // Everything was read, so no device clear follows the client.
        EXPECT_EQ(ibwait(ud, 0) & (LACS | DCAS), 0);
    }
}

TEST_F(Gpib0, AMessageLongerThanTheReadAheadArrivesInOneLargeRead)
{
    // The socket stops reading while its read-ahead is full; a read that drains it
    // must let the socket go on, also inside one call.
    Client client(gpibsim::listeningPort());
    ASSERT_TRUE(client.connected());
    const std::string message = std::string(3 * 64 * 1024 + 17, 'A') + "\n";
    std::thread sender([&] { client.send(message); });
    ASSERT_TRUE(ibwait(ud, LACS) & LACS);
    std::vector<char> buffer(4 * 64 * 1024);
    const int status = ibrd(ud, buffer.data(), static_cast<int32_t>(buffer.size()));
    sender.join();
    EXPECT_TRUE(status & END) << std::hex << status;
    EXPECT_EQ(ibcntl, static_cast<long>(message.size()));
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(ibcntl)), message);
}

TEST_F(Gpib0, TalkAddressedFromMessageAvailableUntilTheEndByte)
{
    Client client(gpibsim::listeningPort());
    ASSERT_TRUE(client.connected());
    client.send("Q?\n");
    bool end = false;
    ASSERT_EQ(readMessage(&end), "Q?\n");
    EXPECT_EQ(ibwait(ud, 0) & (LACS | TACS), 0) << "un-listened after END";

    ibrsv(ud, 0x10);
    ASSERT_TRUE(ibwait(ud, TACS) & TACS);
    ibeot(ud, 0);
    EXPECT_EQ(ibwrt(ud, "1.5", 3) & ERR, 0);
    EXPECT_EQ(ibcntl, 3);
    // The writer clears message available before the terminator's pass: the
    // controller keeps reading until END.
    ibrsv(ud, 0x00);
    EXPECT_TRUE(ibwait(ud, 0) & TACS);
    ibeot(ud, 1);
    const int status = ibwrt(ud, "\n", 1);
    EXPECT_EQ(status & (ERR | TACS), 0);
    EXPECT_EQ(client.receive(4), "1.5\n");

    // Message available counts again once the writer's next pass cleared it; set
    // after the END byte without that, it is stale: no talk addressing, and the
    // client's next message is listened to.
    ibrsv(ud, 0x00);
    ibrsv(ud, 0x10);
    ASSERT_TRUE(ibwait(ud, TACS) & TACS);
    ibwrt(ud, "2\n", 2);
    EXPECT_EQ(client.receive(2), "2\n");
    EXPECT_EQ(ibwait(ud, 0) & TACS, 0) << "message available left from the response";
    client.send("R\n");
    ASSERT_EQ(readMessage(&end), "R\n");
    ibrsv(ud, 0x00);
    ibrsv(ud, 0x10);
    EXPECT_TRUE(ibwait(ud, 0) & TACS);
}

TEST_F(Gpib0, AResponseCutOffWithoutItsEndByteIsGivenUpForTheClientsNextMessage)
{
    Client client(gpibsim::listeningPort());
    ASSERT_TRUE(client.connected());
    // Talks part of a response, then drops the rest with message available
    // cleared: no END byte will come.
    auto cutResponse = [&](const std::string& query) {
        client.send(query + "\n");
        bool end = false;
        ASSERT_EQ(readMessage(&end), query + "\n");
        ibrsv(ud, 0x10);
        ASSERT_TRUE(ibwait(ud, TACS) & TACS);
        ibeot(ud, 0);
        ASSERT_EQ(ibwrt(ud, "1.5;", 4) & ERR, 0);
        ibrsv(ud, 0x00);
        EXPECT_EQ(client.receive(4), "1.5;");
    };
    bool end = false;

    // The client's next message at once: the controller first waits out its read
    // time-out, then un-talks the device and sends it.
    cutResponse("Q?;Q?");
    const auto talked = std::chrono::steady_clock::now();
    client.send("NEXT\n");
    EXPECT_EQ(readMessage(&end), "NEXT\n");
    EXPECT_TRUE(end);
    EXPECT_GE(std::chrono::steady_clock::now() - talked, 1900ms);
    EXPECT_EQ(ibwait(ud, 0) & (TACS | LACS), 0);

    // Quiet for longer than the time-out with nothing else to send: a slow response
    // is not cut, the controller still reads; a message sent later goes ahead.
    cutResponse("R?;R?");
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(ibwait(ud, 0) & TACS);
    client.send("LATER\n");
    EXPECT_EQ(readMessage(&end), "LATER\n");

    // The next response is talked and read whole.
    ibrsv(ud, 0x10);
    ASSERT_TRUE(ibwait(ud, TACS) & TACS);
    ibeot(ud, 1);
    ibwrt(ud, "2\n", 2);
    EXPECT_EQ(client.receive(2), "2\n");
}

TEST_F(Gpib0, OffLineTakesNoConnectionAndOnLineAgainDoes)
{
    const int port = gpibsim::listeningPort();
    ASSERT_EQ(ibonl(ud, 0) & ERR, 0);
    EXPECT_FALSE(gpibsim::isOnLine());
    EXPECT_FALSE(Client(port).connected());
    // The descriptor is gone with the board.
    EXPECT_TRUE(ibwait(ud, 0) & ERR);
    EXPECT_EQ(iberr, EDVR);

    gpibsim::setPort(port);
    ASSERT_EQ(ibfind("gpib0"), 0);
    Client client(port);
    EXPECT_TRUE(client.connected());
    client.send("X\n");
    bool end = false;
    EXPECT_EQ(readMessage(&end), "X\n");
}

TEST_F(Gpib0, VanishingClientLeavesThePortUnaddressedNeverBlocked)
{
    {
        // Complete messages a client wrote before it left still arrive; the
        // unterminated rest ends the read with EADR.
        Client client(gpibsim::listeningPort());
        client.send("DONE\nPARTIAL");
        bool end = false;
        ASSERT_EQ(readMessage(&end), "DONE\n");
        ASSERT_TRUE(ibwait(ud, LACS) & LACS);
        auto reading = std::async(std::launch::async, [&] {
            char buffer[64];
            const int status = ibrd(ud, buffer, sizeof buffer);
            return std::make_tuple(status, iberr, ibcntl);
        });
        ASSERT_TRUE(callBlocked());
        client.close();
        const auto [status, error, count] = reading.get();
        EXPECT_TRUE(status & ERR);
        EXPECT_EQ(error, EADR);
        EXPECT_EQ(count, 7);
        EXPECT_EQ(status & (LACS | END), 0);
    }
    {
        Client client(gpibsim::listeningPort());
        ASSERT_TRUE(eventually(gpibsim::clientConnected));
        client.send("W1\nW2\nPART");
        client.close();
        ASSERT_TRUE(eventually([] { return !gpibsim::clientConnected(); }));
        bool end = false;
        EXPECT_EQ(readMessage(&end), "W1\n");
        EXPECT_EQ(readMessage(&end), "W2\n");
        EXPECT_EQ(ibwait(ud, 0) & LACS, 0);
    }
    {
        // Gone while the device talks a response: a device clear, which ends the
        // write at once and drops the messages the client sent after its query.
        Client client(gpibsim::listeningPort());
        ASSERT_TRUE(eventually(gpibsim::clientConnected));
        ibrsv(ud, 0x10);
        ASSERT_TRUE(ibwait(ud, TACS) & TACS);
        client.send("AFTER\n");
        client.close();
        ibeot(ud, 0);
        const std::string big(1 << 20, 'x');
        const int status = ibwrt(ud, big.data(), static_cast<int32_t>(big.size()));
        EXPECT_TRUE(status & ERR);
        // Cleared before the write began (not addressed) or during it (aborted).
        EXPECT_TRUE(iberr == EADR || iberr == EABO) << iberr;
        EXPECT_LT(ibcntl, static_cast<int32_t>(big.size()));
        EXPECT_EQ(ibwait(ud, DCAS) & (TACS | DCAS | LACS), DCAS);
    }
    {
        // Gone with a response pending that was never talked: a device clear too.
        ibrsv(ud, 0);
        Client client(gpibsim::listeningPort());
        ASSERT_TRUE(eventually(gpibsim::clientConnected));
        client.send("ASK?\n");
        bool end = false;
        ASSERT_EQ(readMessage(&end), "ASK?\n");
        ibrsv(ud, 0x10);
        ASSERT_TRUE(ibwait(ud, TACS) & TACS);
        client.send("LATER\n");
        client.close();
        ASSERT_TRUE(eventually([] { return !gpibsim::clientConnected(); }));
        EXPECT_EQ(ibwait(ud, DCAS) & (TACS | DCAS | LACS), DCAS);
    }
    // The response left behind is not the next client's: it is not talk-addressed
    // until message available is gone.
    Client next(gpibsim::listeningPort());
    ASSERT_TRUE(next.connected());
    next.send("NEXT\n");
    EXPECT_EQ(ibwait(ud, DCAS | TACS | LACS) & TACS, 0);
    ibrsv(ud, 0);
    bool end = false;
    EXPECT_EQ(readMessage(&end), "NEXT\n");
}

TEST_F(Gpib0, StopAbortsAnotherTasksBlockedWaitOrRead)
{
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "ibrd" : "ibwait");
        if (reading)
            gpibsim::setListen(true);
        auto blocked = std::async(std::launch::async, [&] {
            char buffer[16];
            const int status = reading ? ibrd(ud, buffer, sizeof buffer) : ibwait(ud, DTAS);
            return std::make_pair(status, iberr);
        });
        ASSERT_TRUE(callBlocked());
        const int stop = ibstop(ud);
        EXPECT_TRUE(stop & ERR);
        EXPECT_EQ(iberr, EABO);
        const auto [status, error] = blocked.get();
        EXPECT_TRUE(status & ERR);
        EXPECT_EQ(error, EABO);
        gpibsim::setListen(false);
    }
    // With nothing to abort, ibstop reports no error and the next call is not hit.
    EXPECT_EQ(ibstop(ud) & ERR, 0);
    gpibsim::trigger();
    EXPECT_EQ(ibwait(ud, DTAS) & (ERR | DTAS), DTAS);
}

TEST_F(Gpib0, TriggerAndDeviceClearAreReportedOnceToAWaitForThem)
{
    gpibsim::trigger();
    EXPECT_TRUE(ibwait(ud, 0) & DTAS) << "a look leaves it latched";
    EXPECT_TRUE(ibwait(ud, DTAS | DCAS) & DTAS);
    EXPECT_EQ(ibwait(ud, 0) & DTAS, 0);

    // A device clear ends a read in progress and drops the rest of the message.
    gpibsim::send("HALF", 4, false);
    gpibsim::setListen(true);
    auto reading = std::async(std::launch::async, [&] {
        char buffer[16];
        const int status = ibrd(ud, buffer, sizeof buffer);
        return std::make_tuple(status, iberr, ibcntl);
    });
    ASSERT_TRUE(callBlocked());
    gpibsim::deviceClear();
    const auto [status, error, count] = reading.get();
    EXPECT_EQ(status & (ERR | DCAS | LACS), ERR | DCAS);
    EXPECT_EQ(error, EABO);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(ibwait(ud, DCAS) & DCAS);
    EXPECT_EQ(ibwait(ud, 0) & DCAS, 0);

    gpibsim::setLockout(true);
    EXPECT_TRUE(ibwait(ud, LOK) & LOK);
    EXPECT_TRUE(ibwait(ud, LOK) & LOK) << "lockout is a state, not an event";
}

TEST_F(Gpib0, ChunkedReadsAndTalkedBytesThroughTheTestInterface)
{
    const std::string message(300, 'm');
    gpibsim::send(message.data(), 300, true);
    gpibsim::setListen(true);
    char buffer[4096];
    EXPECT_EQ(ibrd(ud, buffer, 256) & (END | ERR), 0);
    EXPECT_EQ(ibcntl, 256);
    EXPECT_EQ(ibrd(ud, buffer, 4096) & (END | ERR), END);
    EXPECT_EQ(ibcntl, 44);
    EXPECT_EQ(ibwait(ud, 0) & LACS, 0);

    gpibsim::setTalk(true);
    ibeot(ud, 0);
    ibwrt(ud, "ab", 2);
    ibeot(ud, 1);
    ibwrt(ud, "\n", 1);
    bool end = false;
    EXPECT_EQ(gpibsim::takeTalked(buffer, sizeof buffer, &end), 3);
    EXPECT_EQ(std::string(buffer, 3), "ab\n");
    EXPECT_TRUE(end);
}

TEST_F(Gpib0, PollByteAndServiceRequest)
{
    ibrsv(ud, 0x50);
    EXPECT_EQ(gpibsim::pollByte(), 0x50);
    EXPECT_TRUE(gpibsim::srq());
    EXPECT_EQ(gpibsim::serialPoll(), 0x50);
    EXPECT_FALSE(gpibsim::srq()) << "a serial poll answers the request";
    ibrsv(ud, 0x10);
    EXPECT_FALSE(gpibsim::srq());
}

TEST_F(Gpib0, CallsOutOfTurnFail)
{
    struct Case {
        const char* name;
        int (*call)(int);
        int error;
    };
    const Case cases[] = {
        {"read while not listening", [](int d) { char b[4]; return ibrd(d, b, 4); }, EADR},
        {"write while not talking", [](int d) { return ibwrt(d, "x", 1); }, EADR},
        {"address above 30", [](int d) { return ibpad(d, 31); }, EARG},
        {"unknown descriptor", [](int d) { return ibwait(d + 7, 0); }, EDVR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call(ud) & ERR);
        EXPECT_EQ(iberr, c.error);
    }
    EXPECT_EQ(ibfind("gpib1"), -1);
    EXPECT_EQ(iberr, ENEB);
    EXPECT_EQ(ibpad(ud, 30) & ERR, 0);
}

TEST_F(Gpib0, StatusGlobalsBelongToTheCallingTask)
{
    ibpad(ud, 31);
    ASSERT_EQ(iberr, EARG);
    std::thread([&] {
        gpibsim::trigger();
        ibwait(ud, DTAS);
        EXPECT_EQ(ibsta & (ERR | DTAS), DTAS);
    }).join();
    EXPECT_TRUE(ibsta & ERR);
    EXPECT_EQ(iberr, EARG);
}

TEST_F(Gpib0, OverlappingCallsAreCounted)
{
    EXPECT_EQ(gpibsim::overlappedCalls(), 0);
    auto waiting = std::async(std::launch::async, [&] { return ibwait(ud, DTAS); });
    ASSERT_TRUE(callBlocked());
    ibrsv(ud, 0x40);   // serial-poll byte changes from any task: not counted
    ibstop(ud);
    waiting.get();
    EXPECT_EQ(gpibsim::overlappedCalls(), 0);

    waiting = std::async(std::launch::async, [&] { return ibwait(ud, DTAS); });
    ASSERT_TRUE(callBlocked());
    ibwait(ud, 0);
    gpibsim::trigger();
    waiting.get();
    EXPECT_EQ(gpibsim::overlappedCalls(), 1);
}

}  // namespace
