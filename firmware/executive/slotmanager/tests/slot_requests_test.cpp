// The records the request and reply functions post (sizes and word positions), the
// scan of a slot list, and the generated samples of a simulated write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "platform/test_signal.h"
#include "run_in_task.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

// The two pids differ so that a record with sender and receiver swapped fails the comparison of
// words 3 and 4.
constexpr SDL_PId kSender = 0x51;
constexpr SDL_PId kReceiver = 0x52;

// One posted record as raw bytes, indexed in 32-bit words from its start. Words 0, 3 and 4 hold
// the id, sender and receiver, and the parameters begin at word 5, byte 20.
struct Received {
    std::vector<uint8_t> bytes;
    int32_t word(int k) const
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + 4 * k, 4);
        return v;
    }
    // The index still counts 32-bit words, so a 64-bit value covers words k and k + 1. The copy
    // through memcpy matters because word 7, for example, is byte 28, which is not aligned for a
    // uint64_t.
    uint64_t u64At(int k) const
    {
        uint64_t v;
        std::memcpy(&v, bytes.data() + 4 * k, 8);
        return v;
    }
};

// Takes the next record without waiting, so the sender must have posted it already. On an empty
// queue the expectation fails and the result holds no bytes, which word() does not check for.
Received receive(MSG_Q_ID q)
{
    std::vector<uint8_t> buf(SDT_MAX_RECORD);
    int n = msgQReceive(q, reinterpret_cast<char*>(buf.data()), SDT_MAX_RECORD, NO_WAIT);
    EXPECT_GT(n, 0) << "nothing was posted";
    buf.resize(n > 0 ? n : 0);
    return {buf};
}

// The occupied cells hold ids that differ from their indexes, 4 in cell 3 and 19 in cell 17, so a
// record that carried the index in place of the id would not match.
SlotReqList sampleList()
{
    SlotReqList list(2, SlotReqArray());
    list.slotIds[3] = 4;
    list.slotIds[17] = 19;
    return list;
}

// A list takes 24 words: the count, then all 23 cells, the empty ones included. With firstWord 6,
// cell 3 is word 10 and the last cell is word 29.
void expectList(const Received& r, int firstWord, const SlotReqList& list)
{
    EXPECT_EQ(r.word(firstWord), list.numberOfSlots);
    for (int k = 0; k < 23; ++k) EXPECT_EQ(r.word(firstWord + 1 + k), list.slotIds[k]) << "cell " << k;
}

// Puts a queue of its own in slotMgr_env_mq, where the request functions post, so each test reads
// back exactly what it sent.
class SlotRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = slotMgr_env_mq;
        queue = msgQCreate(8, SDT_MAX_RECORD, MSG_Q_FIFO);
        slotMgr_env_mq = queue;
    }
    void TearDown() override
    {
        // The global gets its old queue back before this one is deleted, so it never names a
        // deleted queue.
        slotMgr_env_mq = saved;
        msgQDelete(queue);
    }
    MSG_Q_ID saved = nullptr;
    MSG_Q_ID queue = nullptr;
};

