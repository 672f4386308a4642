// The procedural waveform functions: curve buffers laid out in one block (and the
// report of a block too small), the block's size, the kinds that need one, record
// length, slot-kind tests, creating, duplicating and deleting sets, the pixel map
// made from a vector set, the previewed waveform made normal, and the indexes each
// pass-through function hands on.
#include "waveform/wfm_access.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys_log.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;

constexpr int kEnded = 0;
constexpr int kSuspended = 1;

struct Deleter {
    void operator()(WfmFacade* f) const { wfmHdrDelete(f); }
};
using Set = std::unique_ptr<WfmFacade, Deleter>;

Set single(WfmDataType kind, unsigned short explicitCount = 1)
{
    return Set(wfmCreateWaveformSet(WFMSET_SINGLE, kind, explicitCount, 0));
}

// Curve c of waveform w laid out as pre, points and post INT16 samples and extra bytes.
void layOut(WfmFacade* f, ExpFormatType format, uint32_t extra, uint32_t c, uint32_t w = 0)
{
    setWaveformSizeAndOffsets(f, format, 16, 500, 16, extra, 0, c, w);
}

char* at(void* p) { return static_cast<char*>(p); }

TEST(WfmAccessBuffers, CurvesFillTheBlockOneAfterTheOtherWithoutGaps)
{
    Set set = single(WFMDATA_VECTOR, 2);
    layOut(set.get(), EXPLICIT_INT16, 0, 0);
    layOut(set.get(), EXPLICIT_FP64, 24, 1);
    ASSERT_EQ(set->getEndOfCurveBufferOffsetInBytes(0, 0), 1064u);
    ASSERT_EQ(set->getEndOfCurveBufferOffsetInBytes(1, 0), 4280u);
    ASSERT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(set.get()), 5344u);

    std::vector<char> block(5344);
    LogCapture log;
    wfmSetAllCurveBufferPtrs(set.get(), block.data(), 5344);
    EXPECT_EQ(at(wfmGetNthCurveBufferStartPtr(set.get(), 0, 0)), block.data());
    EXPECT_EQ(at(wfmGetNthCurveBufferEndPtr(set.get(), 0, 0)), block.data() + 1064);
    EXPECT_EQ(at(wfmGetNthCurveBufferStartPtr(set.get(), 1, 0)), block.data() + 1064);
    EXPECT_EQ(at(wfmGetNthCurveBufferEndPtr(set.get(), 1, 0)), block.data() + 5344);
    EXPECT_EQ(wfmGetCurveBufferStartPtr(set.get()), wfmGetNthCurveBufferStartPtr(set.get(), 0, 0));
    EXPECT_EQ(wfmGetCurveBufferEndPtr(set.get()), wfmGetNthCurveBufferEndPtr(set.get(), 0, 0));
    EXPECT_EQ(log.count("wfmSetAllCurveBufferPtrs"), 0) << "an exact fit is not reported";
}

TEST(WfmAccessBuffers, BlockOneByteShortReportsTheCurveAndFailsItsAssertion)
{
    static Set set = single(WFMDATA_VECTOR, 2);
    layOut(set.get(), EXPLICIT_INT16, 0, 0);
    layOut(set.get(), EXPLICIT_FP64, 24, 1);
    static std::vector<char> block(5344);
    semInitForQueueCheckLogMsg();
    LogCapture log;
    EXPECT_EQ(runInTaskState([] { wfmSetAllCurveBufferPtrs(set.get(), block.data(), 5343); }), kSuspended);

    char text[64];
    const std::vector<std::string> lines = log.lines();
    std::vector<std::string> expected = {">> wfmSetAllCurveBufferPtrs()\n", ">> \t index      = 0 \n",
                                         ">> \t curveIndex = 1 \n"};
    std::snprintf(text, sizeof text, ">> \t waveform   = %lx \n", reinterpret_cast<unsigned long>(set.get()));
    expected.emplace_back(text);
    std::snprintf(text, sizeof text, ">> \t pointer    = %lx \n", reinterpret_cast<unsigned long>(block.data() + 5344));
    expected.emplace_back(text);
    std::snprintf(text, sizeof text, ">> \t maxPointer = %lx \n", reinterpret_cast<unsigned long>(block.data() + 5343));
    expected.emplace_back(text);
    std::size_t first = 0;
    while (first < lines.size() && lines[first] != expected[0]) ++first;
    ASSERT_LE(first + expected.size(), lines.size()) << "no report";
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(first),
                                       lines.begin() + static_cast<long>(first + expected.size())),
              expected);
    EXPECT_EQ(log.count("Assertion failed: blockHoldsCurve"), 1);
    EXPECT_EQ(at(wfmGetNthCurveBufferEndPtr(set.get(), 0, 0)), block.data() + 1064) << "curve 0 fitted";
    EXPECT_EQ(wfmGetNthCurveBufferEndPtr(set.get(), 1, 0), nullptr) << "curve 1 got no end";
}

