// The math block end to end: the real math net manager, up-mapper and math
// executor, the real slot manager on the program's waveform memory, the real
// execution timer ending the transmissions of up-data queues whose values the
// test keeps as the database would, and the test as the acquisition writing
// channel 1 and as a reader of the math target.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "executive/slotmanager/slot_control.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executors/math/math_executor.h"
#include "executors/math/math_up_mapper.h"
#include "mapper/up_data_sender.h"
#include "math_test_support.h"
#include "slot_process_bench.h"
#include "waveform/wfm_facade.h"

using namespace mathtest;

namespace {

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 5 && !cond(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return cond();
}

// A queue with a pid that keeps whole records: the writer and the reader.
class Party {
public:
    Party() : queue(msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO)), pid_(xRegisterQueue(queue)) {}
    SDL_PId pid() const { return pid_; }
    // The next record of the id within 20 s (others before it are dropped).
    std::vector<uint8_t> next(int32_t id)
    {
        std::vector<uint8_t> buf(SDT_MAX_RECORD);
        for (int waited = 0; waited < 20000; waited += 2) {
            const int n = msgQReceive(queue, reinterpret_cast<char*>(buf.data()), SDT_MAX_RECORD, NO_WAIT);
            if (n >= SDT_HEADER_BYTES && reinterpret_cast<xSignalNode>(buf.data())->id == id) {
                buf.resize(static_cast<size_t>(n));
                return buf;
            }
            if (n == ERROR)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "no record " << id;
        return {};
    }
    static SignalParamReader params(const std::vector<uint8_t>& r)
    {
        return SignalParamReader(r.data() + SDT_HEADER_BYTES, r.size() - SDT_HEADER_BYTES);
    }

private:
    MSG_Q_ID queue;
    SDL_PId pid_;
};

constexpr uint32_t kSamples = 1024;

// The database's side of the fast and slow up-data queues: values received
// become committed at their queue's end of transmission.
struct UpDataDatabase {
    using Key = std::pair<uint32_t, int32_t>;   // parameter, element
    std::mutex lock;
    std::map<Key, double> received[QUEUEQTY];
    std::map<Key, double> committed;

    static void receive(int32_t q, int32_t paramId, int32_t elem, int32_t size, const void* data)
    {
        double value = 0;
        if (size == 8)
            std::memcpy(&value, data, 8);
        else if (size == 4) {
            int32_t word = 0;
            std::memcpy(&word, data, 4);
            value = word;
        }
        std::lock_guard<std::mutex> hold(the().lock);
        the().received[q][{static_cast<uint32_t>(paramId), elem}] = value;
    }
    static void endOfTransmission(int32_t q)
    {
        std::lock_guard<std::mutex> hold(the().lock);
        for (const auto& [key, value] : the().received[q])
            the().committed[key] = value;
        the().received[q].clear();
    }
    bool committedValue(uint32_t paramId, int32_t elem, double* value)
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto it = committed.find({paramId, elem});
        if (it == committed.end())
            return false;
        *value = it->second;
        return true;
    }
    // Never destroyed: the execution timer's task still ends transmissions while
    // the process exits.
    static UpDataDatabase& the()
    {
        static auto* db = new UpDataDatabase;
        return *db;
    }
};

void startUpDataQueues()
{
    UpMapperQueues[UPQ_FAST] = new MapperUpDataSender();
    UpMapperQueues[UPQ_FAST]->registerReceiveData(
        [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
            UpDataDatabase::receive(UPQ_FAST, id, elem, size, data);
        });
    UpMapperQueues[UPQ_FAST]->registerEndOfTransmission(
        [](MapperUpDataReceiver*) { UpDataDatabase::endOfTransmission(UPQ_FAST); });
    UpMapperQueues[UPQ_SLOW] = new MapperUpDataSender();
    UpMapperQueues[UPQ_SLOW]->registerReceiveData(
        [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
            UpDataDatabase::receive(UPQ_SLOW, id, elem, size, data);
        });
    UpMapperQueues[UPQ_SLOW]->registerEndOfTransmission(
        [](MapperUpDataReceiver*) { UpDataDatabase::endOfTransmission(UPQ_SLOW); });
}

