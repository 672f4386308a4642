// The math area's hookup and the hand-over of compiled programs, kills and up-map
// lists to the math block, driven through committed values and the block's fetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "math_map_fixture.h"
#include "paramdb/dbms_byte_order.h"
#include "mathmeas/runtime/tests/program_shape_check.h"
#include "waveform/wfm_facade.h"

using namespace mathtest;
using namespace mathmap;

namespace {

constexpr int32_t kMath1Item = 100;
constexpr int32_t kMath1Active = 4;   // wfmMgr_activationState element of math 1

uint32_t newProgram(const char* text) { return mathProgramRegister(mathMeasProgramOfText(text)); }
bool live(uint32_t handle) { return mathProgramFind(handle) != nullptr; }
bool sent(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The kill block as a client writes it: big-endian count and slot identifiers.
std::vector<uint8_t> killBlock(uint16_t count, std::vector<uint32_t> slots)
{
    std::vector<uint8_t> bytes(80, 0);
    dbmsPutBE16(bytes.data(), count);
    for (size_t i = 0; i < slots.size() && i < 19; ++i)
        dbmsPutBE32(bytes.data() + 4 + 4 * i, slots[i]);
    return bytes;
}

class MathHandoverTest : public MathMapFixture {
protected:
    void defineMath1(uint32_t handle)
    {
        set(mathWfmMgr_parsedExprMathPtr, 0, static_cast<int32_t>(handle));
    }
    void activateMath1(int16_t state) { set(wfmMgr_activationState, kMath1Active, state); }
    void requestKills(std::vector<uint32_t> slots)
    {
        putBlock(mathmeasWfmMgr_KillRequests, killBlock(static_cast<uint16_t>(slots.size()), slots));
        commit({{mathmeasWfmMgr_KillRequests, -1}});
    }
    std::vector<uint32_t> killItem()
    {
        const auto& k = item<MathMeas_RTL_KillRequests>(MATHMEAS_KILL_ITEM);
        return std::vector<uint32_t>(k.slot, k.slot + k.count);
    }
};

class MathAreaWithoutFunctionsTest : public MathMapFixture {
protected:
    int32_t createMappingFcns() const override { return 0; }
};

}  // namespace

TEST_F(MathHandoverTest, HookupBuildsTheCatalogueWithItsInitialRecords)
{
    EXPECT_EQ(transformers, 423);
    std::vector<int32_t> ids;
    for (int32_t k = 0; k < TheMathMeasRtlDataList.count(); ++k)
        ids.push_back(TheMathMeasRtlDataList.itemAt(k)->getId());
    std::vector<int32_t> expected = {100, 101, 102, 103, 200, 201, 202, 203, 204, 205, 206, 207, 208, 300, 600,
                                     700, 800, 801, 802, 803, 900, 901, 902, 903};
    for (int32_t k = 0; k < 9; ++k)
        expected.push_back(1000 + k);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(TheMathMeasRtlDataList.getCppNetMgr(), &TheMathCppNetMgr);
    EXPECT_EQ(TheMathMeasRtlDataList.retriveRtlDataElement(900)->getSize(), 160);
    EXPECT_EQ(TheMathMeasRtlDataList.retriveRtlDataElement(1000)->getSize(), 176);
    EXPECT_EQ(TheMathMeasRtlDataList.retriveRtlDataElement(600)->getSize(), 80);

    // Slot 0 starts with flag 1; the others follow the factory activation (all off).
    EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(200).activationFlag, 1);
    for (int32_t id : {100, 103, 201, 208, 300}) {
        EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(id).activationFlag, 0) << id;
        EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(id).program, 0u) << id;
    }
    // Slot 0's item goes down with its first request, not at power-up.
    EXPECT_FALSE(sent(powerUpIds, 200));
    set(measMgr_doImmedMeas, -1, START);
    EXPECT_TRUE(sent(deliver(), 200));
    EXPECT_TRUE(runs(200));
}

TEST_F(MathAreaWithoutFunctionsTest, SwitchOffBeforeHookupLeavesTheListEmptyButBound)
{
    EXPECT_EQ(transformers, 0);
    EXPECT_EQ(TheMathMeasRtlDataList.count(), 0);
    EXPECT_EQ(TheMathMeasRtlDataList.getCppNetMgr(), &TheMathCppNetMgr);
    EXPECT_TRUE(powerUpIds.empty());
}