TEST(WfmAccessBuffers, SegmentedFramesLieOneAfterTheOther)
{
    Set set(wfmCreateWaveformSet(WFMSET_TREVANISH, WFMDATA_VECTOR, 1, 4));
    for (uint32_t c = 0; c < 4; ++c) layOut(set.get(), EXPLICIT_INT16, 0, c);
    ASSERT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(set.get()), 4256u);
    std::vector<char> block(4256);
    wfmSetAllCurveBufferPtrs(set.get(), block.data(), 4256);
    for (uint32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(at(wfmGetNthCurveBufferStartPtr(set.get(), c, 0)), block.data() + 1064 * c) << "frame " << c;
        EXPECT_EQ(at(wfmGetNthCurveBufferEndPtr(set.get(), c, 0)), block.data() + 1064 * (c + 1)) << "frame " << c;
    }
}

TEST(WfmAccessBuffers, FramesPastSixteenBitsGetTheirStorageToo)
{
    // The curve count is not cut to 16 bits: every frame the size counts is placed.
    constexpr uint32_t kFrames = 65536 + 3;
    Set set(wfmCreateWaveformSet(WFMSET_TREVANISH, WFMDATA_VECTOR, 1, kFrames));
    for (uint32_t c = 0; c < kFrames; ++c) set->setPostChargeStopOffsetInBytes(2, 0, c, 0);
    ASSERT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(set.get()), 2 * kFrames);
    std::vector<char> block(2 * kFrames);
    wfmSetAllCurveBufferPtrs(set.get(), block.data(), 2 * kFrames);
    EXPECT_EQ(at(wfmGetNthCurveBufferStartPtr(set.get(), kFrames - 1, 0)), block.data() + 2 * (kFrames - 1));
    EXPECT_EQ(at(wfmGetNthCurveBufferEndPtr(set.get(), kFrames - 1, 0)), block.data() + 2 * kFrames);
}

TEST(WfmAccessBuffers, SizeAndNeedByRecordKind)
{
    Set meas = single(WFMDATA_SCALAR_MEAS);
    Set constant = single(WFMDATA_SCALAR_CONST);
    Set pixMap = single(WFMDATA_PIXMAP);
    setPixMapBufferSizeValues(pixMap.get(), EXPLICIT_UINT64, 200, 500, 0);
    Set zizIr = single(WFMDATA_ZIZIR);
    setPixMapBufferSizeValues(zizIr.get(), EXPLICIT_UINT32, 200, 500, 0);
    Set vector = single(WFMDATA_VECTOR);
    layOut(vector.get(), EXPLICIT_INT16, 0, 0);
    Set empty(wfmCreateWaveformSet(WFMSET_INVALID, WFMDATA_INVALID, 0, 0));
    struct Row {
        const char* what;
        const WfmFacade* set;
        uint32_t bytes;
        bool needed;
    } rows[] = {
        {"measurement", meas.get(), 0, false}, {"constant", constant.get(), 0, false},
        {"pixel map", pixMap.get(), 800000, true}, {"database pixel map", zizIr.get(), 400000, true},
        {"vector", vector.get(), 1064, true},  {"no records", empty.get(), 0, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(r.set), r.bytes) << r.what;
        EXPECT_EQ(wfmIsBufferNeeded(r.set), r.needed) << r.what;
    }
}

TEST(WfmAccessBuffers, RecordLengthCountsTheSamplesOfTheRecordProper)
{
    Set set = single(WFMDATA_VECTOR);
    for (ExpFormatType format : {EXPLICIT_INT16, EXPLICIT_FP32, EXPLICIT_FP64}) {
        setWaveformSizeAndOffsets(set.get(), format, 16, 500, 16, 7, 100, 0, 0);
        EXPECT_EQ(wfmGetRecordLength(set.get()), 500u) << format;
    }
    EXPECT_EQ(wfmGetCurveDataOffsetInBytes(set.get()), 100u + 16 * 8);
    EXPECT_EQ(wfmGetCurvePreChargeOffsetInBytes(set.get()), 100u);
    EXPECT_EQ(wfmGetPostChargeStartOffsetInBytes(set.get()), 100u + 516 * 8);
    EXPECT_EQ(wfmGetPostChargeStopOffsetInBytes(set.get()), 100u + 532 * 8);
    EXPECT_EQ(wfmGetCurveBufferSizeInBytes(set.get()), 100u + 532 * 8 + 7);
}

