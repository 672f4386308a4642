// Several executors drive the slot manager of the start-up entry, on the test
// program's waveform memory, in an order drawn from a fixed seed: they create,
// write, read, cancel, delete and kill slots, each waiting for the answer of its
// last request as executors do, and only ever asking what the rules allow. Every
// request must get exactly one answer within the bound, and at the end the waveform
// memory in use is back at its starting level.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>

#include "slot_process_bench.h"

using namespace slotproc;

namespace {

constexpr int kExecutors = 4;
constexpr int kSlotsEach = 2;
constexpr int kSlotIds = kExecutors * kSlotsEach;
constexpr int kSteps = 1500;

enum class Await { Nothing, Created, Deleted, WriteGrant, ReadGrant, SetReadCancelled, AllCancelled, Killed };

struct Executor {
    Collector q;
    std::set<WfmSlotIdType> live;   // own slots that exist
    Await await = Await::Nothing;
    WfmSlotIdType awaitSlot = 0;
    int32_t readReqId = 0;
    SlotReqList readList;
    int idleTurns = 0;
    std::chrono::steady_clock::time_point since;
    std::map<int32_t, int> answers;   // answer ids counted
};

class SlotStress : public SlotProcessTest {
protected:
    void SetUp() override
    {
        SlotProcessTest::SetUp();
        setWaveformSizeAndOffsets(&small, EXPLICIT_INT16, 0, 1024, 0, 0, 0, 0, 0);
    }

    WfmSlotIdType ownId(int e, int k) const { return static_cast<WfmSlotIdType>(e * kSlotsEach + k + 1); }

    // Takes the executor's answers; true when the one it waits for came.
    void take(Executor& x)
    {
        Msg m;
        while (x.q.poll(&m)) {
            ASSERT_EQ(m.kind, KIND_REPLY);
            ++x.answers[m.id];
            switch (m.id) {
            case sig::SlotCreated:
                ASSERT_EQ(x.await, Await::Created);
                ASSERT_EQ(m.word(0), x.awaitSlot);
                x.live.insert(x.awaitSlot);
                x.await = Await::Nothing;
                ++answered;
                break;
            case sig::SlotDeleted:
                ASSERT_EQ(x.await, Await::Deleted);
                ASSERT_EQ(m.word(0), x.awaitSlot);
                x.live.erase(x.awaitSlot);
                x.await = Await::Nothing;
                ++answered;
                break;
            case sig::WriteGrant:
                ASSERT_EQ(x.await, Await::WriteGrant);
                ASSERT_EQ(m.word(1), x.awaitSlot);
                sendWriteDone(x.q.pid(), SDL_NULL, x.awaitSlot);
                x.await = Await::Nothing;
                ++answered;
                break;
            case sig::ReadGrant: {
                int32_t id = m.word(0);
                ASSERT_EQ(++grants[id], 1) << "a read granted twice";
                if (cancelledReads.count(id))
                    break;   // the cancellation gives the slots' reads back
                ASSERT_EQ(id, x.readReqId);
                ASSERT_EQ(x.await, Await::ReadGrant);
                sendReadDoneList(x.q.pid(), SDL_NULL, &x.readReqId, &x.readList);
                x.await = Await::Nothing;
                ++answered;
                break;
            }
            case sig::SetReadCancelled:
                ASSERT_EQ(x.await, Await::SetReadCancelled);
                ASSERT_EQ(m.word(0), x.readReqId);
                x.await = Await::Nothing;
                ++answered;
                break;
            case sig::AllSetReadsCancelled:
                ASSERT_EQ(x.await, Await::AllCancelled);
                x.await = Await::Nothing;
                ++answered;
                break;
            case sig::SlotsKilled:
                ASSERT_EQ(x.await, Await::Killed);
                x.live.clear();
                x.await = Await::Nothing;
                ++answered;
                break;
            case sig::WriteCancelled:   // the kill cancels the writes of each own slot
                ASSERT_EQ(x.await, Await::Killed);
                ASSERT_TRUE(x.live.count(m.word(0)));
                break;
            default:
                FAIL() << "unexpected answer " << m.id;
            }
        }
    }

    void expect(Executor& x, Await what, WfmSlotIdType slotId = 0)
    {
        x.await = what;
        x.awaitSlot = slotId;
        x.since = std::chrono::steady_clock::now();
        ++requests;
    }

