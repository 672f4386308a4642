// The set queue through the object's methods, against the scripted board end:
// what the worker sends once its first wait is over, merged at the head of the
// queue, the synchronous calls that empty the queue before their request, and
// the order kept when such a call and the worker send at the same time.
#include "database_fixture.h"

#include <atomic>
#include <thread>

namespace dbtest {
namespace {

struct Step {
    int32_t id;
    int32_t incrementType;
    CComVariant value;
};

struct Sent {
    uint32_t id, incrementType, valueTag;
    int64_t value;   // 32-bit values sign-extended; doubles as their bits
};

std::vector<Sent> setsSent(const std::vector<linkpeer::Request>& requests)
{
    std::vector<Sent> out;
    for (const auto& r : requests) {
        SetRequest s = parseSet(r.bytes);
        int64_t v = 0;
        for (uint8_t b : s.value) v = (v << 8) | b;
        if (s.value.size() == 4) v = static_cast<int32_t>(v);
        out.push_back({s.id, s.incrementType, s.valueTag, v});
    }
    return out;
}

TEST_F(DatabaseTest, QueuedSetsMergeOnlyAtTheHeadOfTheQueue)
{
    const int32_t a = kAddress, b = 0x7c054;   // gpibMgr_address and calMgr_store
    ASSERT_EQ(osv::kIsdbParamTable[osv::isdbRow(b)].id, b);
    double half = 0.5;
    uint64_t halfBits;
    std::memcpy(&halfBits, &half, 8);
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Sent> sent;
    } cases[] = {
        {"three relative steps", {{a, 1, CComVariant(LONG(1))}, {a, 1, CComVariant(LONG(1))}, {a, 1, CComVariant(LONG(1))}},
         {{uint32_t(a), 1, linkchunk::kIw, 3}}},
        {"a direct set between steps", {{a, 1, CComVariant(LONG(1))}, {a, 0, CComVariant(LONG(5))}, {a, 1, CComVariant(LONG(1))}},
         {{uint32_t(a), 0, linkchunk::kIw, 5}, {uint32_t(a), 1, linkchunk::kIw, 1}}},
        {"steps of two VARIANT types", {{a, 1, CComVariant(LONG(1))}, {a, 1, CComVariant(0.5)}},
         {{uint32_t(a), 1, linkchunk::kIw, 1}, {uint32_t(a), 1, linkchunk::tag('d', 'f', 0, 0), int64_t(halfBits)}}},
        {"another element between", {{a, 1, CComVariant(LONG(1))}, {b, 1, CComVariant(LONG(1))}, {a, 1, CComVariant(LONG(1))}},
         {{uint32_t(a), 1, linkchunk::kIw, 1}, {uint32_t(b), 1, linkchunk::kIw, 1}, {uint32_t(a), 1, linkchunk::kIw, 1}}},
    };
    std::recursive_mutex lock;
    for (const Case& c : cases) {
        size_t before = requestsOf(linktest::kSetKind).size();
        for (const Step& s : c.steps)
            ASSERT_EQ(S_OK, osv::TheSetQueue().Add(1, s.incrementType, s.id, -1, s.value)) << c.what;
        // Sends the whole queue, one request per SendNext, as the worker does.
        while (osv::TheSetQueue().SendNext(link, lock) > 0) {
        }
        auto all = setsSent(requestsOf(linktest::kSetKind));
        std::vector<Sent> got(all.begin() + static_cast<long>(before), all.end());
        ASSERT_EQ(got.size(), c.sent.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].id, c.sent[k].id) << c.what << " #" << k;
            EXPECT_EQ(got[k].incrementType, c.sent[k].incrementType) << c.what << " #" << k;
            EXPECT_EQ(got[k].valueTag, c.sent[k].valueTag) << c.what << " #" << k;
            EXPECT_EQ(got[k].value, c.sent[k].value) << c.what << " #" << k;
        }
    }
}