TEST_F(MathHandoverTest, TwoDefinitionsBetweenDeliveriesDestroyTheFirstAndDeliverTheSecond)
{
    activateMath1(1);
    deliver();
    const uint32_t first = newProgram("CH1"), second = newProgram("CH2");
    defineMath1(first);
    defineMath1(second);
    EXPECT_FALSE(live(first)) << "superseded before delivery";
    EXPECT_TRUE(live(second));

    const std::vector<int32_t> ids = deliver();
    EXPECT_TRUE(sent(ids, kMath1Item));
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), second);
    EXPECT_TRUE(hasShapeOf(TheMathCppNetMgr.heldProgram(0), "CH2"));
    EXPECT_TRUE(mathProgramIsAdopted(second));
    EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(kMath1Item).program, 0u) << "the handshake cleared the word";
    EXPECT_TRUE(runs(kMath1Item));

    // The same handle written again while its delivery is pending destroys nothing.
    const uint32_t third = newProgram("CH3");
    defineMath1(third);
    defineMath1(third);
    EXPECT_TRUE(live(third));
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), third);
    EXPECT_FALSE(live(second)) << "the block released the program it replaced";
}

// One owner per program: the block keeps a replaced program while an executor
// still runs it, and gives it up once, when the net manager is done with it.
TEST_F(MathHandoverTest, AReplacedProgramLivesUntilItsExecutorIsDoneWithIt)
{
    activateMath1(1);
    const uint32_t running = newProgram("MATH1=CH1");
    defineMath1(running);
    deliver();
    MathMeas_RTL_Data* program = fetchTopologicalExprChangeMapperData(kMath1Item);
    ASSERT_NE(program, nullptr);
    mathProgramGivenToExecutor(program);

    const uint32_t newer = newProgram("MATH1=CH2");
    defineMath1(newer);
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), newer);
    EXPECT_TRUE(live(running)) << "its executor has not stopped yet";
    EXPECT_TRUE(hasShapeOf(program, "MATH1=CH1"));

    const int32_t before = mathProgramCount();
    deleteRTLData(program);
    EXPECT_FALSE(live(running));
    EXPECT_EQ(mathProgramCount(), before - 1);

    // The target's current program outlives its executor, for the next activation.
    MathMeas_RTL_Data* current = fetchTopologicalExprChangeMapperData(kMath1Item);
    mathProgramGivenToExecutor(current);
    deleteRTLData(current);
    EXPECT_TRUE(live(newer));
    activateMath1(0);
    deliver();
    activateMath1(1);
    deliver();
    EXPECT_EQ(fetchTopologicalExprChangeMapperData(kMath1Item), current) << "handed over again, not adopted twice";
    EXPECT_EQ(mathProgramCount(), before - 1);
}

TEST_F(MathHandoverTest, ADefinitionWhileOffWaitsUntilTheWaveformIsTurnedOn)
{
    const uint32_t older = newProgram("CH1"), newer = newProgram("CH1*2");
    defineMath1(older);
    defineMath1(newer);
    EXPECT_FALSE(sent(deliver(), kMath1Item)) << "not opened while off";
    EXPECT_TRUE(live(older)) << "never stored, so never the mapper's to destroy";

    activateMath1(1);
    const std::vector<int32_t> ids = deliver();
    EXPECT_TRUE(sent(ids, kMath1Item));
    EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(kMath1Item).activationFlag, 1);
    EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(kMath1Item).program, newer);
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), newer);

    // Off: flag 0, the word unchanged (nothing pending).
    activateMath1(0);
    EXPECT_TRUE(sent(deliver(), kMath1Item));
    EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(kMath1Item).activationFlag, 0);
    EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(kMath1Item).program, 0u);
    EXPECT_FALSE(runs(kMath1Item));
}

TEST_F(MathHandoverTest, ReactivatingADeliveredMathNeitherDestroysNorAdoptsItAgain)
{
    const uint32_t program = newProgram("CH1+CH2");
    defineMath1(program);
    activateMath1(1);
    deliver();
    ASSERT_EQ(TheMathCppNetMgr.heldHandle(0), program);
    MathMeas_RTL_Data* held = TheMathCppNetMgr.heldProgram(0);

    for (int round = 0; round < 2; ++round) {
        activateMath1(0);
        deliver();
        activateMath1(1);
        EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(kMath1Item).program, 0u) << "an adopted handle is not handed over";
        deliver();
        EXPECT_EQ(receivedRecord<MathMeas_RTL_Data_Pointer>(kMath1Item).activationFlag, 1);
        EXPECT_TRUE(runs(kMath1Item));
    }
    EXPECT_TRUE(live(program));
    EXPECT_EQ(TheMathCppNetMgr.heldProgram(0), held);
}