    // One legal request of an executor that waits for nothing.
    void act(int e, Executor& x)
    {
        WfmSlotIdType mine = ownId(e, static_cast<int>(rng() % kSlotsEach));
        bool exists = x.live.count(mine) != 0;
        switch (rng() % 8) {
        case 0:
        case 1:
            if (!exists) {
                static const CreateSlotOptionsType options = doubleBuffered();
                sendCreateSlot(x.q.pid(), SDL_NULL, mine, &small, &options);
                expect(x, Await::Created, mine);
            } else {
                TimestampStructType ts(++transaction, static_cast<uint64_t>(e));
                sendWrite(x.q.pid(), SDL_NULL, mine, &ts, 0);
                expect(x, Await::WriteGrant, mine);
            }
            break;
        case 2:
        case 3:
        case 4: {
            x.readReqId = ++readReqIds;
            int count = 1 + static_cast<int>(rng() % 2);
            std::set<WfmSlotIdType> ids;
            while (static_cast<int>(ids.size()) < count) ids.insert(static_cast<WfmSlotIdType>(1 + rng() % kSlotIds));
            x.readList = SlotReqList();
            for (WfmSlotIdType id : ids) x.readList.slotIds[static_cast<size_t>(x.readList.numberOfSlots++)] = id;
            TimestampStructType none;
            sendRead(x.q.pid(), SDL_NULL, &x.readReqId, &x.readList, &none, 99999900);
            expect(x, Await::ReadGrant);
            x.idleTurns = 0;
            break;
        }
        case 5:
        case 6:
            if (exists) {
                sendDeleteSlot(x.q.pid(), SDL_NULL, mine);
                expect(x, Await::Deleted, mine);
            }
            break;
        default:
            sendKillSlots(x.q.pid(), SDL_NULL);
            expect(x, Await::Killed);
        }
    }

    // A read that waits long enough is cancelled one of three ways.
    void cancelRead(Executor& x)
    {
        cancelledReads.insert(x.readReqId);
        --requests;   // the read is answered by the cancellation
        switch (rng() % 3) {
        case 0:
            sendCancelSetRead(x.q.pid(), SDL_NULL, &x.readReqId, &x.readList);
            expect(x, Await::SetReadCancelled);
            break;
        case 1:
            sendCancelAllSetReads(x.q.pid(), SDL_NULL);
            expect(x, Await::AllCancelled);
            break;
        default:
            sendKillSlots(x.q.pid(), SDL_NULL);
            expect(x, Await::Killed);
        }
    }

    // Until every executor waits for nothing; reads still open are cancelled.
    void settleAll(Executor* xs)
    {
        for (;;) {
            bool busy = false;
            for (int e = 0; e < kExecutors; ++e) {
                Executor& x = xs[e];
                take(x);
                if (HasFatalFailure())
                    return;
                if (overdue(x)) {
                    ADD_FAILURE() << "executor " << e << ": an answer never came";
                    return;
                }
                if (x.await == Await::ReadGrant)
                    cancelRead(x);
                busy = busy || x.await != Await::Nothing;
            }
            if (!busy)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Until x has its answer; the others take theirs meanwhile, and cancel the reads
    // they wait for: a deletion waits for the grants a set holds while it waits for
    // another slot's data.
    void waitFor(Executor* xs, Executor& x)
    {
        while (x.await != Await::Nothing) {
            for (int e = 0; e < kExecutors; ++e) {
                take(xs[e]);
                if (xs[e].await == Await::ReadGrant)
                    cancelRead(xs[e]);
            }
            if (HasFatalFailure())
                return;
            if (overdue(x)) {
                ADD_FAILURE() << "an answer never came: " << static_cast<int>(x.await) << " slot " << x.awaitSlot
                              << " read " << x.readReqId;
                for (const std::string& line : log.lines()) ADD_FAILURE() << line;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    bool overdue(const Executor& x) const
    {
        return x.await != Await::Nothing && x.await != Await::ReadGrant &&
               std::chrono::steady_clock::now() - x.since > std::chrono::seconds(30);
    }

    std::mt19937 rng{20261214};
    WfmFacade small{WFMDATA_VECTOR, 1};
    uint64_t transaction = 0;
    int32_t readReqIds = 0;
    int requests = 0;   // each waits for one answer
    int answered = 0;
    std::map<int32_t, int> grants;
    std::set<int32_t> cancelledReads;   // their grants are ignored
};

TEST_F(SlotStress, EveryRequestIsAnsweredOnceAndTheMemoryComesBack)
{
    Executor xs[kExecutors];
    for (int step = 0; step < kSteps; ++step) {
        int e = static_cast<int>(rng() % kExecutors);
        Executor& x = xs[e];
        for (Executor& y : xs) take(y);
        ASSERT_FALSE(HasFatalFailure());
        if (x.await == Await::Nothing)
            act(e, x);
        else if (x.await == Await::ReadGrant && ++x.idleTurns > 3)
            cancelRead(x);
        else if (x.await != Await::ReadGrant)
            waitFor(xs, x);
        ASSERT_FALSE(HasFailure()) << "at step " << step;
    }
    // Wind down: open reads are cancelled, then every executor kills what it has.
    settleAll(xs);
    for (Executor& x : xs) {
        sendKillSlots(x.q.pid(), SDL_NULL);
        expect(x, Await::Killed);
    }
    settleAll(xs);
    ASSERT_FALSE(HasFailure());
    // Answers slot control sent before it created a slot for the test are in.
    syncSlotControl();
    for (Executor& x : xs) {
        take(x);
        EXPECT_TRUE(x.live.empty());
    }
    EXPECT_GT(requests, kSteps / 4) << "the draw asked too little";
    EXPECT_EQ(answered, requests);
}

}  // namespace