// A synchronous call drains the queue while the worker holds the link lock for its
// own send: the entry the drain took off must still go out before the one behind
// it, or a step behind a direct set of the same element is undone by that set.
TEST_F(DatabaseTest, ADrainWaitingForTheLinkLockIsNotOvertakenByTheWorker)
{
    const int32_t a = kAddress, b = 0x7c054;
    struct Case {
        const char* what;
        Step first, second;
    } cases[] = {
        {"a direct set, then a step of that element", {a, 0, CComVariant(LONG(5))}, {a, 1, CComVariant(LONG(1))}},
        {"steps of two parameters", {a, 1, CComVariant(LONG(2))}, {b, 1, CComVariant(LONG(-1))}},
    };
    for (const Case& c : cases) {
        const size_t before = requestsOf(linktest::kSetKind).size();
        ASSERT_EQ(S_OK, osv::TheSetQueue().Add(1, c.first.incrementType, c.first.id, -1, c.first.value)) << c.what;
        ASSERT_EQ(S_OK, osv::TheSetQueue().Add(1, c.second.incrementType, c.second.id, -1, c.second.value)) << c.what;
        std::recursive_mutex linkLock;
        std::atomic<bool> holding{false}, go{false}, workerDone{false}, drainDone{false};
        // The worker's pass: the link lock first, then SendNext under it.
        std::thread worker([&] {
            std::lock_guard<std::recursive_mutex> hold(linkLock);
            holding = true;
            while (!go) std::this_thread::yield();
            osv::TheSetQueue().SendNext(link, linkLock);
            workerDone = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return holding.load(); }, 20000)) << c.what;
        std::thread drain([&] {
            while (osv::TheSetQueue().SendNext(link, linkLock) > 0) {
            }
            drainDone = true;
        });
        // Taking the head off before the link lock shows as one entry left; give
        // the drain the time to do so (it must not).
        pumpUntil([&] { return osv::TheSetQueue().Size() < 2; }, 300);
        go = true;
        const bool ended = pumpUntil([&] { return workerDone && drainDone; }, 20000);
        worker.join();
        drain.join();
        ASSERT_TRUE(ended) << c.what;
        auto all = setsSent(requestsOf(linktest::kSetKind));
        ASSERT_EQ(all.size(), before + 2) << c.what;
        EXPECT_EQ(all[before].id, uint32_t(c.first.id)) << c.what;
        EXPECT_EQ(all[before].incrementType, uint32_t(c.first.incrementType)) << c.what;
        EXPECT_EQ(all[before].value, c.first.value.lVal) << c.what;
        EXPECT_EQ(all[before + 1].id, uint32_t(c.second.id)) << c.what;
        EXPECT_EQ(all[before + 1].value, c.second.value.lVal) << c.what;
        EXPECT_EQ(osv::TheSetQueue().Size(), 0) << c.what;
    }
}

TEST_F(DatabaseTest, TheWorkerWaitsTenSecondsUnlessASynchronousCallDrainsTheQueue)
{
    ASSERT_EQ(S_OK, db->SetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, CComVariant(LONG(7))));
    // The worker is in its first wait, which only release() ends: nothing goes out.
    ASSERT_TRUE(pumpUntil([&] { return !clock.waits().empty(); }, 20000));
    EXPECT_EQ(clock.waits().front(), osv::SetQueueWorker::kFirstWaitMs);
    EXPECT_EQ(osv::TheSetQueue().Size(), 1);
    EXPECT_TRUE(requestsOf(linktest::kSetKind).empty());

    // A fresh read sends the queued set first, then reads.
    nextRead(kAddress, -1, linktest::lifo(7, -1, 30, 1, ""));
    CComVariant v;
    ASSERT_EQ(S_OK, db->SyncGetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, &v));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 7);
    auto requests = linktest::LinkProxyTest::requestsAfterPowerUp(*peer);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, linktest::kSetKind);
    EXPECT_EQ(parseSet(requests[0].bytes).id, uint32_t(kAddress));
    EXPECT_EQ(requests[1].kind, linktest::kGall);

    // Once the first wait is over the worker sends what is queued, and polls every 5 ms.
    ASSERT_EQ(S_OK, db->SetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, CComVariant(LONG(9))));
    clock.release();
    ASSERT_TRUE(waitKind(linktest::kSetKind, 2));
    EXPECT_EQ(parseSet(requestsOf(linktest::kSetKind)[1].bytes).value, (Bytes{0, 0, 0, 9}));
    ASSERT_TRUE(pumpUntil([&] { return clock.waits().size() >= 3; }, 20000));
    EXPECT_EQ(clock.waits()[1], osv::SetQueueWorker::kPollMs);
}