TEST(WfmAccessSlots, SlotKindsFollowTheSlotId)
{
    Set set = single(WFMDATA_VECTOR);
    struct Row {
        WfmSlotIdType slot;
        bool channel, math, reference, measurement;
    } rows[] = {
        {0, false, false, false, false},  {1, true, false, false, false},  {4, true, false, false, false},
        {5, false, true, false, false},   {8, false, true, false, false},  {9, false, false, true, false},
        {12, false, false, true, false},  {13, false, false, false, true}, {21, false, false, false, true},
        {22, false, false, false, false}, {-1, false, false, false, false},
    };
    for (const Row& r : rows) {
        wfmSetSlotID(set.get(), r.slot);
        EXPECT_EQ(wfmGetSlotID(set.get()), r.slot);
        EXPECT_EQ(wfmIsSlotAChannel(set.get()), r.channel) << r.slot;
        EXPECT_EQ(wfmIsSlotAMath(set.get()), r.math) << r.slot;
        EXPECT_EQ(wfmIsSlotAReference(set.get()), r.reference) << r.slot;
        EXPECT_EQ(wfmIsSlotAMeasurement(set.get()), r.measurement) << r.slot;
        EXPECT_FALSE(wfmIsSlotAHistogram(set.get())) << "the slot id does not make a histogram";
    }
    for (ExpStorageType storage : {EXPLICIT_SAMPLE, EXPLICIT_MIN_MAX, EXPLICIT_VERT_HIST, EXPLICIT_HOR_HIST,
                                   EXPLICIT_ROW_ORDER, EXPLICIT_COLUMN_ORDER}) {
        wfmSetExplicitDimensionStorageType(set.get(), storage, 0, 0);
        EXPECT_EQ(wfmGetCurveStorageType(set.get()), storage);
        EXPECT_EQ(wfmIsSlotAHistogram(set.get()), storage == EXPLICIT_VERT_HIST || storage == EXPLICIT_HOR_HIST)
            << storage;
    }
}

TEST(WfmAccessSets, EachSetKindIsMadeWithItsRecords)
{
    struct Row {
        WfmSetType kind;
        WfmDataType record;
        unsigned short explicitCount;
        uint32_t count;
        uint32_t waveforms;
        uint32_t buffers;
    } rows[] = {
        {WFMSET_SINGLE, WFMDATA_VECTOR, 2, 9, 1, 2},     {WFMSET_SINGLE, WFMDATA_PIXMAP, 1, 0, 1, 1},
        {WFMSET_SINGLE, WFMDATA_SCALAR_MEAS, 0, 0, 1, 0}, {WFMSET_TREVANISH, WFMDATA_INVALID, 0, 6, 1, 6},
        {WFMSET_MIXED, WFMDATA_INVALID, 0, 3, 3, 0},      {WFMSET_INVALID, WFMDATA_VECTOR, 1, 1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        Set set(wfmCreateWaveformSet(r.kind, r.record, r.explicitCount, r.count));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getWaveformSetType(), r.kind);
        EXPECT_EQ(wfmGetNumberOfWaveformsInSet(set.get()), r.waveforms);
        if (r.kind == WFMSET_SINGLE) {
            EXPECT_EQ(wfmGetWaveformDataType(set.get(), 0), r.record);
        }
        if (r.waveforms != 0 && r.kind != WFMSET_MIXED) {
            EXPECT_EQ(set->getNumberOfWaveformBuffers(0), r.buffers);
        }
    }
    wfmHdrDelete(nullptr);
}

TEST(WfmAccessSets, SetKindOutsideTheFourFailsItsAssertion)
{
    semInitForQueueCheckLogMsg();
    LogCapture log;
    EXPECT_EQ(runInTaskState([] { wfmCreateWaveformSet(static_cast<WfmSetType>(4), WFMDATA_VECTOR, 1, 1); }),
              kSuspended);
    EXPECT_EQ(log.count("Assertion failed: knownSetKind"), 1);
}

TEST(WfmAccessSets, MixedSetTakesRecordsPlaceByPlaceAndIndexesThem)
{
    Set set(wfmCreateWaveformSet(WFMSET_MIXED, WFMDATA_INVALID, 0, 3));
    wfmAddWaveformToMixedWfmList(set.get(), WFMDATA_SCALAR_MEAS, 0, 0, 0);
    wfmAddWaveformToMixedWfmList(set.get(), WFMDATA_VECTOR, 1, 1, 1);
    wfmAddWaveformToMixedWfmList(set.get(), WFMDATA_VECTOR, 2, 1, 1);
    EXPECT_EQ(wfmGetWaveformDataType(set.get(), 0), WFMDATA_SCALAR_MEAS);
    EXPECT_EQ(wfmGetWaveformDataType(set.get(), 2), WFMDATA_VECTOR);
    wfmSetAccumulatedWfmCnt(set.get(), 2, 7);
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(set.get(), 2), 7u);
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(set.get(), 1), 0u);
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(set.get(), 0), 0u);

    // Any other set has one record, whatever the index.
    Set one = single(WFMDATA_VECTOR);
    wfmSetAccumulatedWfmCnt(one.get(), 2, 7);
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(one.get(), 0), 7u);
}