// Sends each request once and compares its size, header and parameter words. The senders and
// checks hold references to the locals above the table, so those must outlive the loop.
TEST_F(SlotRequests, EachRecordHasItsSizeAndWords)
{
    const SlotReqList list = sampleList();
    const TimestampStructType ts(0x1122334455667788ull, 0x99aabbccddeeff01ull);
    const int32_t readReqId = 42;
    const CreateSlotOptionsType options(1, 0, 1, 0);
    WfmFacade waveform(WFMDATA_VECTOR, 1);

    struct Case {
        const char* name;
        std::function<void()> send;
        int32_t id;
        int size;
        std::function<void(const Received&)> check;
    };
    auto tsAt = [&](int w) {
        // The word index is captured by value because it is a parameter of the outer lambda and is
        // gone when the check runs. The second counter lies two words after the first.
        return [&, w](const Received& r) {
            EXPECT_EQ(r.u64At(w), ts.acquisitionCounter);
            EXPECT_EQ(r.u64At(w + 2), ts.transactionId);
        };
    };
    const Case cases[] = {
        {"CancelSetRead", [&] { sendCancelSetRead(kSender, kReceiver, &readReqId, &list); }, sig::CancelSetRead, 120,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 42);
             expectList(r, 6, list);
         }},
        {"CancelWrite", [&] { sendCancelWrite(kSender, kReceiver, 7); }, sig::CancelWrite, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 7); }},
        {"CancelAllSetReads", [&] { sendCancelAllSetReads(kSender, kReceiver); }, sig::CancelAllSetReads, 20,
         [](const Received&) {}},
        {"CreateSlot", [&] { sendCreateSlot(kSender, kReceiver, 3, &waveform, &options); }, sig::CreateSlot, 44,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 3);
             EXPECT_EQ(xWordToPointer(static_cast<uint32_t>(r.word(6))), &waveform) << "a handle of the set";
             EXPECT_EQ((std::vector<int32_t>{r.word(7), r.word(8), r.word(9), r.word(10)}),
                       (std::vector<int32_t>{1, 0, 1, 0}));
         }},
        {"DeleteSlot", [&] { sendDeleteSlot(kSender, kReceiver, 9); }, sig::DeleteSlot, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 9); }},
        {"KillSlots", [&] { sendKillSlots(kSender, kReceiver); }, sig::KillSlots, 20, [](const Received&) {}},
        {"ReadDone", [&] { sendReadDone(kSender, kReceiver, 5, &readReqId); }, sig::ReadDone, 28,
         [](const Received& r) {
             EXPECT_EQ(r.word(5), 5);
             EXPECT_EQ(r.word(6), 42);
         }},
        {"ReadDoneList", [&] { sendReadDoneList(kSender, kReceiver, &readReqId, &list); }, sig::ReadDoneList, 120,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 42);
             expectList(r, 6, list);
         }},
        {"Read", [&] { sendRead(kSender, kReceiver, &readReqId, &list, &ts, 99999900); }, sig::Read, 148,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 42);
             expectList(r, 6, list);
             // Timestamps start at a multiple of eight bytes counted from the parameters, not from
             // the record. The request id and list take 100 bytes, so one pad word brings the
             // timestamp to byte 104, which is word 31.
             EXPECT_EQ(r.word(30), 0) << "the pad";
             tsAt(31)(r);
             // The parameters up to here take 124 bytes, while the 148-byte record has 128 after
             // its header. The one word behind the timeout is not compared.
             EXPECT_EQ(r.word(35), 99999900);
         }},
        {"RegisterReadAllBuffers", [&] { sendRegisterReadAllBuffers(kSender, kReceiver, &list); },
         sig::RegisterReadAllBuffers, 116, [&](const Received& r) { expectList(r, 5, list); }},
        {"UnregisterReadAllBuffers", [&] { sendUnregisterReadAllBuffers(kSender, kReceiver, &list); },
         sig::UnregisterReadAllBuffers, 116, [&](const Received& r) { expectList(r, 5, list); }},
        {"Write", [&] { sendWrite(kSender, kReceiver, 2, &ts, 0x77); }, sig::Write, 52,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 2);
             EXPECT_EQ(r.word(6), 0) << "the pad";
             tsAt(7)(r);
             EXPECT_EQ(r.word(11), 0x77);
         }},
        {"WriteList", [&] { sendWriteList(kSender, kReceiver, &list, &ts); }, sig::WriteList, 132,
         [&](const Received& r) {
             expectList(r, 5, list);
             // No pad is needed here: the list alone takes 96 bytes, already a multiple of eight,
             // so the timestamp follows directly at word 29.
             tsAt(29)(r);
         }},
        {"WriteDone", [&] { sendWriteDone(kSender, kReceiver, 6); }, sig::WriteDone, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 6); }},
        {"WriteDoneList", [&] { sendWriteDoneList(kSender, kReceiver, &list); }, sig::WriteDoneList, 116,
         [&](const Received& r) { expectList(r, 5, list); }},
        {"UpdateTimestamp", [&] { sendUpdateTimestamp(kSender, kReceiver, 8, &ts); }, sig::UpdateTimestamp, 44,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 8);
             EXPECT_EQ(r.word(6), 0) << "the pad";
             tsAt(7)(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        Received r = receive(queue);
        // The size is asserted, not just expected, because the checks below read words at fixed
        // positions and would run past the end of a shorter record.
        ASSERT_EQ(static_cast<int>(r.bytes.size()), c.size);
        EXPECT_EQ(r.word(0), c.id);
        EXPECT_EQ(static_cast<SDL_PId>(r.word(3)), kSender);
        EXPECT_EQ(static_cast<SDL_PId>(r.word(4)), kReceiver);
        c.check(r);
    }
}