TEST_F(MathHandoverTest, UnknownStaleOrAnotherTargetsHandlesAreNeitherStoredNorDestroyed)
{
    activateMath1(1);
    set(wfmMgr_activationState, 5, static_cast<int16_t>(1));   // math 2
    deliver();
    const uint32_t pending = newProgram("CH1");
    defineMath1(pending);

    const uint32_t stale = newProgram("CH4");
    ASSERT_TRUE(mathProgramDestroy(stale));
    const uint32_t elsewhere = newProgram("CH3");
    set(mathWfmMgr_parsedExprMathPtr, 1, static_cast<int32_t>(elsewhere));   // pending in math 2's item
    for (uint32_t bad : {0x7FFF00FFu, stale, elsewhere}) {
        SCOPED_TRACE(bad);
        defineMath1(bad);
        EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(kMath1Item).program, pending);
        EXPECT_TRUE(live(pending));
        EXPECT_TRUE(live(elsewhere));
    }
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), pending);
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(1), elsewhere);

    // Math 2's adopted program written into math 1 is the block's already.
    defineMath1(elsewhere);
    EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(kMath1Item).program, 0u);
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), pending);
    EXPECT_TRUE(live(elsewhere));
}

TEST_F(MathHandoverTest, MeasurementSlotsAndTheHistogramFollowTheSameRule)
{
    // Slot 3 (element 14) and the histogram (element 20).
    const uint32_t meas = newProgram("rise(CH1)"), histo = newProgram("histo(CH2)");
    set(measMgr_parsedExprMeasPtr, 3, static_cast<int32_t>(meas));
    set(histogram_parsedExprHistoPtr, -1, static_cast<int32_t>(histo));
    EXPECT_TRUE(deliver().empty()) << "both targets are off";
    set(wfmMgr_activationState, 14, static_cast<int16_t>(1));
    set(wfmMgr_activationState, 20, static_cast<int16_t>(1));
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(4 + 3), meas);
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(MATHMEAS_HISTO_TARGET), histo);

    // Slot 0 takes its program with each request, never on DONE.
    const uint32_t immediate = newProgram("freq(CH1)");
    set(measMgr_parsedExprMeasPtr, 0, static_cast<int32_t>(immediate));
    set(measMgr_doImmedMeas, -1, DONE);
    EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(200).program, 0u);
    set(measMgr_doImmedMeas, -1, START);
    EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(200).program, immediate);
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(4), immediate);
}

TEST_F(MathHandoverTest, KillRequestsMergeUntilDeliveredAndThenStartAfresh)
{
    requestKills({5, 13});
    requestKills({13, 22});
    EXPECT_EQ(killItem(), (std::vector<uint32_t>{5, 13, 22}));
    deliver();
    EXPECT_EQ(item<MathMeas_RTL_KillRequests>(MATHMEAS_KILL_ITEM).count, 0) << "the handshake zeroed the count";
    requestKills({8});
    EXPECT_EQ(killItem(), (std::vector<uint32_t>{8}));
}

TEST_F(MathHandoverTest, AClientWrittenKillCountNeverRunsPastTheNineteenEntries)
{
    // Copied: a count of 300 over a full block.
    std::vector<uint32_t> many;
    for (uint32_t s = 100; s < 119; ++s)
        many.push_back(s);
    putBlock(mathmeasWfmMgr_KillRequests, killBlock(300, many));
    commit({{mathmeasWfmMgr_KillRequests, -1}});
    EXPECT_EQ(killItem(), many);

    // Merged: 19 listed, more distinct ones come.
    requestKills({200, 201, 202});
    EXPECT_EQ(killItem(), many);
    deliver();

    // A short block reads as zero past its end.
    putBlock(mathmeasWfmMgr_KillRequests, {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05});
    commit({{mathmeasWfmMgr_KillRequests, -1}});
    EXPECT_EQ(killItem(), (std::vector<uint32_t>{5, 0}));
}

TEST_F(MathHandoverTest, TheBlockReadsTheKillsWithTheirTargetsAndPassesOverAnUnknownSlot)
{
    requestKills({5, 6, 13, 99});
    deliver();
    const MathMeas_RTL_KillRequests* kills = fetchKillRequestChangeMapperData();
    ASSERT_EQ(fetchKillRequestCount(kills), 4);
    std::vector<int32_t> targets;
    for (int32_t i = 0; i < 4; ++i)
        targets.push_back(fetchKillRequestIndex(kills, i));
    EXPECT_EQ(targets, (std::vector<int32_t>{0, 1, 4, -1})) << "slot 99 names no target";
}

