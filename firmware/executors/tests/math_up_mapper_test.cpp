// The math up-mapper with the test as its net manager (a driver process that
// creates it and reports what it answers), as the execution timer (a process
// that reports each request) and as the slot manager (the test reads the slot
// manager's queue and answers each request itself); the up-data queues keep
// what is published.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/tests/exec_test_support.h"
#include "executors/math/math_executor.h"
#include "executors/math/math_up_mapper.h"
#include "mapper/tests/up_queues.h"
#include "mapper/up_data_sender.h"
#include "mathmeas/runtime/mathmeas_rtl_records.h"
#include "vxsim.h"
#include "waveform/wfm_facade.h"

using exectest::Collector;

namespace {

constexpr int32_t T_CREATE = 800;
constexpr uint64_t T = 0x700000020ull;
constexpr uint32_t kMeasValue = 0x007A8060;   // measMgr_value

Collector* collector;

void driverCreate(xPrsNode* self, xSignalNode) { xCreate(self, &aMathUpMapperSet); }
void report(xPrsNode* self, xSignalNode s)
{
    exectest::report(self, collector->pid(), s->id, xSignalSize(s) >= SDT_HEADER_BYTES + 4 ? xGetWord(s, 5) : 0);
}
xProcessType driverType("upMapperTestDriver", nullptr, 0);
const xInstanceSet driverSet("aUpMapperDriver", &driverType);
xProcessType fakeTimerType("upMapperTestTimer", nullptr, 0);
const xInstanceSet fakeTimerSet("aUpMapperTimer", &fakeTimerType);

const bool declared = [] {
    xStateDecl& idle = driverType.state("Idle");
    idle.input(T_CREATE, driverCreate);
    for (int32_t id : {sig::executorBorn, sig::updated, sig::ackTransactionId, sig::upMapAck})
        idle.input(id, report);
    driverType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Idle"); });
    xStateDecl& timing = fakeTimerType.state("Timing");
    for (int32_t id : {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck})
        timing.input(id, report);
    fakeTimerType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Timing"); });
    xConnect(&aMathUpMapperSet, "M1", &driverSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aMathUpMapperSet, "T1", &fakeTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

// Values published on the queues, by queue, parameter and element.
std::mutex publishedLock;
std::map<std::tuple<int32_t, uint32_t, int32_t>, double> published;
int32_t publications = 0;

void keep(int32_t q, int32_t id, int32_t elem, int32_t size, const void* data)
{
    double value = 0;
    if (size == 8)
        std::memcpy(&value, data, 8);
    std::lock_guard<std::mutex> hold(publishedLock);
    published[{q, static_cast<uint32_t>(id), elem}] = value;
    ++publications;
}

MSG_Q_ID slotQueue = nullptr;

struct Request {
    int32_t id = -1;
    int32_t readReqId = 0;
    SlotReqList list;
    TimestampStructType stamp;
};

// The next request to the slot manager; id -1 when none came in time.
Request nextRequest(int timeoutMs = 20000)
{
    std::vector<uint8_t> bytes(SDT_MAX_RECORD);
    Request req;
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        const int n = msgQReceive(slotQueue, reinterpret_cast<char*>(bytes.data()), SDT_MAX_RECORD, NO_WAIT);
        if (n >= SDT_HEADER_BYTES) {
            req.id = reinterpret_cast<xSignalNode>(bytes.data())->id;
            SignalParamReader r(bytes.data() + SDT_HEADER_BYTES, static_cast<size_t>(n) - SDT_HEADER_BYTES);
            if (req.id == sig::Read || req.id == sig::ReadDoneList) {
                r.getInt(&req.readReqId);
                r.get(&req.list);
                if (req.id == sig::Read)
                    r.get(&req.stamp);
            }
            return req;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return req;
}

// The slot listed in a one-slot list, whichever cell holds it.
int32_t slotOf(const SlotReqList& list)
{
    for (size_t cell = 0; cell < SlotReqArray::kCells; ++cell)
        if (list.slotIds[cell] != 0)
            return list.slotIds[cell];
    return 0;
}

void toUpMapper(SDL_PId to, int32_t id, const std::function<void(xSignalNode)>& fill = {}, size_t paramBytes = 0)
{
    alignas(8) unsigned char buf[SDT_MAX_RECORD] = {};
    auto* s = reinterpret_cast<xSignalNode>(buf);
    s->id = id;
    s->receiver = to;
    if (fill)
        fill(s);
    ASSERT_EQ(xSendWaiting(to, buf, SDT_HEADER_BYTES + paramBytes), OK);
}

class MathUpMapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        collector = new Collector();
        static exectest::Environment environment;
        (void)environment;
        slotQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        slotMgr_env_mq = slotQueue;
        uptest::installQuietUpQueues({UPQ_FAST, UPQ_SLOW});
        UpMapperQueues[UPQ_FAST]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
                keep(UPQ_FAST, id, elem, size, data);
            });
        UpMapperQueues[UPQ_SLOW]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
                keep(UPQ_SLOW, id, elem, size, data);
            });
        driver = xCreate(nullptr, &driverSet);
        xCreate(nullptr, &fakeTimerSet);
    }

    void SetUp() override
    {
        exectest::sendFromEnv(driver, T_CREATE);
        ASSERT_EQ(next().code, sig::executorBorn);
        ASSERT_EQ(next().code, sig::updated);
        upMapper = aMathUpMapperSet.newest();
        transactionId(T);
    }

    // The up-mapper is never stopped: each test leaves its task to the program's end.
    void TearDown() override
    {
        EXPECT_EQ(nextRequest(100).id, -1) << "no request left over";
        EXPECT_EQ(collector->pending(), 0) << "no answer left over";
        for (int k = collector->pending(); k > 0; --k)
            collector->next();
    }

    exectest::Report next() { return collector->next(); }

    void transactionId(uint64_t id)
    {
        toUpMapper(upMapper, sig::setTransactionId, [&](xSignalNode s) { SignalParamWriter(xParams(s), 8).putU64(id); },
                   8);
        ASSERT_EQ(next().code, sig::ackTransactionId);
    }

    // An up-map setup: its registrations, then the cancel of every read, answered.
    void setup(const std::vector<uint32_t>& fast, const std::vector<uint32_t>& slow,
               const std::vector<std::pair<int32_t, int32_t>>& timerRequests)
    {
        requests = MathMeas_RTL_UpMapRequests{};
        requests.fastCount = static_cast<uint16_t>(fast.size());
        for (size_t i = 0; i < fast.size(); ++i)
            requests.fast[i] = fast[i];
        requests.slowCount = static_cast<uint16_t>(slow.size());
        for (size_t i = 0; i < slow.size(); ++i)
            requests.slow[i] = slow[i];
        toUpMapper(upMapper, sig::upMapSetup,
                   [&](xSignalNode s) { xPutWord(s, 5, static_cast<int32_t>(xPointerToWord(&requests))); }, 4);
        for (const auto& [code, listId] : timerRequests) {
            const exectest::Report r = next();
            EXPECT_EQ(r.code, code);
            EXPECT_EQ(r.value, listId);
        }
        ASSERT_EQ(nextRequest().id, sig::CancelAllSetReads);
        sendAllSetReadsCancelled(upMapper);
        ASSERT_EQ(next().code, sig::upMapAck);
    }

    // A tick of the list: the reads it gives (read id and slot), then its ack.
    std::vector<std::pair<int32_t, int32_t>> tick(int32_t listId, size_t reads, bool acknowledged = true)
    {
        toUpMapper(upMapper, sig::execTimerTick, [&](xSignalNode s) { xPutWord(s, 5, listId); }, 4);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (size_t k = 0; k < reads; ++k) {
            const Request r = nextRequest();
            EXPECT_EQ(r.id, sig::Read);
            EXPECT_EQ(r.list.numberOfSlots, 1);
            EXPECT_EQ(r.stamp, TimestampStructType(0, current));
            got.emplace_back(r.readReqId, slotOf(r.list));
        }
        if (acknowledged) {
            const exectest::Report ack = next();
            EXPECT_EQ(ack.code, sig::execTimerAck);
            EXPECT_EQ(ack.value, listId);
        }
        EXPECT_EQ(nextRequest(100).id, -1) << "no further read";
        return got;
    }

    // The grant of read readReqId: result waveform k with the value, stamped.
    void grant(int32_t readReqId, uint64_t transaction, size_t k, int16_t value)
    {
        // The measurement waveform carries its result in its header.
        results[k].setMeasurementValue(value);
        results[k].setMeasurementValidity(QUAL_GOOD);
        SlotDataList data;
        data.numberOfEntries = 1;
        data.slotData[1] = xPointerToWord(&results[k]);
        const TimestampStructType stamp(3, transaction);
        sendReadGrant(upMapper, &readReqId, &stamp, &data);
    }

    // The release that follows a grant: its read id and slot.
    std::pair<int32_t, int32_t> release()
    {
        const Request r = nextRequest();
        EXPECT_EQ(r.id, sig::ReadDoneList);
        EXPECT_EQ(r.list.numberOfSlots, 1);
        return {r.readReqId, slotOf(r.list)};
    }

    double publishedValue(int32_t q, int32_t elem)
    {
        std::lock_guard<std::mutex> hold(publishedLock);
        const auto it = published.find({q, kMeasValue, elem});
        return it == published.end() ? -1 : it->second;
    }
    int32_t publicationCount()
    {
        std::lock_guard<std::mutex> hold(publishedLock);
        return publications;
    }

    static SDL_PId driver;
    SDL_PId upMapper = SDL_NULL;
    uint64_t current = T;
    MathMeas_RTL_UpMapRequests requests{};
    WfmFacade results[2] = {WfmFacade(WFMDATA_SCALAR_MEAS, 1), WfmFacade(WFMDATA_SCALAR_MEAS, 1)};
};
SDL_PId MathUpMapperTest::driver = SDL_NULL;