// Fills the queue to its depth of eight and sends a ninth request from another task, which must
// block and lose nothing.
TEST_F(SlotRequests, RequestsWaitForRoomInAFullQueue)
{
    for (int k = 0; k < 8; ++k) sendKillSlots(kSender, kReceiver);
    std::atomic<bool> sent{false};
    std::function<void()> body = [&] {
        sendCancelWrite(kSender, kReceiver, 11);
        sent = true;
    };
    TASK_ID tid = fwtest::spawnFunction("tSender", &body);
    ASSERT_NE(tid, ERROR);
    // Gives the sender task time to run into the full queue; without the delay the flag could be
    // false merely because the task had not started.
    taskDelay(2);
    EXPECT_FALSE(sent.load()) << "the send waits while the queue is full";
    for (int k = 0; k < 8; ++k) EXPECT_EQ(receive(queue).word(0), sig::KillSlots);
    // The task must end before the last receive, which does not wait, and before body and sent,
    // which it uses by reference, go out of scope.
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
    EXPECT_TRUE(sent.load());
    EXPECT_EQ(receive(queue).word(5), 11);
}

// Unlike the requests, replies find their queue through the receiver's pid, so the queue is
// registered first. Their sender word is the environment's pid.
TEST(SlotReplies, RepliesCarryTheEnvironmentAndTheirWords)
{
    MSG_Q_ID q = msgQCreate(4, SDT_MAX_RECORD, MSG_Q_FIFO);
    SDL_PId receiver = xRegisterQueue(q);
    const TimestampStructType ts(5, 6);
    SlotDataList data(2, SlotDataArray());
    data.slotData[3] = 0xabc;
    data.slotData[17] = 0xdef;
    const int32_t readReqId = 100;
    WfmFacade waveform(WFMDATA_VECTOR, 1);

    struct Case {
        const char* name;
        std::function<void()> send;
        int32_t id;
        int size;
        std::function<void(const Received&)> check;
    };
    const Case cases[] = {
        {"AllSetReadsCancelled", [&] { sendAllSetReadsCancelled(receiver); }, sig::AllSetReadsCancelled, 20,
         [](const Received&) {}},
        {"SetReadCancelled", [&] { sendSetReadCancelled(receiver, &readReqId); }, sig::SetReadCancelled, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 100); }},
        {"ReadGrant", [&] { sendReadGrant(receiver, &readReqId, &ts, &data); }, sig::ReadGrant, 140,
         [&](const Received& r) {
             EXPECT_EQ(r.word(5), 100);
             EXPECT_EQ(r.word(6), 0) << "the pad";
             EXPECT_EQ(r.u64At(7), 5u);
             EXPECT_EQ(r.u64At(9), 6u);
             EXPECT_EQ(r.word(11), 2);
             // The list starts at word 11 with its count, so cell k is word 12 + k: cell 17 is
             // word 29, and cell 22 is word 34, the last of the 140-byte record.
             EXPECT_EQ(r.word(11 + 1 + 3), 0xabc);
             EXPECT_EQ(r.word(11 + 1 + 17), 0xdef);
             EXPECT_EQ(r.word(34), 0) << "the last cell";
         }},
        {"SlotCreated", [&] { sendSlotCreated(receiver, 12); }, sig::SlotCreated, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 12); }},
        {"SlotDeleted", [&] { sendSlotDeleted(receiver, 13); }, sig::SlotDeleted, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 13); }},
        {"SlotsKilled", [&] { sendSlotsKilled(receiver); }, sig::SlotsKilled, 20, [](const Received&) {}},
        {"WriteCancelled", [&] { sendWriteCancelled(receiver, 14); }, sig::WriteCancelled, 24,
         [](const Received& r) { EXPECT_EQ(r.word(5), 14); }},
        {"WriteGrant", [&] { sendWriteGrant(receiver, &waveform, 15); }, sig::WriteGrant, 28,
         [&](const Received& r) {
             EXPECT_EQ(xWordToPointer(static_cast<uint32_t>(r.word(5))), &waveform);
             EXPECT_EQ(r.word(6), 15);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        Received r = receive(q);
        ASSERT_EQ(static_cast<int>(r.bytes.size()), c.size);
        EXPECT_EQ(r.word(0), c.id);
        EXPECT_EQ(static_cast<SDL_PId>(r.word(3)), sdtEnvPid());
        EXPECT_EQ(static_cast<SDL_PId>(r.word(4)), receiver);
        c.check(r);
    }
    xUnregisterQueue(receiver);
    msgQDelete(q);
}

