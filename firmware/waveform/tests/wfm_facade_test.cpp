// The waveform facade over its set: record selection and its checks, the range
// cells' three views, the time-stamp index check, ET bins, copies, and the
// per-kind counts.
#include "waveform/wfm_facade.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

#include "run_in_task.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;

// Exercises the facade's accessors by writing through one and reading through another, or through
// a neighbouring index, so that a shared or misplaced field shows. Selection by waveform index
// comes first, because the later accessors depend on it. Calls that must be refused run in a
// separate task, whose final state is compared with this constant, and the records are then read
// to show that nothing was written. The sets those tasks use are static, since a suspended task
// never returns.
constexpr int kSuspended = 1;

// Indexes 5 and 9 lie far past the single record, yet reads and writes with them reach that same
// record instead of being refused.
TEST(WfmFacadeSelection, SingleAndSegmentedSetsHaveOneRecordWhateverTheIndex)
{
    WfmFacade single(WFMDATA_VECTOR, 1);
    WfmFacade segmented(4u);
    for (WfmFacade* f : {&single, &segmented}) {
        f->setImplicitDimensionScale(2e-9, 0, 0);
        EXPECT_EQ(f->getImplicitDimensionScale(0, 5), 2e-9);
        f->setAccumulatedWfmCnt(3, 9);
        EXPECT_EQ(f->getAccumulatedWfmCnt(0), 3u);
    }
}

// The measurement record has to take place 0, because setMeasurementValue has no index and works
// on the first record. The count of 7 must appear at place 2 alone.
TEST(WfmFacadeSelection, AMixedSetSelectsByIndexAndTheIndexlessOperationsUseTheFirst)
{
    WfmFacade mixed(WFMSET_MIXED, 3u);
    mixed.addWaveformToMixedWfmList(WFMDATA_SCALAR_MEAS, 0, 0, 0);
    mixed.addWaveformToMixedWfmList(WFMDATA_VECTOR, 1, 1, 1);
    mixed.addWaveformToMixedWfmList(WFMDATA_VECTOR, 2, 1, 1);
    mixed.setAccumulatedWfmCnt(7, 2);
    EXPECT_EQ(mixed.getAccumulatedWfmCnt(0), 0u);
    EXPECT_EQ(mixed.getAccumulatedWfmCnt(1), 0u);
    EXPECT_EQ(mixed.getAccumulatedWfmCnt(2), 7u);
    mixed.setMeasurementValue(1.5);
    EXPECT_EQ(mixed.getMeasurementValue(), 1.5);
    EXPECT_EQ(mixed.getWaveformDataType(0), WFMDATA_SCALAR_MEAS);
    EXPECT_EQ(mixed.getWaveformDataType(2), WFMDATA_VECTOR);
}

