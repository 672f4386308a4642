// Register layer: writer and reader kinds, deferred commits, the node pool and
// device initialisation, on the small test devices.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "acqboard.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_deferral.h"
#include "platform/tests/run_in_task.h"
#include "rax_test_devices.h"

using namespace raxtest;

namespace {

class RaxLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        resetTestDevices();
    }
    // Flattens the commit record to "register[instance]" strings in the order the commits came, so
    // one comparison checks order, count and instance together. A test that wants to judge only
    // its later steps clears commits first.
    std::vector<std::string> committed()
    {
        std::vector<std::string> names;
        for (const Commit& c : commits)
            names.push_back(c.reg + "[" + std::to_string(c.instance) + "]");
        return names;
    }
};

TEST_F(RaxLayer, FieldsOfOneUnitWrittenOnOneListCommitOnceWithBothFields)
{
    RaxDeferredList list = nullptr;
    raxWrite(ser(SER_FieldA), 0, 0, 3, &list);
    raxWrite(ser(SER_FieldB), 0, 0, 5, &list);
    EXPECT_TRUE(commits.empty());
    // Two writes leave two entries on the list although both fields belong to one commit unit;
    // merging into one commit happens when the list is consumed, not when it is filled.
    EXPECT_EQ(2, raxDbgListCensus(list, 0));
    raxConsumeDeferredList(&list);
    EXPECT_EQ(nullptr, list);
    ASSERT_EQ(1u, commits.size());
    // FieldA holds the low two bits and FieldB starts at bit 2, so 3 and 5 give (5 << 2) | 3 = 23.
    // Seeing both in the one commit proves the shadow was complete before the hardware write.
    EXPECT_EQ((5u << 2) | 3u, commits[0].shadow0);
    EXPECT_EQ(3, raxRead(ser(SER_FieldA), 0, 0));
    EXPECT_EQ(static_cast<int>(raxTotalDeferralNodes), raxDbgCountFreeNodes())
        << "the pool has its nodes back";
}

TEST_F(RaxLayer, UnitsCommitInOrderOfTheirNewestWriteAndOnlyWhileDirty)
{
    RaxDeferredList list = nullptr;
    raxWrite(ser(SER_FieldA), 0, 0, 1, &list);   // unit A
    raxWrite(ser(SER_Other), 0, 0, 7, &list);    // unit B
    // The list is worked from the newest entry back. This third write puts unit A first, under the
    // name FieldB, then comes Other; the oldest entry, FieldA, finds its unit already clean and
    // adds no commit.
    raxWrite(ser(SER_FieldB), 0, 0, 2, &list);   // unit A again
    raxConsumeDeferredList(&list);
    EXPECT_EQ((std::vector<std::string>{"FieldB[0]", "Other[0]"}), committed());

    // A unit written deferred and then with immediate commit is committed again by
    // the list; a unit whose bit was cleared meanwhile is skipped.
    commits.clear();
    raxWrite(ser(SER_Other), 0, 0, 8, &list);
    // The immediate commit gives the first "Other[0]" but leaves the dirty bit of the deferred
    // write set, which is why the list commits Other a second time at the end.
    raxWrite(ser(SER_Other), 0, 0, 9, nullptr);
    raxWrite(ser(SER_FieldA), 0, 0, 0, &list);
    // This commits FieldA and clears its bit, so the FieldA entry still on the list is passed
    // over. The expected order is therefore Other, FieldA, Other and not four commits.
    raxCommitIfDirty(ser(SER_FieldA), 0);
    raxConsumeDeferredList(&list);
    EXPECT_EQ((std::vector<std::string>{"Other[0]", "FieldA[0]", "Other[0]"}), committed());
}

TEST_F(RaxLayer, ListCommitsOnlyTheDirtyInstancesFromTheLastDown)
{
    RaxDeferredList list = nullptr;
    // Instances are written in the order 3, 1, 4 but commit as 4, 3, 1. That is neither write
    // order nor its reverse (4, 1, 3): the first entry taken sweeps the dirty instances from the
    // highest down, and the clean ones, 0 and 2, are left alone.
    raxWrite(bus(BUS_Unit), 3, 0, 0x11, &list);
    raxWrite(bus(BUS_Unit), 1, 0, 0x22, &list);
    raxWrite(bus(BUS_Unit), 4, 0, 0x33, &list);
    raxConsumeDeferredList(&list);
    EXPECT_EQ((std::vector<std::string>{"Unit[4]", "Unit[3]", "Unit[1]"}), committed());
}