TEST(WfmAccessSets, DuplicateCopiesTheHeaderAndNoStorage)
{
    Set set = single(WFMDATA_VECTOR);
    layOut(set.get(), EXPLICIT_INT16, 0, 0);
    wfmSetVerticalPosition(set.get(), 1.5);
    wfmSetSlotID(set.get(), 5);
    std::vector<char> block(1064);
    wfmSetAllCurveBufferPtrs(set.get(), block.data(), 1064);

    Set copy(wfmHdrDuplicate(set.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(wfmGetSlotID(copy.get()), 5);
    EXPECT_EQ(wfmGetVerticalPosition(copy.get()), 1.5);
    EXPECT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(copy.get()), 1064u);
    EXPECT_EQ(wfmGetCurveBufferStartPtr(copy.get()), nullptr);
    EXPECT_EQ(wfmGetCurveBufferEndPtr(copy.get()), nullptr);
    wfmSetSlotID(copy.get(), 6);
    EXPECT_EQ(wfmGetSlotID(set.get()), 5) << "the copy shares nothing";
    EXPECT_EQ(at(wfmGetCurveBufferStartPtr(set.get())), block.data()) << "the original keeps its storage";
}

TEST(WfmAccessSets, DuplicateOfASegmentedSetGivesEachFrameFrameZerosLayoutAndItsOwnStamp)
{
    Set set(wfmCreateWaveformSet(WFMSET_TREVANISH, WFMDATA_VECTOR, 1, 4));
    wfmSetNumberOfTrevanishs(set.get(), 4);
    layOut(set.get(), EXPLICIT_INT16, 0, 0);
    for (uint32_t u = 0; u < 4; ++u) set->setTimeStampGmtSeconds(static_cast<int32_t>(100 + u), u, 0);
    Set copy(wfmHdrDuplicate(set.get()));
    EXPECT_EQ(copy->getWaveformSetType(), WFMSET_TREVANISH);
    ASSERT_EQ(copy->getNumberOfWaveformBuffers(0), 4u);
    for (uint32_t u = 0; u < 4; ++u) {
        EXPECT_EQ(copy->getEndOfCurveBufferOffsetInBytes(u, 0), 1064u) << u;
        EXPECT_EQ(copy->getTimeStampGmtSeconds(u, 0), static_cast<int32_t>(100 + u)) << u;
    }
    EXPECT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(copy.get()), 4256u);

    // A set that reports no frames is duplicated with one.
    wfmSetNumberOfTrevanishs(set.get(), 0);
    Set one(wfmHdrDuplicate(set.get()));
    EXPECT_EQ(one->getWaveformSetType(), WFMSET_TREVANISH);
    EXPECT_EQ(one->getNumberOfWaveformBuffers(0), 1u);
}

TEST(WfmAccessSets, DuplicateDebugLinesNameTheWayTaken)
{
    Set segmented(wfmCreateWaveformSet(WFMSET_TREVANISH, WFMDATA_VECTOR, 1, 2));
    wfmSetNumberOfTrevanishs(segmented.get(), 2);
    Set pixMap = single(WFMDATA_ZIZIR);
    Set vector = single(WFMDATA_VECTOR);
    struct Row {
        const WfmFacade* set;
        std::vector<std::string> lines;
    } rows[] = {
        {segmented.get(),
         {"### wfmHdrDuplicate: creating a trevanish set.\n", "### TREVANISH creation with 2 frames.\n",
          "### wfmHdrDuplicate: copying data from src to new wfm hdr.\n"}},
        {pixMap.get(), {"### wfmHdrDuplicate: calling the normal copy constructor for PixMap or ZizIR waveform.\n"}},
        {vector.get(), {"### wfmHdrDuplicate: calling the normal copy constructor.\n"}},
    };
    for (const Row& r : rows) {
        for (int debug : {0, 1}) {
            LogCapture log;
            WFM_FACADE_DEBUG = debug;
            Set copy(wfmHdrDuplicate(r.set));
            WFM_FACADE_DEBUG = 0;
            for (const std::string& line : r.lines) EXPECT_EQ(log.count(line), debug) << line;
        }
    }
}

TEST(WfmAccessSets, PixMapFromAVectorSetTakesItsHeaderAndThePixMapFormat)
{
    Set vector = single(WFMDATA_VECTOR);
    wfmSetImplicitDimensionScale(vector.get(), 1e-9);
    wfmSetExplicitDimensionScale(vector.get(), 0.25, 0, 0);
    wfmSetSlotID(vector.get(), 3);
    wfmSetExplicitDimensionStorageType(vector.get(), EXPLICIT_MIN_MAX, 0, 0);
    Set pixMap(createPixMapWaveformFromYTvector(vector.get()));
    ASSERT_NE(pixMap, nullptr);
    EXPECT_EQ(wfmGetWaveformDataType(pixMap.get(), 0), WFMDATA_PIXMAP);
    EXPECT_EQ(pixMap->getPixMapDisplayFormat(0), DSY_FORMAT_YT);
    EXPECT_EQ(wfmGetCurveDataType(pixMap.get()), EXPLICIT_UINT64);
    EXPECT_EQ(wfmGetCurveStorageType(pixMap.get()), EXPLICIT_COLUMN_ORDER);
    EXPECT_EQ(wfmGetExplicitDimensionScale(pixMap.get(), 0, 0), 1.0);
    EXPECT_EQ(wfmGetExplicitDimensionOffset(pixMap.get(), 0, 0), 0.0);
    EXPECT_EQ(pixMap->getExplicitDimensionResolution(0, 0), 1.0);
    EXPECT_EQ(wfmGetImplicitDimensionScale(pixMap.get()), 1e-9);
    EXPECT_EQ(pixMap->getImplicitDimensionScale(1, 0), 0.25) << "the vertical axis became the rows";
    EXPECT_EQ(wfmGetSlotID(pixMap.get()), 3);
}