// An index past a mixed set's list, an empty place and an accessor of another
// record kind stop the caller with a text saying so and touch nothing.
TEST(WfmFacadeSelection, IndexAndKindFaultsStopTheCallerWithoutTouchingAnyRecord)
{
    static WfmFacade mixed(WFMSET_MIXED, 2u);
    static WfmFacade vector(WFMDATA_VECTOR, 1);
    static WfmFacade pixmap(WFMDATA_PIXMAP, 1);
    mixed.addWaveformToMixedWfmList(WFMDATA_VECTOR, 0, 1, 1);
    // The calls are plain function pointers, so the lambdas cannot capture and need static sets.
    // With two places, index 2 is the first one past the list; index 1 passes that check and fails
    // on its empty place instead.
    struct Case {
        const char* what;
        void (*call)();
        const char* text;
    } cases[] = {
        {"index past the list", [] { mixed.setAccumulatedWfmCnt(9, 2); }, "waveform index < wfmCnt"},
        {"far past the list", [] { mixed.setGeneralPurposeCounter(9, 1000000); }, "waveform index < wfmCnt"},
        {"empty place", [] { mixed.setAccumulatedWfmCnt(9, 1); }, "record(w) != NULL"},
        {"pixmap field of a vector", [] { vector.setPixMapMaxValue(9, 0); }, "is a pixmap record"},
        {"vector field of a pixmap", [] { pixmap.setNumberOfTrevanishs(9, 0); }, "is a vector record"},
        {"measurement of a vector", [] { vector.setMeasurementValue(9.0); }, "is a measurement record"},
        {"gate of a vector", [] { vector.setGateStartValue(9.0, 0, 0); }, "is a measurement record"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(runInTaskState(c.call), kSuspended) << c.what;
        EXPECT_EQ(log.count(c.text), 1) << c.what;
    }
    // The refused calls tried to write 9, so zeros here show that they stopped before storing.
    EXPECT_EQ(mixed.getAccumulatedWfmCnt(0), 0u);
    EXPECT_EQ(mixed.getGeneralPurposeCounter(0), 0u);
    EXPECT_EQ(pixmap.getPixMapMaxValue(0), 0u);
    EXPECT_EQ(vector.getNumberOfTrevanishs(0), 0u);
}

// The 16-bit view is the cell's high half as the big-endian board stores it.
TEST(WfmFacadeRangeCells, ThreeViewsOfOneCellAndFiveSeparateCells)
{
    WfmFacade f(WFMDATA_VECTOR, 1);
    f.setNValueFP32(1.5f, 0, 0);
    EXPECT_EQ(f.getNValueINT32(0, 0), std::bit_cast<int32_t>(1.5f));
    EXPECT_EQ(f.getNValueINT16(0, 0), static_cast<short>(std::bit_cast<uint32_t>(1.5f) >> 16));

    f.setOverRangeINT32(0x12345678, 0, 0);
    f.setOverRangeINT16(-2, 0, 0);
    EXPECT_EQ(static_cast<uint32_t>(f.getOverRangeINT32(0, 0)), 0xFFFE5678u) << "the low half stays";
    EXPECT_EQ(f.getOverRangeINT16(0, 0), -2);

    f.setUnderRangeINT32(-3, 0, 0);
    f.setHighRangeFP32(-0.25f, 0, 0);
    f.setLowRangeINT16(7, 0, 0);
    // The cells are read only after the last write, so a setter that reached into another cell
    // would show here. The 7 written as 16 bits reads as 7 * 65536 = 458752.
    EXPECT_EQ(f.getNValueFP32(0, 0), 1.5f);
    EXPECT_EQ(f.getUnderRangeINT32(0, 0), -3);
    EXPECT_EQ(f.getHighRangeFP32(0, 0), -0.25f);
    EXPECT_EQ(f.getLowRangeINT32(0, 0), 7 << 16);
    EXPECT_EQ(f.getOverRangeINT16(0, 0), -2);
}

// Three frames allow the indexes 0 to 2. Writes to frame 3 are dropped without stopping the
// caller, and reads of it give 0 seconds and a fraction that is not a number.
TEST(WfmFacadeStamps, AnIndexAtTheUpdateRecordCountIsIgnored)
{
    WfmFacade f(3u);
    f.setTimeStampGmtSeconds(100, 2, 0);
    f.setTimeStampFractionalSeconds(0.25, 2, 0);
    f.setTimeStampGmtSeconds(5, 3, 0);
    f.setTimeStampFractionalSeconds(0.5, 3, 0);
    EXPECT_EQ(f.getTimeStampGmtSeconds(2, 0), 100);
    EXPECT_EQ(f.getTimeStampFractionalSeconds(2, 0), 0.25);
    EXPECT_EQ(f.getTimeStampGmtSeconds(3, 0), 0);
    const double nan = f.getTimeStampFractionalSeconds(3, 0);
    EXPECT_TRUE(std::isnan(nan));
    // The value is narrowed to float because the pattern is a 32-bit one; widening it to double
    // had spread its bits over a different layout.
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(nan)), 0xFFFFFFFFu) << "all 32 bits set";
    for (uint32_t u = 0; u < 2; ++u) EXPECT_EQ(f.getTimeStampGmtSeconds(u, 0), 0) << u;
}