constexpr uint32_t kMeasValue = 0x007A8060;        // measMgr_value
constexpr uint32_t kMeasErrorState = 0x00730054;   // measMgr_errorState

class MathBlockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        slotproc::startWaveformMemory();
        ASSERT_EQ(slotMgrStart(), OK);
        startUpDataQueues();
        xCreate(nullptr, &executionTimerSet);
        block = new MathBlock();
        block->start([] { return eventually([] { return aMathUpMapperSet.liveCount() == 1; }); });
    }

    // The acquisition: one write of channel 1 with the stamp, each sample the
    // given function of its index.
    void acquire(const TimestampStructType& stamp, int16_t (*sample)(uint32_t))
    {
        sendWrite(writer.pid(), SDL_NULL, 1, &stamp, 0);
        const std::vector<uint8_t> grant = writer.next(sig::WriteGrant);
        ASSERT_FALSE(grant.empty());
        uint32_t word = 0;
        Party::params(grant).getWord(&word);
        auto* set = static_cast<WfmFacade*>(xWordToPointer(word));
        ASSERT_NE(set, nullptr);
        auto* samples = static_cast<int16_t*>(set->waveformRecord(0).curveBuffer);
        ASSERT_NE(samples, nullptr);
        for (uint32_t i = 0; i < set->waveformRecord(0).curveBytes / 2; ++i)
            samples[i] = sample(i);
        sendWriteDone(writer.pid(), SDL_NULL, 1);
    }

    void createChannel1()
    {
        channel.addWaveform(2, 2 * kSamples);
        const CreateSlotOptionsType options(0, 1, 0, 0);
        sendCreateSlot(writer.pid(), SDL_NULL, 1, &channel, &options);
        ASSERT_FALSE(writer.next(sig::SlotCreated).empty());
    }

    // Reads math 1's target, newer than the stamp; checks every sample and
    // returns the grant's stamp.
    TimestampStructType readMath1(const TimestampStructType& newerThan, int16_t (*sample)(uint32_t))
    {
        const int32_t readReqId = 7;
        SlotReqList list;
        list.numberOfSlots = 1;
        list.slotIds[0] = 5;
        sendRead(reader.pid(), SDL_NULL, &readReqId, &list, &newerThan, MATH_EXEC_READ_TIMEOUT_WORD);
        const std::vector<uint8_t> grant = reader.next(sig::ReadGrant);
        TimestampStructType stamp;
        if (grant.empty())
            return stamp;
        SignalParamReader r = Party::params(grant);
        int32_t id = 0;
        SlotDataList data;
        r.getInt(&id);
        r.get(&stamp);
        r.get(&data);
        const auto* set = static_cast<const WfmFacade*>(xWordToPointer(data.slotData[0]));
        EXPECT_NE(set, nullptr);
        if (set != nullptr) {
            const auto* samples = static_cast<const int16_t*>(set->waveformRecord(0).curveBuffer);
            int32_t wrong = 0;
            for (uint32_t i = 0; i < kSamples; ++i)
                wrong += samples[i] != sample(i);
            EXPECT_EQ(wrong, 0) << "math 1 = channel 1, sample by sample";
            EXPECT_EQ(set->transactionId(), stamp.transactionId) << "stamped with the transaction";
        }
        sendReadDoneList(reader.pid(), SDL_NULL, &readReqId, &list);
        return stamp;
    }

    static MathBlock* block;
    Party writer, reader;
    WfmFacade channel;   // channel 1's slot, as the acquisition executor creates it
};
MathBlock* MathBlockTest::block = nullptr;