TEST(WfmAccessSets, PixMapFromANonVectorSetFailsItsAssertion)
{
    semInitForQueueCheckLogMsg();
    LogCapture log;
    static Set meas = single(WFMDATA_SCALAR_MEAS);
    EXPECT_EQ(runInTaskState([] { createPixMapWaveformFromYTvector(meas.get()); }), kSuspended);
    EXPECT_EQ(log.count("Assertion failed: vectorSource"), 1);
}

// The implicit axis of a vector record of 1000 points: scale, reference point,
// offset and user-view point density.
Set previewed(double scale, double reference = 500e-9, uint32_t length = 1000)
{
    Set set = single(WFMDATA_VECTOR);
    setWaveformSizeAndOffsets(set.get(), EXPLICIT_INT16, 0, length, 0, 0, 0, 0, 0);
    wfmSetImplicitDimensionScale(set.get(), scale);
    wfmSetTriggerPosition(set.get(), reference);
    wfmSetImplicitDimensionOffset(set.get(), 0.0, 0, 0);
    wfmSetImplicitDimensionUserViewPointDensity(set.get(), 1, 0, 0);
    wfmSetExplicitDimensionScale(set.get(), 1.0 / 6400, 0, 0);
    wfmSetExplicitDimensionOffset(set.get(), 0.5, 0, 0);
    wfmSetVerticalPosition(set.get(), 3.0);
    return set;
}

TEST(WfmAccessPreview, PreviewedWaveformGetsItsViewsFromItsScalesOnce)
{
    Set set = previewed(1e-9);
    wfmMakeWfmNotPreviewed(set.get());
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(set.get(), 0), 1u);
    EXPECT_DOUBLE_EQ(wfmGetImplicitDimensionUserViewScale(set.get(), 0, 0), 50e-9);
    EXPECT_DOUBLE_EQ(wfmGetHorizontalReference(set.get(), 0, 0), 50.0);
    EXPECT_DOUBLE_EQ(wfmGetImplicitDimensionUserViewOffset(set.get(), 0, 0), -500e-9);
    EXPECT_DOUBLE_EQ(wfmGetTrigDelay(set.get(), 0, 0), 500e-9);
    EXPECT_DOUBLE_EQ(wfmGetExplicitDimensionUserViewScale(set.get(), 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(wfmGetExplicitDimensionUserViewOffset(set.get(), 0, 0), -0.5);
    EXPECT_EQ(wfmGetVerticalPosition(set.get()), 0.0);

    // Made normal once: a second call finds the count and changes nothing.
    wfmSetImplicitDimensionScale(set.get(), 2e-9);
    wfmSetVerticalPosition(set.get(), 3.0);
    wfmMakeWfmNotPreviewed(set.get());
    EXPECT_DOUBLE_EQ(wfmGetImplicitDimensionUserViewScale(set.get(), 0, 0), 50e-9);
    EXPECT_EQ(wfmGetVerticalPosition(set.get()), 3.0);
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(set.get(), 0), 1u);
}

TEST(WfmAccessPreview, ReferencePointOffTheCentreMovesTheViewOffset)
{
    // 750 ns of 1000 ns: 75 % of the record; (75 - 50) x 50 ns / 10 - 750 ns.
    Set set = previewed(1e-9, 750e-9);
    wfmMakeWfmNotPreviewed(set.get());
    EXPECT_DOUBLE_EQ(wfmGetHorizontalReference(set.get(), 0, 0), 75.0);
    EXPECT_DOUBLE_EQ(wfmGetImplicitDimensionUserViewOffset(set.get(), 0, 0), 25 * 50e-9 / 10 - 750e-9);
}

TEST(WfmAccessPreview, ZeroScaleOnlyCountsTheWaveform)
{
    Set set = previewed(0.0);
    const double scaleBefore = wfmGetImplicitDimensionUserViewScale(set.get(), 0, 0);
    const double hRefBefore = wfmGetHorizontalReference(set.get(), 0, 0);
    wfmMakeWfmNotPreviewed(set.get());
    EXPECT_EQ(wfmGetAccumulatedWfmCnt(set.get(), 0), 1u);
    EXPECT_EQ(wfmGetImplicitDimensionUserViewScale(set.get(), 0, 0), scaleBefore);
    EXPECT_EQ(wfmGetHorizontalReference(set.get(), 0, 0), hRefBefore);
    EXPECT_EQ(wfmGetVerticalPosition(set.get()), 3.0) << "the vertical views stay";
}