TEST(WfmFacadeEtBins, CreateInitializeAndRemove)
{
    WfmFacade f(WFMDATA_VECTOR, 1);
    WfmETBins& bins = f.createETBinsArray(16, 0);
    ASSERT_NE(bins.binsFilled, nullptr);
    EXPECT_EQ(bins.numBins, 16u);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(bins.binsFilled[k], 0) << k;
    uint8_t* array = bins.binsFilled;
    // The array's address is noted before this call, since the record must still hold it
    // afterwards and release it in removeETBinsArray.
    f.initializeEtBins(0, 0);
    EXPECT_EQ(f.getETBinsFilled(0).numBins, 0u);
    EXPECT_EQ(f.getETBinsFilled(0).binsFilled, array) << "a count of 0 keeps the array";
    f.removeETBinsArray(0);
    EXPECT_EQ(f.getETBinsFilled(0).binsFilled, nullptr);
    EXPECT_EQ(f.getETBinsFilled(0).numBins, 0u);

    // This copies a record that has no bins; the next copy is made with bins present and must get
    // an array of its own.
    WfmFacade copy(f);
    f.createETBinsArray(4, 0).binsFilled[3] = 1;
    WfmFacade other(f);
    EXPECT_NE(other.getETBinsFilled(0).binsFilled, f.getETBinsFilled(0).binsFilled);
    EXPECT_EQ(other.getETBinsFilled(0).binsFilled[3], 1);
}