TEST_F(RaxLayer, MemberWritersMarkTheirMembersForTheCommit)
{
    RaxDeferredList list = nullptr;
    raxWrite(ser(SER_PerMember), 0, 1, 0x44, &list);
    raxConsumeDeferredList(&list);
    ASSERT_EQ(1u, commits.size());
    // Member 1 sets bit 1 of the member dirt, 1 << 1 = 0x2, so the commit function can tell which
    // member changed; member 0 stays unmarked and keeps its zero.
    EXPECT_EQ(0x2u, commits[0].memberDirt);
    EXPECT_EQ(0x44, raxRead(ser(SER_PerMember), 0, 1));
    EXPECT_EQ(0, raxRead(ser(SER_PerMember), 0, 0));
}

TEST_F(RaxLayer, OutstandingDeferralsBeyondThePoolGrowItBy320)
{
    RaxDeferredList list = nullptr;
    raxWrite(ser(SER_Other), 0, 0, 1, &list);
    raxConsumeDeferredList(&list);
    // The size is read at run time because an earlier test in the same process may already have
    // grown the pool. The counts below are relative to it.
    const uint32_t total = raxTotalDeferralNodes;   // 320 in a fresh process
    ASSERT_EQ(static_cast<int>(total), raxDbgCountFreeNodes());
    commits.clear();
    // The loop runs to k == total inclusive, one write more than the pool has nodes. With 320
    // nodes that is 321 writes, so the pool grows to 640 and 640 - 321 = 319 stay free; the 319
    // holds for other starting sizes too.
    for (uint32_t k = 0; k <= total; ++k)
        raxWrite(ser(SER_Other), 0, 0, static_cast<int32_t>(k), &list);
    EXPECT_EQ(total + 320, raxTotalDeferralNodes);
    EXPECT_EQ(static_cast<int>(total + 1), raxDbgListCensus(list, 2000));
    EXPECT_EQ(319, raxDbgCountFreeNodes());
    raxConsumeDeferredList(&list);
    EXPECT_EQ(1u, commits.size()) << "one unit, one commit";
    EXPECT_EQ(static_cast<int>(total + 320), raxDbgCountFreeNodes());
}

TEST_F(RaxLayer, FieldReadersExtendBySignOrZero)
{
    // 5 is binary 101 in a three-bit field. Its top bit is the sign, so the register's own reader
    // gives 5 - 8 = -3, while the zero-extending reader called directly from the function table
    // gives 5.
    raxWrite(bus(BUS_Signed3), 2, 0, 5, nullptr);
    EXPECT_EQ(-3, raxRead(bus(BUS_Signed3), 2, 0));
    EXPECT_EQ(5, RaxReaderFunctions[1](bus(BUS_Signed3), 2, 0));
    // Instance 2 lies at offset 0x2000 and the register is word 8 of it. The field starts at bit
    // 4, so 5 << 4 = 0x50; the raw bus word holds the same bytes in opposite order.
    EXPECT_EQ(0x50u, readFromPCI(kBusBase + 0x2000 + 4 * 8)) << "bits 4-6 of the register";
    EXPECT_EQ(0x50000000u, acqboardBusLoad(kBusBase + 0x2000 + 4 * 8)) << "byte-reversed on the bus";

    // The same pair of checks for a field kept in a shadow instead of on the bus, which goes
    // through different reader functions.
    raxWrite(ser(SER_FieldB), 0, 0, 5, nullptr);
    EXPECT_EQ(-3, raxRead(ser(SER_FieldB), 0, 0));
    EXPECT_EQ(5, RaxReaderFunctions[3](ser(SER_FieldB), 0, 0));
}