using Reads = std::vector<std::pair<int32_t, int32_t>>;

}  // namespace

// Fast reads use ids 0-49, slow ones 50 + i; a slot whose read is outstanding is
// not read again at the next tick; an empty setup leaves both timer lists, whose
// later ticks do nothing and are not acknowledged.
TEST_F(MathUpMapperTest, EachListReadsItsSlotsAtItsTicksOneReadPerSlot)
{
    setup({20}, {14, 15}, {{sig::execTimerRegister, 1000}, {sig::execTimerRegister, 2000}});
    EXPECT_EQ(tick(1000, 1), (Reads{{0, 20}}));
    EXPECT_EQ(tick(2000, 2), (Reads{{50, 14}, {51, 15}}));
    EXPECT_EQ(tick(2000, 0), Reads{}) << "both still being read";
    grant(51, T, 0, 8);
    EXPECT_EQ(release(), (std::pair<int32_t, int32_t>{51, 15}));
    EXPECT_EQ(tick(2000, 1), (Reads{{51, 15}})) << "only the released one";

    // A new setup cancels every read and clears every flag.
    setup({}, {}, {{sig::execTimerUnregister, 1000}, {sig::execTimerUnregister, 2000}});
    tick(1000, 0, false);
    tick(2000, 0, false);
    EXPECT_EQ(collector->pending(), 0) << "not acknowledged";
}