int16_t ramp(uint32_t i) { return static_cast<int16_t>(i % 200 - 100); }
int16_t square(uint32_t i) { return static_cast<int16_t>((i / 64) % 2 ? 3000 : -3000); }

}  // namespace

TEST_F(MathBlockTest, AMathOverChannelOneIsComputedOncePerAcquisitionAndCarriesItsStamp)
{
    createChannel1();

    const uint32_t program = newProgram("MATH1=CH1");
    block->run({100}, [&] { block->items.programs[0] = MathMeas_RTL_Data_Pointer{1, program}; });
    const uint64_t transaction = block->transactionId;
    ASSERT_TRUE(eventually([] { return aMathExecutorSet.liveCount() == 1; }));
    const int32_t before = mathExecutionCount();

    const TimestampStructType first(1, transaction), second(2, transaction);
    acquire(first, ramp);
    EXPECT_EQ(readMath1(TimestampStructType(0, transaction), ramp), first);
    EXPECT_EQ(mathExecutionCount(), before + 1);
    acquire(second, square);
    EXPECT_EQ(readMath1(first, square), second);
    EXPECT_EQ(mathExecutionCount(), before + 2) << "once per acquisition";

    // The up-mapper takes the measurements to publish (and answers, or the
    // transaction would not end).
    block->run({MATHMEAS_UPMAP_ITEM}, [&] {
        block->items.upMap.slowCount = 2;
        block->items.upMap.slow[0] = 14;
        block->items.upMap.slow[1] = 15;
    });
    EXPECT_TRUE(eventually([] { return mathUpMapperLast().slowCount == 2; }));
    EXPECT_EQ(mathUpMapperLast().slow[1], 15u);
    EXPECT_EQ(mathUpMapperLast().transactionId, block->transactionId);

    // Switched off: the executor stops and gives its target slot up.
    block->run({MATHMEAS_KILL_ITEM}, [&] {
        block->items.kills.count = 1;
        block->items.kills.slot[0] = 5;
    });
    EXPECT_TRUE(eventually([] { return aMathExecutorSet.liveCount() == 0; }));
    EXPECT_EQ(mathNetMgrTarget(0).inUse, 0);
    EXPECT_TRUE(eventually([] { return mathNetMgrCodeBlockListsOut() == 0; })) << "given back after the kill";
    EXPECT_NE(mathProgramFind(program), nullptr) << "math 1's program, for its next activation";

    sendDeleteSlot(writer.pid(), SDL_NULL, 1);
    EXPECT_FALSE(writer.next(sig::SlotDeleted).empty());
}

// A measurement on the slow up-map list: its executor writes its result slot
// from channel 1, the up-mapper reads it at a slow tick and publishes it, and
// the value is committed with the slow queue's next end of transmission.
TEST_F(MathBlockTest, AMeasurementOnTheSlowListIsCommittedAtTheSlowEndOfTransmission)
{
    createChannel1();
    const uint32_t program = newProgram("MEAS1=CH1");
    block->run({201, MATHMEAS_UPMAP_ITEM}, [&] {
        block->items.programs[5] = MathMeas_RTL_Data_Pointer{1, program};
        block->items.upMap.slowCount = 1;
        block->items.upMap.slow[0] = 14;
    });
    const uint64_t transaction = block->transactionId;
    ASSERT_TRUE(eventually([] { return aMathExecutorSet.liveCount() == 1; }));
    acquire(TimestampStructType(1, transaction), ramp);
    double value = 0;
    EXPECT_TRUE(eventually([&] { return UpDataDatabase::the().committedValue(kMeasValue, 1, &value); }))
        << "measurement 1's value committed";
    EXPECT_EQ(value, ramp(0)) << "the copy code's result: the source's first sample";
    double state = -1;
    EXPECT_TRUE(UpDataDatabase::the().committedValue(kMeasErrorState, 1, &state));
    EXPECT_EQ(state, QUAL_GOOD) << "measured";
}