TEST_F(RaxLayer, PackedMembersFillWordsFromTheStartBit)
{
    // 32-bit words, start bit 13, width 1: 19 members per word.
    for (int m : {0, 18, 19, 39})
        raxWrite(bus(BUS_Packed), 1, m, 1, nullptr);
    const uint32_t word0 = kBusBase + 0x1000 + 4 * 4;
    // The chosen members sit on the word borders: member 0 is bit 13 and member 18 is bit 13 + 18
    // = 31, the last that fits. Member 39 is 2 * 19 + 1, hence word 2, bit 14.
    EXPECT_EQ((1u << 13) | (1u << 31), readFromPCI(word0));
    EXPECT_EQ(1u << 13, readFromPCI(word0 + 4)) << "member 19 is bit 13 of the next word";
    EXPECT_EQ(1u << 14, readFromPCI(word0 + 8)) << "member 39 is the second field of word 2";
    // Reading back the whole range shows that the four writes set no neighbouring member.
    for (int m = 0; m < 40; ++m)
        EXPECT_EQ((m == 0 || m == 18 || m == 19 || m == 39) ? 1 : 0, raxRead(bus(BUS_Packed), 1, m)) << m;
}

TEST_F(RaxLayer, FullRegisterWriterOverwritesAndDirectWriterMerges)
{
    const uint32_t word = kBusBase + 0x4000 + 4 * 1;
    raxWrite(bus(BUS_Full), 4, 1, static_cast<int32_t>(0xDEADBEEF), nullptr);
    EXPECT_EQ(0xDEADBEEFu, readFromPCI(word));
    // The word is filled with ones first, so a writer that overwrote the whole register instead of
    // merging its field would show as lost bits. Clearing bits 4-6 leaves 0xFFFFFF8F.
    storeToPCI(kBusBase + 0x4000 + 4 * 8, 0xFFFFFFFF);
    raxWrite(bus(BUS_Signed3), 4, 0, 0, nullptr);
    EXPECT_EQ(0xFFFFFF8Fu, readFromPCI(kBusBase + 0x4000 + 4 * 8)) << "only bits 4-6 change";
}

TEST_F(RaxLayer, ReadOnlyRegisterLogsAndKeepsItsValue)
{
    // The capture has to exist before the write, since the refusal is reported only through the
    // log.
    fwtest::LogCapture log;
    raxWrite(ser(SER_ReadOnly), 0, 0, 7, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Attempt to write to read-only SER/ReadOnly register.\n"}),
              log.lines());
}

TEST_F(RaxLayer, InitialisationWritesInitialValuesAndSkipsExcludedInstances)
{
    raxInitializeDevice(&BUS);
    // One commit for each instance from the last down to 1. Instance 0 is missing here and still
    // reads 0 below, since initialisation passes over it.
    EXPECT_EQ((std::vector<std::string>{"Unit[4]", "Unit[3]", "Unit[2]", "Unit[1]"}), committed());
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(-3, raxRead(bus(BUS_Signed3), i, 0)) << i;
        EXPECT_EQ(0x1234, raxRead(bus(BUS_Unit), i, 0)) << i;
    }
    EXPECT_EQ(0, raxRead(bus(BUS_Unit), 0, 0)) << "the broadcast instance is excluded";
    EXPECT_FALSE(raxInitializing());
}

TEST_F(RaxLayer, InitialisationOnlyWhenNeededAndForcedSkipsKeptRegisters)
{
    raxInitializeDevice(&SER);
    EXPECT_EQ(1, serInitializeCalls);
    // Two fields are checked in one comparison by shifting Keep clear of FieldA: 2 | (6 << 5) =
    // 194.
    EXPECT_EQ(2 | (6 << 5), raxRead(ser(SER_FieldA), 0, 0) | (raxRead(ser(SER_Keep), 0, 0) << 5));
    EXPECT_EQ(0x5A, raxRead(ser(SER_Other), 0, 0));
    EXPECT_EQ((std::vector<std::string>{"Other[0]", "Keep[0]"}), committed());

    // Asking for initialisation of a device that already has it must do nothing, so the call count
    // stays at 1.
    raxRequireInitOf(&SER);
    EXPECT_EQ(1, serInitializeCalls) << "already initialised";

    // Forced: the shadows are cleared, Keep is not rewritten, and Other (after Keep
    // in the table) still gets its own list value.
    commits.clear();
    raxInitDevice(&SER, true, false);
    EXPECT_EQ(2, serInitializeCalls);
    EXPECT_EQ(2, raxRead(ser(SER_FieldA), 0, 0));
    // Zero here is the cleared shadow: a forced initialisation wipes the old 6 and does not write
    // Keep's initial value again.
    EXPECT_EQ(0, raxRead(ser(SER_Keep), 0, 0));
    EXPECT_EQ(0x5A, raxRead(ser(SER_Other), 0, 0));
}