// Two slow measurements whose grants arrive out of order: each is published at
// its own measurement's element and releases its own read.
TEST_F(MathUpMapperTest, GrantsArrivingOutOfOrderPublishAndReleaseTheirOwnSlots)
{
    setup({}, {14, 15}, {{sig::execTimerRegister, 2000}});
    EXPECT_EQ(tick(2000, 2), (Reads{{50, 14}, {51, 15}}));
    const int32_t before = publicationCount();
    grant(50, T, 0, 111);   // the earlier read first: the last read sent was 51
    EXPECT_EQ(release(), (std::pair<int32_t, int32_t>{50, 14}));
    EXPECT_EQ(publishedValue(UPQ_SLOW, 1), 111);
    grant(51, T, 1, 222);
    EXPECT_EQ(release(), (std::pair<int32_t, int32_t>{51, 15}));
    EXPECT_EQ(publishedValue(UPQ_SLOW, 2), 222);
    EXPECT_EQ(publicationCount(), before + 4) << "value and error state, once each";

    EXPECT_EQ(tick(2000, 2), (Reads{{50, 14}, {51, 15}}));
    grant(51, T, 1, 333);   // now the later read's grant first
    EXPECT_EQ(release(), (std::pair<int32_t, int32_t>{51, 15}));
    EXPECT_EQ(publishedValue(UPQ_SLOW, 2), 333);
    EXPECT_EQ(publishedValue(UPQ_SLOW, 1), 111) << "measurement 1 untouched";
    grant(50, T, 0, 444);
    EXPECT_EQ(release(), (std::pair<int32_t, int32_t>{50, 14}));
    EXPECT_EQ(publishedValue(UPQ_SLOW, 1), 444);
    setup({}, {}, {{sig::execTimerUnregister, 2000}});
}

// A grant of a newer transaction is released unpublished; a new transaction id
// cancels the outstanding reads (a grant crossing the cancel is kept, neither
// published nor released) and clears every flag, so every slot is read again.
TEST_F(MathUpMapperTest, ANewTransactionCancelsTheReadsAndANewerGrantIsNotPublished)
{
    setup({16}, {14, 15}, {{sig::execTimerRegister, 1000}, {sig::execTimerRegister, 2000}});
    EXPECT_EQ(tick(2000, 2), (Reads{{50, 14}, {51, 15}}));
    EXPECT_EQ(tick(1000, 1), (Reads{{0, 16}}));
    const int32_t before = publicationCount();
    grant(0, T + 1, 0, 5);
    EXPECT_EQ(release(), (std::pair<int32_t, int32_t>{0, 16}));
    EXPECT_EQ(publicationCount(), before) << "a newer transaction's result";

    toUpMapper(upMapper, sig::setTransactionId,
               [&](xSignalNode s) { SignalParamWriter(xParams(s), 8).putU64(T + 1); }, 8);
    EXPECT_EQ(next().code, sig::ackTransactionId);
    ASSERT_EQ(nextRequest().id, sig::CancelAllSetReads);
    grant(50, T, 0, 6);   // crossed the cancel
    sendAllSetReadsCancelled(upMapper);
    current = T + 1;
    EXPECT_EQ(tick(2000, 2), (Reads{{50, 14}, {51, 15}})) << "every slot read again, with the new stamp";
    EXPECT_EQ(tick(1000, 1), (Reads{{0, 16}}));
    EXPECT_EQ(publicationCount(), before);
    setup({}, {}, {{sig::execTimerUnregister, 1000}, {sig::execTimerUnregister, 2000}});
}