// A record of no points (or a pixel map of no columns) has no place to give the
// reference point as a percentage: the horizontal reference and the view offset keep
// their values, the other views follow the scales, and nothing is divided by zero.
TEST(WfmAccessPreview, EmptyRecordKeepsItsHorizontalPlace)
{
    Set vector = previewed(1e-9, 500e-9, 0);
    Set pixMap = single(WFMDATA_PIXMAP);
    setPixMapBufferSizeValues(pixMap.get(), EXPLICIT_UINT64, 200, 0, 0);
    wfmSetImplicitDimensionScale(pixMap.get(), 1e-9);
    wfmSetTriggerPosition(pixMap.get(), 500e-9);
    wfmSetImplicitDimensionUserViewPointDensity(pixMap.get(), 1, 0, 0);
    for (WfmFacade* f : {vector.get(), pixMap.get()}) {
        SCOPED_TRACE(wfmGetWaveformDataType(f, 0) == WFMDATA_PIXMAP ? "pixel map" : "vector");
        wfmSetImplicitDimensionUserViewOffset(f, -2e-6, 0, 0);
        const double hRefBefore = wfmGetHorizontalReference(f, 0, 0);
        std::feclearexcept(FE_ALL_EXCEPT);
        wfmMakeWfmNotPreviewed(f);
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
        EXPECT_EQ(wfmGetAccumulatedWfmCnt(f, 0), 1u);
        EXPECT_EQ(wfmGetHorizontalReference(f, 0, 0), hRefBefore);
        EXPECT_EQ(wfmGetImplicitDimensionUserViewOffset(f, 0, 0), -2e-6);
        EXPECT_DOUBLE_EQ(wfmGetImplicitDimensionUserViewScale(f, 0, 0), 50e-9);
        EXPECT_DOUBLE_EQ(wfmGetTrigDelay(f, 0, 0), 500e-9);
    }
    EXPECT_DOUBLE_EQ(wfmGetExplicitDimensionUserViewScale(vector.get(), 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(wfmGetExplicitDimensionUserViewOffset(vector.get(), 0, 0), -0.5);
}

TEST(WfmAccessPreview, PixMapCountsItsColumnsAsTheRecord)
{
    Set set = single(WFMDATA_PIXMAP);
    setPixMapBufferSizeValues(set.get(), EXPLICIT_UINT64, 200, 500, 0);
    wfmSetImplicitDimensionScale(set.get(), 2e-9);
    wfmSetTriggerPosition(set.get(), 250e-9);
    wfmSetImplicitDimensionUserViewPointDensity(set.get(), 1, 0, 0);
    wfmMakeWfmNotPreviewed(set.get());
    // 250 ns of 500 columns of 2 ns: 25 %.
    EXPECT_DOUBLE_EQ(wfmGetHorizontalReference(set.get(), 0, 0), 25.0);
}

// Each pass-through function reaches its own field at the indexes it was given:
// written through the function, read through the facade (and back).
TEST(WfmAccessFields, IndexedFunctionsHandOnTheirIndexes)
{
    Set set = single(WFMDATA_VECTOR, 2);
    WfmFacade* f = set.get();
    wfmSetExplicitDimensionScale(f, 2.0, 1, 5);
    EXPECT_EQ(f->getExplicitDimensionScale(1, 0), 2.0);
    EXPECT_EQ(f->getExplicitDimensionScale(0, 0), 0.0);
    wfmSetExplicitDimensionOffset(f, 3.0, 1, 0);
    EXPECT_EQ(f->getExplicitDimensionOffset(1, 0), 3.0);
    wfmSetExplicitDimensionStorageType(f, EXPLICIT_MIN_MAX, 1, 0);
    EXPECT_EQ(wfmGetExplicitDimensionStorageType(f, 1, 0), EXPLICIT_MIN_MAX);
    EXPECT_EQ(wfmGetExplicitDimensionStorageType(f, 0, 0), EXPLICIT_SAMPLE);
    f->setExplicitDimensionFormat(EXPLICIT_FP32, 1, 0);
    EXPECT_EQ(getNthCurveDataType(f, 1, 0), EXPLICIT_FP32);
    EXPECT_EQ(wfmGetNthCurveDataType(f, 1), EXPLICIT_FP32);
    EXPECT_EQ(getCurveDataType(f), EXPLICIT_INT16);
    EXPECT_EQ(wfmGetCurveDataType(f), EXPLICIT_INT16);
    f->setExplicitDimensionSize(12, 1, 0);
    EXPECT_EQ(getNthExplicitDimensionSize(f, 1), 12u);
    EXPECT_EQ(wfmGetNumberOfExplicitDimensions(f), 2);
    EXPECT_EQ(wfmGetNumberOfImplicitDimensions(f), 1);
    setWaveformSizeAndOffsets(f, EXPLICIT_INT16, 0, 100, 0, 0, 0, 1, 0);
    EXPECT_EQ(getNthImplicitDimensionSize(f, 0), 100u);
    EXPECT_EQ(f->getEndOfCurveBufferOffsetInBytes(1, 0), 200u);
    EXPECT_EQ(f->getEndOfCurveBufferOffsetInBytes(0, 0), 0u) << "curve 0 untouched";

    wfmSetExplicitDimensionMinExtentAsDBL(f, 3.9, 1, 0);
    EXPECT_EQ(wfmGetExplicitDimensionMinExtentAsULL(f, 1, 0), 3u);
    EXPECT_EQ(wfmGetExplicitDimensionMinExtentAsDBL(f, 0, 0), 0.0);
    wfmSetExplicitDimensionMaxExtentAsULL(f, (1ull << 60) + 1, 1, 0);
    EXPECT_EQ(wfmGetExplicitDimensionMaxExtentAsDBL(f, 1, 0), std::ldexp(1.0, 60));
    EXPECT_EQ(wfmGetExplicitDimensionMaxExtentAsULL(f, 1, 0), 1ull << 60);
    wfmSetExplicitDimensionMinExtentAsULL(f, 7, 0, 0);
    wfmSetExplicitDimensionMaxExtentAsDBL(f, -1.5, 0, 0);
    EXPECT_EQ(f->wfmExplicitDimensionMinExtentGet(0, 0), 7.0);
    EXPECT_EQ(f->wfmExplicitDimensionMaxExtentGet(0, 0), -1.5);

    wfmSetExplicitDimensionUserViewScale(f, 4.0, 1, 0);
    wfmSetExplicitDimensionUserViewOffset(f, 5.0, 1, 0);
    wfmSetExplicitDimensionUserViewPointDensity(f, 6, 1, 0);
    EXPECT_EQ(f->getExplicitDimensionUserViewScale(1, 0), 4.0);
    EXPECT_EQ(f->getExplicitDimensionUserViewOffset(1, 0), 5.0);
    EXPECT_EQ(f->getExplicitDimensionUserViewPointDensity(1, 0), 6u);
    EXPECT_EQ(f->getExplicitDimensionUserViewScale(0, 0), wfmGetExplicitDimensionUserViewScale(f, 0, 0));
    EXPECT_NE(wfmGetExplicitDimensionUserViewScale(f, 0, 0), 4.0);
}

TEST(WfmAccessFields, PixMapFunctionsReachTheImplicitDimensionAsked)
{
    Set set = single(WFMDATA_PIXMAP);
    WfmFacade* f = set.get();
    wfmSetImplicitDimensionOffset(f, 1.0, 1, 0);
    wfmSetImplicitDimensionUserViewScale(f, 2.0, 1, 0);
    wfmSetImplicitDimensionUserViewOffset(f, 3.0, 1, 0);
    wfmSetImplicitDimensionUserViewPointDensity(f, 4, 1, 0);
    wfmSetImplicitDimensionUserViewDsyFocusPoint(f, 5.0, 1, 0);
    f->setImplicitDimensionReferencePoint(6.0, 1, 0);
    f->setHorizontalReference(7.0, 1, 0);
    f->setTriggerDelay(8.0, 1, 0);
    EXPECT_EQ(f->getImplicitDimensionOffset(1, 0), 1.0);
    EXPECT_EQ(f->getImplicitDimensionUserViewScale(1, 0), 2.0);
    EXPECT_EQ(f->getImplicitDimensionUserViewOffset(1, 0), 3.0);
    EXPECT_EQ(f->getImplicitDimensionUserViewPointDensity(1, 0), 4u);
    EXPECT_EQ(f->getImplicitDimensionUserViewDsyFocusPoint(1, 0), 5.0);
    EXPECT_EQ(wfmGetImplicitDimensionReferencePoint(f, 1, 0), 6.0);
    EXPECT_EQ(wfmGetHorizontalReference(f, 1, 0), 7.0);
    EXPECT_EQ(wfmGetTrigDelay(f, 1, 0), 8.0);
    EXPECT_EQ(wfmGetImplicitDimensionOffset(f, 0, 0), 0.0);
    EXPECT_EQ(wfmGetImplicitDimensionUserViewDsyFocusPoint(f, 0, 0), 50.0);
    EXPECT_EQ(wfmGetTriggerPosition(f), 0.0);
    wfmSetPixMapDisplayFormat(f, DSY_FORMAT_XY, 0);
    EXPECT_EQ(f->getPixMapDisplayFormat(0), DSY_FORMAT_XY);
}

TEST(WfmAccessFields, SegmentedFunctionsReachTheFrameAsked)
{
    Set set(wfmCreateWaveformSet(WFMSET_TREVANISH, WFMDATA_VECTOR, 1, 3));
    WfmFacade* f = set.get();
    wfmSetTToffset(f, 0.25, 2, 0);
    EXPECT_EQ(f->getTTOffset(2, 0), 0.25);
    EXPECT_EQ(wfmGetTToffset(f, 2, 0), 0.25);
    EXPECT_EQ(wfmGetTToffset(f, 0, 0), 0.0);

    WfmCurveStateFlags in(WFM_CURVEFLAG_NO, WFM_CURVEFLAG_MAYBE, WFM_CURVEFLAG_YES, WFM_CURVEFLAG_NO);
    wfmSetCurveStateFlags(f, &in, 1, 0);
    EXPECT_TRUE(f->hasCurveStateBeenSet(1, 0));
    EXPECT_FALSE(f->hasCurveStateBeenSet(0, 0));
    WfmCurveStateFlags out;
    wfmGetCurveStateFlags(f, &out, 1, 0);
    EXPECT_EQ(out, in);

    f->setPostChargeStopOffsetInBytes(40, 2, 0, 0);
    f->setPostChargeStopOffsetInBytes(50, 0, 0, 0);
    EXPECT_EQ(wfmGetNthCurveBufferSizeInBytes(f, 0), 50u);
    EXPECT_EQ(wfmGetCurveBufferSizeInBytes(f), 50u);

    wfmSetNumberOfTrevanishs(f, 9);
    wfmSetNumberOfAcquiredTrevanishs(f, 2);
    EXPECT_EQ(wfmGetNumberOfTrevanishs(f), 9u);
    EXPECT_EQ(wfmGetNumberOfAcquiredTrevanishs(f), 2u);
    EXPECT_EQ(f->getNumberOfWaveformBuffers(0), 3u) << "the count alone makes no frames";
}

TEST(WfmAccessFields, SetAndRecordFieldsOfRecordZero)
{
    Set set = single(WFMDATA_VECTOR);
    WfmFacade* f = set.get();
    wfmSetTransactionId(f, 0x123456789ull);
    wfmSetAcquisitionCounter(f, 0x987654321ull);
    wfmSetSourceSlotID(f, 7);
    EXPECT_EQ(wfmGetTransactionId(f), 0x123456789ull);
    EXPECT_EQ(wfmGetAcquisitionCounter(f), 0x987654321ull);
    EXPECT_EQ(wfmGetSourceSlotID(f), 7);
    EXPECT_EQ(wfmGetSlotID(f), 0);
    EXPECT_FALSE(wfmIsWfmSetStatic(f));
    wfmMakeWfmSetStatic(f);
    EXPECT_TRUE(wfmIsWfmSetStatic(f));
    wfmMakeWfmSetLive(f);
    EXPECT_FALSE(wfmIsWfmSetStatic(f));
    wfmSetSweepMode(f, SWEEP_ET);
    wfmSetBaseType(f, BASE_SPECTRAL_PHASE);
    EXPECT_EQ(wfmGetSweepMode(f), SWEEP_ET);
    EXPECT_EQ(wfmGetBaseType(f), BASE_SPECTRAL_PHASE);
    int table = 0;
    wfmSetMemoryMappingTablePtr(f, &table);
    EXPECT_EQ(wfmGetMemoryMappingTablePtr(f), &table);
    wfmSetCurvePreChargeOffsetInBytes(f, 1);
    wfmSetCurveDataOffsetInBytes(f, 2);
    wfmSetPostChargeStartOffsetInBytes(f, 3);
    wfmSetPostChargeStopAndExtraMemInBytes(f, 1000, 24);
    EXPECT_EQ(f->getCurvePreChargeOffsetInBytes(0, 0), 1u);
    EXPECT_EQ(f->getCurveDataOffsetInBytes(0, 0), 2u);
    EXPECT_EQ(f->getPostChargeStartOffsetInBytes(0, 0), 3u);
    EXPECT_EQ(wfmGetPostChargeStopOffsetInBytes(f), 1000u);
    EXPECT_EQ(wfmGetCurveBufferSizeInBytes(f), 1024u);
}

TEST(WfmAccessFields, NullFillOfAllBuffersWritesTheNValue)
{
    Set set(wfmCreateWaveformSet(WFMSET_TREVANISH, WFMDATA_VECTOR, 1, 2));
    for (uint32_t c = 0; c < 2; ++c) setWaveformSizeAndOffsets(set.get(), EXPLICIT_INT16, 0, 4, 0, 0, 0, c, 0);
    set->setNValueINT16(-32768, 0, 0);
    std::vector<int16_t> block(8, 1);
    wfmSetAllCurveBufferPtrs(set.get(), block.data(), 16);
    wfmInitializeAllWaveformBuffersToNull(set.get());
    EXPECT_EQ(block, std::vector<int16_t>(8, -32768));
}

}  // namespace