TEST_F(MathHandoverTest, DisplayedMeasurementsGoOnTheSlowList)
{
    put(measMgr_displayState, 2, ON);
    put(measMgr_displayState, 5, ON);
    commit({{measMgr_displayState, 2}, {measMgr_displayState, 5}});
    const auto& up = item<MathMeas_RTL_UpMapRequests>(MATHMEAS_UPMAP_ITEM);
    EXPECT_EQ(std::vector<uint32_t>(up.slow, up.slow + up.slowCount), (std::vector<uint32_t>{15, 18}));
    EXPECT_EQ(up.fastCount, 0);
    deliver();
    const MathMeas_RTL_UpMapRequests* received = fetchUpMapRequestChangeMapperData();
    EXPECT_EQ(fetchUpMapRequestCount(received, 2), 2);
    EXPECT_EQ(fetchUpMapRequest(received, 2, 1), 18u);
    EXPECT_EQ(fetchUpMapRequestCount(received, 1), 0);

    set(measMgr_displayState, 2, OFF);
    EXPECT_EQ(std::vector<uint32_t>(up.slow, up.slow + up.slowCount), (std::vector<uint32_t>{18}));
}

namespace {

// A header of one record that counts its deletions (a second deletion is also
// AddressSanitizer's to report).
class CountedHeader : public WfmFacade {
public:
    CountedHeader(WfmDataType type, int* deaths) : WfmFacade(type, 1), deaths_(deaths) {}
    ~CountedHeader() override { ++*deaths_; }

private:
    int* deaths_;
};

}  // namespace

// The executor's copy takes the delivered program's headers over and frees them;
// a kill, a re-activation and the same handle written again neither free a header
// twice nor adopt the program twice, and the program goes once it is replaced.
TEST_F(MathHandoverTest, AKillAReactivationAndTheSameHandleAgainFreeEveryProgramAndHeaderOnce)
{
    int deaths = 0;
    MathMeas_RTL_Data* made = mathMeasProgramOfText("MATH1=CH1+CH2");
    made->MathMeas_SetWfmTarget(new CountedHeader(WFMDATA_VECTOR, &deaths));
    made->MathMeas_SetNumberOfWfmTemporaries(2);
    made->MathMeas_SetWfmTemporaries(new CountedHeader(WFMDATA_SCALAR_CONST, &deaths), 0);
    made->MathMeas_SetWfmTemporaries(new CountedHeader(WFMDATA_SCALAR_MEAS, &deaths), 1);
    const uint32_t handle = mathProgramRegister(made);
    const int32_t before = mathProgramCount();
    activateMath1(1);
    defineMath1(handle);
    deliver();
    ASSERT_EQ(TheMathCppNetMgr.heldHandle(0), handle);

    // An executor's life: the net manager gives it the program, the executor runs a
    // copy, and after the kill the net manager deletes both.
    auto executorRound = [&](int headersTaken) {
        MathMeas_RTL_Data* program = fetchTopologicalExprChangeMapperData(kMath1Item);
        ASSERT_NE(program, nullptr);
        mathProgramGivenToExecutor(program);
        MathMeas_RTL_Data* copy = mathmeas_Cache_MapperData(program);
        EXPECT_EQ(program->MathMeas_FetchWfmTarget(), nullptr) << "the copy took the target over";
        EXPECT_EQ(program->MathMeas_FetchNumberOfWfmTemporaries(), 0);
        EXPECT_EQ(copy->MathMeas_FetchNumberOfWfmTemporaries(), headersTaken == 0 ? 0 : 2);
        requestKills({5});
        deliver();
        const MathMeas_RTL_KillRequests* kills = fetchKillRequestChangeMapperData();
        ASSERT_EQ(fetchKillRequestCount(kills), 1);
        EXPECT_EQ(fetchKillRequestIndex(kills, 0), 0);
        const int was = deaths;
        deleteCache_MapperData(copy);
        EXPECT_EQ(deaths, was + headersTaken);
        deleteRTLData(program);
        EXPECT_TRUE(live(handle)) << "math 1's current program stays for its next activation";
    };
    executorRound(3);
    EXPECT_EQ(deaths, 3);

    // Off and on again, then the same handle written again: handed over, not adopted.
    activateMath1(0);
    deliver();
    activateMath1(1);
    defineMath1(handle);
    EXPECT_EQ(item<MathMeas_RTL_Data_Pointer>(kMath1Item).program, 0u) << "an adopted handle is not handed over";
    deliver();
    EXPECT_EQ(TheMathCppNetMgr.heldHandle(0), handle);
    EXPECT_EQ(mathProgramCount(), before);
    executorRound(0);

    // A newer program replaces it: the old one goes, its headers long gone.
    defineMath1(newProgram("MATH1=CH1"));
    deliver();
    EXPECT_FALSE(live(handle));
    EXPECT_EQ(mathProgramCount(), before);
    EXPECT_EQ(deaths, 3) << "target and two temporaries, once each";
}