// The count limits how many occupied cells are reported, not how many cells are looked at. With
// count 2 and ids in cells 3 and 17, the empty cells between them use up none of it.
TEST(SlotLists, CellsInOrderEmptyOnesSkippedUpToTheCount)
{
    struct Case {
        const char* name;
        int32_t count;
        std::vector<std::pair<int, int32_t>> cells;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"two named in cells 3 and 17", 2, {{3, 4}, {17, 19}}, {4, 19}},
        {"a count above the occupied cells", 3, {{3, 4}, {17, 19}}, {4, 19}},
        {"the count stops the scan", 1, {{3, 4}, {17, 19}}, {4}},
        {"cell 22 is the last", 5, {{0, 1}, {22, 22}}, {1, 22}},
        {"a count below 1 names none", 0, {{3, 4}}, {}},
        {"a negative count names none", -1, {{3, 4}}, {}},
    };
    for (const Case& c : cases) {
        SlotReqList list(c.count, SlotReqArray());
        for (auto [cell, id] : c.cells) list.slotIds[cell] = id;
        std::vector<int32_t> seen;
        forEachListedSlot(list, [&](WfmSlotIdType id) {
            seen.push_back(id);
            return true;
        });
        EXPECT_EQ(seen, c.expected) << c.name;
    }
    for (int k = 0; k <= 22; ++k) {
        EXPECT_EQ(slotIdToNum(k), k);
        EXPECT_EQ(numToSlotId(k), k);
    }
}

// Compares the samples written through the waveform with a direct wfmGet of the same length,
// offset and random seed.
TEST(GeneratedWfmData, FillsTheCurveStorageWithTheTestSignalAndOffset)
{
    setupTestSig();
    constexpr int kStorageBytes = 1000;
    constexpr int16_t kGuard = 0x5a5a;
    // Four guard samples follow the 500 that the waveform is told about, so a write past the 1000
    // bytes shows up at indexes 500 to 503.
    std::vector<int16_t> storage(kStorageBytes / 2 + 4, kGuard);
    WfmFacade waveform(WFMDATA_VECTOR, 1);
    setWaveformSizeAndOffsets(&waveform, EXPLICIT_INT16, 0, kStorageBytes / 2, 0, 0, 0, 0, 0);
    wfmSetAllCurveBufferPtrs(&waveform, storage.data(), kStorageBytes);

    // The noise starts at a random place: the same seed gives the same one.
    std::vector<int16_t> expected(kStorageBytes / 2);
    std::srand(7);
    wfmGet(expected.data(), static_cast<int32_t>(expected.size()), 300);
    // Read after the direct call above, so the difference of one counts just the call made by
    // writeGeneratedWfmData.
    int callsBefore = wfmGetCount;
    std::srand(7);
    writeGeneratedWfmData(&waveform, 300);
    EXPECT_EQ(wfmGetCount, callsBefore + 1);
    EXPECT_EQ(std::vector<int16_t>(storage.begin(), storage.begin() + 500), expected) << "500 samples";
    for (size_t k = 500; k < storage.size(); ++k) EXPECT_EQ(storage[k], kGuard) << "sample " << k;

    std::vector<int16_t> withoutOffset(500);
    std::srand(7);
    wfmGet(withoutOffset.data(), 500, 0);
    // Seed and length are the same as before and only the offset changes, from 300 to 0, so a
    // difference can't come from the noise.
    EXPECT_NE(withoutOffset, expected) << "the offset shows in the samples";

    // The dump switch works once.
    // The set's dump goes to the console, one "setType" line per dump.
    testing::internal::CaptureStdout();
    // The first write dumps the header and clears the switch; the second finds it at 0 and prints
    // nothing, which leaves one line in the captured output.
    dumpHeaderDebug = 1;
    writeGeneratedWfmData(&waveform, 0);
    EXPECT_EQ(dumpHeaderDebug, 0);
    writeGeneratedWfmData(&waveform, 0);
    const std::string dumped = testing::internal::GetCapturedStdout();
    size_t dumps = 0;
    for (size_t at = dumped.find("setType =="); at != std::string::npos; at = dumped.find("setType ==", at + 1)) ++dumps;
    EXPECT_EQ(dumps, 1u);
}

}  // namespace