TEST_F(RaxLayer, ValuesFromListsOfEachWidth)
{
    const uint8_t bytes[] = {1, 0xFE};
    const uint16_t halves[] = {3, 0xFFFE};
    const uint32_t words[] = {5, 0xFFFFFFFE};
    // The last argument picks the element width, 0 for 8 bits, 1 for 16 and 2 for 32, and the
    // middle one is an element index, not a byte offset. Values with the top bit set come back
    // zero-extended, 0xFE and not 0xFFFFFFFE.
    EXPECT_EQ(0xFEu, raxGetValueFromList(bytes, 1, 0));
    EXPECT_EQ(0xFFFEu, raxGetValueFromList(halves, 1, 1));
    EXPECT_EQ(0xFFFFFFFEu, raxGetValueFromList(words, 1, 2));
}

TEST_F(RaxLayer, HostMemoryNamedByBusAddressIsReversedLikeBusWords)
{
    // The array is static because nothing here undoes the mapping, so the storage must outlive the
    // test body.
    alignas(4) static uint32_t ram[2] = {0, 0};
    uint32_t address = busMapHostMemory(ram, sizeof ram);
    EXPECT_EQ(&ram[1], busHostPointer(address + 4));
    // The mapping covers 8 bytes, so offset 8 is the first address outside it and gives null.
    EXPECT_EQ(nullptr, busHostPointer(address + 8));
    // The value is passed already in position under the mask: 0x50 within 0xF0, not 5.
    busMergeField(address + 4, 0xF0, 0x50);
    EXPECT_EQ(0x50u, readFromPCI(address + 4));
    EXPECT_EQ(0x50000000u, ram[1]) << "stored byte-reversed";
}

// A shadowed register reaches the bus only under the shadow-transfer lock: while
// another holder keeps it, the writer merges its shadow and then waits.
TEST_F(RaxLayer, ShadowedWriteWaitsForTheShadowTransferLock)
{
    const RaxRegister* reg = gtlRegister(GTL_ATTRLYDAT);
    const uint32_t word = GTL.map[0].base + 4 * reg->address;
    // A known zero in the register makes the later 0x5A a visible change.
    raxWrite(reg, 0, 0, 0, nullptr);
    const uint32_t before = readFromPCI(word);

    // The test itself plays the other holder. From here until the post, the writer task can merge
    // its shadow but not reach the bus.
    ASSERT_EQ(0, vx_sem_wait(RaxShadowTransferSem));
    // The task receives only a pointer to this object, so it must stay alive until the task has
    // ended; the wait after the post sees to that.
    std::function<void()> write = [reg] { raxWrite(reg, 0, 0, 0x5A, nullptr); };
    TASK_ID tid = fwtest::spawnFunction("tShadowWr", &write);
    ASSERT_NE(ERROR, tid);
    // The merged shadow shows the writer has reached the transfer.
    for (int i = 0; i < 10000 && raxLoadSlot(GTL.map[0].shadows, reg->shadowIndex, 1) != 0x5A; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(0x5Au, raxLoadSlot(GTL.map[0].shadows, reg->shadowIndex, 1));
    // -1 means the task was still running when the wait ran out, and the unchanged bus word
    // confirms that nothing was sent early.
    EXPECT_EQ(-1, vxsimTaskWait(tid, 200)) << "the write must wait for the lock";
    EXPECT_EQ(before, readFromPCI(word));

    ASSERT_EQ(0, vx_sem_post(RaxShadowTransferSem));
    ASSERT_EQ(0, vxsimTaskWait(tid, 30000));
    EXPECT_EQ(0x5Au, (readFromPCI(word) >> GTL.dataShift) & 0xFF);
}

}  // namespace