TEST_F(DatabaseTest, SetValueChecksTheElementAgainstTheDictionary)
{
    // A scalar takes index -1 only; a per-channel parameter its four elements.
    EXPECT_EQ(S_OK, db->SetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, CComVariant(LONG(7))));
    EXPECT_EQ(E_INVALIDARG, db->SetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), 0, CComVariant(LONG(7))));
    ErrorSeen e = takeError();
    EXPECT_TRUE(e.present);
    EXPECT_EQ(e.description,
              "IDS_INVALID_ISDB_ID_ERROR(903): ISDB parameter id '158054' does not exist in database.");
    EXPECT_EQ(S_OK, db->SetISDBParamValue(1, ISDBPARAM_TYPE(kBandwidth), 3, CComVariant(LONG(1))));
    EXPECT_EQ(E_INVALIDARG, db->SetISDBParamValue(1, ISDBPARAM_TYPE(kBandwidth), 4, CComVariant(LONG(1))));
    // The other queued writes refuse the same without error information.
    EXPECT_EQ(E_FAIL, db->IncrementISDBParam(1, ISDBPARAM_TYPE(kAddress), 0, 1, ISDBINCREMENT_RELATIVE));
    EXPECT_EQ(E_FAIL, db->SetISDBParamString(1, ISDBPARAM_TYPE(kTimeUnits), 0, CComBSTR("s")));
    EXPECT_EQ(osv::TheSetQueue().Size(), 2);
}

TEST_F(DatabaseTest, ListIndexSetsCountOverEveryElement)
{
    // A, B, C with A and C valid and C current: C is at position 1 of the valid
    // ones, while setting position 1 selects B.
    const uint32_t A = 0x4004, B = 0x8004, C = 0xC004;
    nextRead(kRepet, -1, eifo(int32_t(C), 0x5, {A, B, C}));
    LONG position = -1;
    ASSERT_EQ(S_OK, db->GetISDBParamListIndex(1, ISDBPARAM_TYPE(kRepet), -1, &position));
    EXPECT_EQ(position, 1);
    ASSERT_EQ(S_OK, db->SetISDBParamListIndex(1, ISDBPARAM_TYPE(kRepet), -1, 1));
    EXPECT_EQ(E_FAIL, db->SetISDBParamListIndex(1, ISDBPARAM_TYPE(kRepet), -1, 3));
    std::recursive_mutex lock;
    osv::TheSetQueue().SendNext(link, lock);
    auto sets = requestsOf(linktest::kSetKind);
    ASSERT_EQ(sets.size(), 1u);
    SetRequest s = parseSet(sets[0].bytes);
    EXPECT_EQ(s.incrementType, 0u);
    EXPECT_EQ(s.value, linkpeer::be32(B));

    // The synchronous form sends what is queued first, then its own set at once.
    ASSERT_EQ(S_OK, db->IncrementISDBParam(1, ISDBPARAM_TYPE(kAddress), -1, 1, ISDBINCREMENT_RELATIVE));
    nextRead(kRepet, -1, eifo(int32_t(C), 0x5, {A, B, C}));
    ASSERT_EQ(S_OK, db->SyncSetISDBParamListIndex(1, ISDBPARAM_TYPE(kRepet), -1, 0));
    sets = requestsOf(linktest::kSetKind);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(parseSet(sets[1].bytes).id, uint32_t(kAddress));
    EXPECT_EQ(parseSet(sets[2].bytes).value, linkpeer::be32(A));
}

}  // namespace
}  // namespace dbtest