// Without an array there must be no bins a caller could walk.
TEST(WfmFacadeEtBins, AFailedAllocationLeavesACountOfZero)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto allocateBeyondTheLimit = [] {
        // The 1 GiB cap covers the address space of the whole process, so it may be set only in
        // the death test's child. The request for 0xC0000000 one-byte bins is 3 GiB and cannot be
        // met under it.
        const rlimit limit{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &limit);
        WfmFacade f(WFMDATA_VECTOR, 1);
        const WfmETBins& bins = f.createETBinsArray(0xC0000000u, 0);
        // The outcome leaves the child as its exit code. _Exit skips destructors and exit
        // handlers, which would otherwise run under the memory cap.
        std::_Exit(bins.binsFilled == nullptr && bins.numBins == 0 ? 0 : 1);
    };
    EXPECT_EXIT(allocateBeyondTheLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(WfmFacadeCopies, SelfAssignmentKeepsTheSetAndAnAssignedSetSharesNothing)
{
    WfmFacade a(WFMDATA_SCALAR_MEAS, 1);
    a.setMeasurementValue(4.0);
    double* before = a.getMeasurementAddress();
    WfmFacade& self = a;
    a = self;
    // An unchanged address shows that self-assignment did not free and rebuild the record it was
    // copying from.
    EXPECT_EQ(a.getMeasurementAddress(), before);

    WfmFacade b(WFMDATA_VECTOR, 1);
    // The assignment also replaces the kind: b was a vector, and on a vector the measurement
    // accessors would stop the caller.
    b = a;
    EXPECT_EQ(b.getMeasurementValue(), 4.0);
    EXPECT_NE(b.getMeasurementAddress(), a.getMeasurementAddress());
    b.setMeasurementValue(5.0);
    EXPECT_EQ(a.getMeasurementValue(), 4.0);
}

TEST(WfmFacadeFields, CurveOffsetsPositionAndPixMapCounterFollowTheirRules)
{
    WfmFacade f(WFMDATA_VECTOR, 1);
    // The second argument is the number of extra bytes after the stop, so the end becomes 1000 +
    // 24 = 1024. Setting the end directly leaves the stop alone.
    f.setPostChargeStopOffsetInBytes(1000, 24, 0, 0);
    EXPECT_EQ(f.getPostChargeStopOffsetInBytes(0, 0), 1000u);
    EXPECT_EQ(f.getEndOfCurveBufferOffsetInBytes(0, 0), 1024u);
    f.setEndOfCurveBufferOffsetInBytes(2000, 0, 0);
    EXPECT_EQ(f.getPostChargeStopOffsetInBytes(0, 0), 1000u);
    EXPECT_EQ(f.getEndOfCurveBufferOffsetInBytes(0, 0), 2000u);

    f.setExplicitDimensionPosition(0.5, 0, 0);
    EXPECT_EQ(f.getExplicitDimensionOffset(0, 0), 0.5);

    EXPECT_FALSE(f.hasCurveStateBeenSet(0, 0));
    f.setCurveState(WfmCurveStateFlags(1, 1, 1, 0), 0, 0);
    EXPECT_TRUE(f.hasCurveStateBeenSet(0, 0));
    f.curveStateHasBeenCharacterized(0, 0);
    EXPECT_FALSE(f.hasCurveStateBeenSet(0, 0));

    WfmFacade p(WFMDATA_PIXMAP, 1);
    // The largest 32-bit value plus one must carry to 4294967296; a 32-bit counter would wrap to
    // 0.
    p.setPixMapMaxValue(0xFFFFFFFFull, 0);
    p.incrementPixMapMaxValue(0);
    EXPECT_EQ(p.getPixMapMaxValue(0), 1ull << 32);
}

// The check is strlen(val) < MAX_UNITS_LENGTH, so 19 characters and the terminator just fill the
// 20-byte field. The refusal comes before the copy, and the earlier text remains.
TEST(WfmFacadeFields, UnitsOfNineteenCharactersFitAndTwentyStopTheCaller)
{
    static WfmFacade f(WFMDATA_VECTOR, 1);
    const std::string k19(19, 'u');
    f.setImplicitDimensionUserViewUnits(k19.c_str(), 0, 0);
    char out[MAX_UNITS_LENGTH];
    f.getImplicitDimensionUserViewUnits(out, 0, 0);
    EXPECT_EQ(std::string(out), k19);
    LogCapture log;
    EXPECT_EQ(runInTaskState([] { f.setImplicitDimensionUserViewUnits(std::string(20, 'x').c_str(), 0, 0); }),
              kSuspended);
    EXPECT_EQ(log.count("strlen(val) < MAX_UNITS_LENGTH"), 1);
    f.getImplicitDimensionUserViewUnits(out, 0, 0);
    EXPECT_EQ(std::string(out), k19);
}

TEST(WfmFacadeSet, BuffersPerKindAndTheLiveAndPersistentState)
{
    EXPECT_EQ(WfmFacade(WFMDATA_SCALAR_MEAS, 1).getNumberOfWaveformBuffers(0), 0u);
    EXPECT_EQ(WfmFacade(WFMDATA_PIXMAP, 1).getNumberOfWaveformBuffers(0), 1u);
    EXPECT_EQ(WfmFacade(WFMDATA_VECTOR, 2).getNumberOfWaveformBuffers(0), 2u);
    EXPECT_EQ(WfmFacade(6u).getNumberOfWaveformBuffers(0), 6u);
    WfmFacade mixed(WFMSET_MIXED, 2u);
    mixed.addWaveformToMixedWfmList(WFMDATA_VECTOR, 0, 2, 1);
    mixed.addWaveformToMixedWfmList(WFMDATA_PIXMAP, 1, 1, 2);
    EXPECT_EQ(mixed.getNumberOfWaveformBuffers(0), 2u);
    EXPECT_EQ(mixed.getNumberOfWaveformBuffers(1), 1u) << "a pixmap among vector records";

    WfmFacade f(WFMDATA_VECTOR, 1);
    // Live and persistent are two states, and the query needs both. Persistence survives the
    // static phase, so makeWfmSetLive alone makes the query true again, and dropping persistence
    // leaves the set live.
    f.makeWfmSetLivePersistent();
    EXPECT_TRUE(f.isWfmSetLivePersistent());
    f.makeWfmSetStatic();
    EXPECT_FALSE(f.isWfmSetLivePersistent());
    f.makeWfmSetLive();
    EXPECT_TRUE(f.isWfmSetLivePersistent());
    f.makeWfmSetNonPersistent();
    EXPECT_FALSE(f.isWfmSetLivePersistent());
    EXPECT_EQ(f.isWfmSetStatic(), 0u);
}

}  // namespace
