// The facade's composite operations: curve-buffer layout, null fills, mixed-set
// places, special duplication and the set-kind conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// Drives the facade's larger operations and reads back the header fields, offsets or bytes they
// leave behind. The layout test compares five byte offsets gathered by offsetsOf, the fill tests
// hand a set the two ends of a byte array and inspect the array, and the conversion tests start
// from the vector header that vectorSet builds. A call that must be refused runs in a task of its
// own; the test compares that task's state with this constant, then checks the captured log and
// the untouched record.
constexpr int kSuspended = 1;

struct Offsets {
    uint32_t pre, data, postStart, postStop, end;
    bool operator==(const Offsets&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Offsets& o)
{
    return os << "{" << o.pre << ", " << o.data << ", " << o.postStart << ", " << o.postStop << ", " << o.end << "}";
}

// Index c names a curve in a vector set and a frame in a segmented one, so the layout and
// duplication tests can share this helper.
Offsets offsetsOf(const WfmFacade& f, uint32_t c)
{
    return {f.getCurvePreChargeOffsetInBytes(c, 0), f.getCurveDataOffsetInBytes(c, 0),
            f.getPostChargeStartOffsetInBytes(c, 0), f.getPostChargeStopOffsetInBytes(c, 0),
            f.getEndOfCurveBufferOffsetInBytes(c, 0)};
}

// An offset is the start byte plus the points before it times the element size. For INT16 the data
// starts at 16 * 2 = 32, the postcharge starts at 32 + 500 * 2 = 1032 and stops at 1032 + 16 * 2 =
// 1064. Extra bytes move just the end, 4256 + 24 = 4280, while a start of 100 shifts the five
// offsets alike.
TEST(WfmFacadeLayout, OffsetsSizeAndPointCountsByFormat)
{
    struct Row {
        const char* what;
        ExpFormatType format;
        uint32_t extra, start;
        ExpFormatType rescaledTo;   // EXPLICIT_INVALID_FORMAT: no rescaling
        Offsets offsets;
    } rows[] = {
        {"INT16", EXPLICIT_INT16, 0, 0, EXPLICIT_INVALID_FORMAT, {0, 32, 1032, 1064, 1064}},
        {"FP64", EXPLICIT_FP64, 0, 0, EXPLICIT_INVALID_FORMAT, {0, 128, 4128, 4256, 4256}},
        {"FP64 with 24 extra bytes", EXPLICIT_FP64, 24, 0, EXPLICIT_INVALID_FORMAT, {0, 128, 4128, 4256, 4280}},
        {"INT16 from byte 100", EXPLICIT_INT16, 0, 100, EXPLICIT_INVALID_FORMAT, {100, 132, 1132, 1164, 1164}},
        {"INT16 made FP32", EXPLICIT_INT16, 0, 0, EXPLICIT_FP32, {0, 64, 2064, 2128, 2128}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WfmFacade f(WFMDATA_VECTOR, 2);   // two curves: a format change lays out both
        f.setWaveformSizeAndOffsets(row.format, 16, 500, 16, row.extra, row.start, 0, 0);
        if (row.rescaledTo != EXPLICIT_INVALID_FORMAT)
            f.setExplicitDimensionFormat(row.rescaledTo, 0, 0);
        EXPECT_EQ(offsetsOf(f, 0), row.offsets);
        // The size call above names curve 0, so curve 1 has a layout to compare only after a
        // format change.
        if (row.rescaledTo != EXPLICIT_INVALID_FORMAT) {
            EXPECT_EQ(offsetsOf(f, 1), row.offsets) << "every curve of the record";
        }
        EXPECT_EQ(f.getImplicitDimensionSize(0, 0), 532u);
        EXPECT_EQ(f.getRecordLength(0, 0), 500u);
        EXPECT_EQ(f.getNumPreChargePoints(0, 0), 16u);
        EXPECT_EQ(f.getNumPostChargePoints(0, 0), 16u);
    }

    WfmFacade map(WFMDATA_PIXMAP, 1);
    // The 200 rows come first in this call, yet dimension 0 is the 500 columns. A map has no
    // precharge or postcharge, so the last three offsets meet at 200 * 500 * 8 = 800000.
    map.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
    EXPECT_EQ(offsetsOf(map, 0), (Offsets{0, 0, 800000, 800000, 800000}));
    EXPECT_EQ(map.getImplicitDimensionSize(0, 0), 500u);
    EXPECT_EQ(map.getImplicitDimensionSize(1, 0), 200u);
}

// A vector set of one curve of bytes bytes of storage in buffer.
struct Filled {
    // The 8 bytes beyond the declared end show a short overrun as a changed 0x5A. The set is told
    // of 4 points whatever bytes is, so a fill has to stop at the end address: 16 bytes hold just
    // two FP64 elements. Storage must not be resized later, because the set works on these
    // addresses.
    Filled(ExpFormatType format, std::size_t bytes) : storage(bytes + 8, 0x5A)
    {
        set.setWaveformSizeAndOffsets(format, 0, 4, 0, 0, 0, 0, 0);
        set.setBegOfCurveStorage(storage.data(), 0, 0);
        set.setEndOfCurveStorage(storage.data() + bytes, 0, 0);
    }
    template <typename T>
    T at(std::size_t k) const
    {
        T v;
        std::memcpy(&v, storage.data() + k * sizeof(T), sizeof(T));
        return v;
    }
    std::vector<unsigned char> storage;
    WfmFacade set{WFMDATA_VECTOR, 1};
};

// The null value must be in place before the fill, which writes it into the 8 / 2 = 4 elements and
// then records the curve as null. Setting the value alone does not make the curve null.
TEST(WfmFacadeFill, NullFillMarksTheCurveNullAndASecondCallWritesNothing)
{
    Filled f(EXPLICIT_INT16, 8);
    f.set.setNValueINT16(-32768, 0, 0);
    EXPECT_FALSE(f.set.isCurveBufferNull(0));
    f.set.initializeWaveformBufferToNull(0, 0);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(f.at<int16_t>(k), -32768) << k;
    EXPECT_TRUE(f.set.isCurveBufferNull(0));
    EXPECT_TRUE(f.set.hasCurveStateBeenSet(0, 0));

    // Neither byte of -32768 (0x8000) equals 1, so a repeated fill would overwrite this mark.
    f.storage[0] = 1;
    f.set.initializeWaveformBufferToNull(0, 0);
    EXPECT_EQ(f.storage[0], 1) << "a null curve is left as it is";
    f.set.initializeWaveformBufferToNull(1, 0);   // past the curves: ignored
}

// The plain fill stores the magnitude 5 in unsigned elements, while the null fill stores the bits
// of -5 unchanged. The order matters too: the second fill still writes, so the first one cannot
// have marked the curve null.
TEST(WfmFacadeFill, UnsignedFormatsTakeTheAbsoluteValueOnlyWhenInitialized)
{
    struct Row {
        ExpFormatType format;
        int64_t filled, nulled;
    } rows[] = {{EXPLICIT_UINT32, 5, -5}, {EXPLICIT_UINT64, 5, -5}, {EXPLICIT_INT32, -5, -5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(expFormatName(row.format));
        Filled f(row.format, 16);
        f.set.setNValueINT32(-5, 0, 0);
        f.set.initializeWaveformBuffer(0, 0);
        // Index 1 or 3 is the last element in 16 bytes. In the 64-bit case a null value that was
        // not sign-extended would read 4294967291 instead of -5.
        const bool wide = row.format == EXPLICIT_UINT64;
        EXPECT_EQ(wide ? f.at<int64_t>(1) : f.at<int32_t>(3), row.filled);
        f.set.initializeWaveformBufferToNull(0, 0);
        EXPECT_EQ(wide ? f.at<int64_t>(1) : f.at<int32_t>(3), row.nulled);
    }
    Filled fp(EXPLICIT_FP64, 16);
    fp.set.setNValueFP32(-1.5f, 0, 0);
    fp.set.initializeWaveformBuffer(0, 0);
    EXPECT_EQ(fp.at<double>(1), -1.5);
}

// Storage that ends inside an element: the fill stops before it.
TEST(WfmFacadeFill, APartialElementAtTheEndIsNotWritten)
{
    for (ExpFormatType format : {EXPLICIT_INT16, EXPLICIT_FP32, EXPLICIT_FP64}) {
        SCOPED_TRACE(expFormatName(format));
        const std::size_t element = WfmFacade::bytesPerSample(format);
        // For INT16 this gives 7 bytes: 6 are filled, and the seventh and the 8 guard bytes keep
        // 0x5A. A null value of zero has the same bits in the three formats, so the result can be
        // checked byte by byte.
        Filled f(format, 3 * element + 1);
        f.set.setNValueINT32(0, 0, 0);
        f.set.initializeWaveformBuffer(0, 0);
        for (std::size_t k = 0; k < 3 * element; ++k) EXPECT_EQ(f.storage[k], 0) << k;
        for (std::size_t k = 3 * element; k < f.storage.size(); ++k) EXPECT_EQ(f.storage[k], 0x5A) << k;
    }
}

TEST(WfmFacadeFill, AMeasurementSetBecomesNotANumberWithEveryValidityCleared)
{
    WfmFacade m(WFMDATA_SCALAR_MEAS, 1);
    m.setMeasurementValue(3.0);
    // Both groups get non-zero values first, so that the 2 * 178 = 356 zeros counted below come
    // from the clearing.
    for (uint32_t n = 0; n < 178; ++n) {
        m.setNthValidityValue(n, 1, 0, 0);
        m.setNthValidityValue(n, 2, 1, 0);
    }
    m.initializeWaveformToNULL();
    EXPECT_TRUE(std::isnan(m.getMeasurementValue()));
    int cleared = 0;
    for (unsigned short g = 0; g < 2; ++g)
        for (uint32_t n = 0; n < 178; ++n) cleared += m.getNthValidityValue(n, g, 0) == 0 ? 1 : 0;
    EXPECT_EQ(cleared, 356);

    WfmFacade c(WFMDATA_SCALAR_CONST, 1);
    c.setManifestConstantValue(2.0);
    c.initializeWaveformToNULL();
    EXPECT_TRUE(std::isnan(c.getManifestConstantValue()));
}

TEST(WfmFacadeMixed, AnOccupiedPlaceStopsTheCallerAndKeepsItsRecord)
{
    // Static storage lets the captureless lambda reach the set and keeps it alive for the task
    // that stays suspended.
    static WfmFacade mixed(WFMSET_MIXED, 2u);
    mixed.addWaveformToMixedWfmList(WFMDATA_PIXMAP, 1, 1, 2);
    mixed.setPixMapMaxValue(9, 1);
    EXPECT_EQ(mixed.getWaveformDataType(1), WFMDATA_PIXMAP);
    EXPECT_EQ(mixed.getImplicitDimensionCnt(1), 2u);
    fwtest::LogCapture log;
    EXPECT_EQ(fwtest::runInTaskState([] { mixed.addWaveformToMixedWfmList(WFMDATA_VECTOR, 1, 1, 1); }), kSuspended);
    EXPECT_EQ(log.count("waveformSetPtr->wfmList.multiple[index] == NULL"), 1);
    EXPECT_EQ(mixed.getPixMapMaxValue(1), 9u);
    // The count is the number of places given at construction; place 0 is still empty and counts
    // as well.
    EXPECT_EQ(mixed.getNumberOfWaveformsInSet(), 2u);
}

// A single vector set of 10,000 points of 1 ns at 0.01 V per code with a stamp.
WfmFacade vectorSet()
{
    WfmFacade f(WFMDATA_VECTOR, 1);
    f.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, 10000, 0, 0, 0, 0, 0);
    f.setImplicitDimensionScale(1e-9, 0, 0);
    f.setImplicitDimensionUnits("s", 0, 0);
    f.setExplicitDimensionScale(0.01, 0, 0);
    f.setExplicitDimensionOffset(0.5, 0, 0);
    f.setExplicitDimensionUserViewScale(0.1, 0, 0);
    f.setTimeStampGmtSeconds(1000, 0, 0);
    f.setTimeStampFractionalSeconds(0.25, 0, 0);
    f.setWfmSetSlotID(3);
    return f;
}

// Both pixmap kinds must meet the same expectations. 10,000 points over 500 columns make 20 points
// a column, so the 1 ns scale becomes 20 ns.
TEST(WfmFacadeConvert, PixMapSpreadsTheRecordOverFiveHundredColumns)
{
    for (WfmDataType kind : {WFMDATA_PIXMAP, WFMDATA_ZIZIR}) {
        SCOPED_TRACE(wfmDataTypeName(kind));
        WfmFacade f = vectorSet();
        kind == WFMDATA_PIXMAP ? f.makeWaveformSetTypePixMap() : f.makeWaveformSetTypeZizIrPixMap();
        EXPECT_EQ(f.getWaveformDataType(0), kind);
        EXPECT_DOUBLE_EQ(f.getImplicitDimensionScale(0, 0), 20e-9);
        EXPECT_EQ(f.getImplicitDimensionSize(0, 0), 500u);
        EXPECT_EQ(f.getImplicitDimensionSize(1, 0), 200u);
        // A row spans 256 codes of 0.01 V, or 2.56 V, and is negative because values fall as the
        // row number rises.
        EXPECT_DOUBLE_EQ(f.getImplicitDimensionScale(1, 0), -256 * 0.01);
        // The sum is 0.5 + 253.44 = 253.94. As 253.44 is 99 rows of 2.56, row 99 falls on the
        // vector's own offset of 0.5.
        EXPECT_DOUBLE_EQ(f.getImplicitDimensionOffset(1, 0), 0.5 + 0.01 * 6400.0 * 3.96);
        EXPECT_EQ(f.getImplicitDimensionUserViewScale(1, 0), 0.1);
        EXPECT_EQ(f.getEndOfCurveBufferOffsetInBytes(0, 0), 800000u);
        EXPECT_EQ(f.getExplicitDimensionStorageType(0, 0), EXPLICIT_COLUMN_ORDER);
        EXPECT_EQ(f.getPixMapDisplayFormat(0), DSY_FORMAT_YT);
        EXPECT_EQ(f.getExplicitDimensionScale(0, 0), 1.0);
        EXPECT_EQ(f.getWfmSetSlotID(), 3);
    }
}

// Scales, units, stamp and record length must survive the change of set type. Right after the
// conversion ten frames are announced, none is acquired and there is still one buffer.
TEST(WfmFacadeConvert, SegmentedAndBackKeepTheHeader)
{
    WfmFacade f = vectorSet();
    f.makeWaveformSetTypeTrevanish(10);
    EXPECT_EQ(f.getWaveformSetType(), WFMSET_TREVANISH);
    EXPECT_EQ(f.getNumberOfTrevanishs(0), 10u);
    EXPECT_EQ(f.getNumberOfAcquiredTrevanishs(0), 0u);
    EXPECT_EQ(f.getNumberOfWaveformBuffers(0), 1u);
    EXPECT_EQ(f.getImplicitDimensionScale(0, 0), 1e-9);
    EXPECT_EQ(f.getExplicitDimensionScale(0, 0), 0.01);
    char units[MAX_UNITS_LENGTH];
    f.getImplicitDimensionUnits(units, 0, 0);
    EXPECT_EQ(std::string(units), "s");
    EXPECT_EQ(f.getTimeStampGmtSeconds(0, 0), 1000);
    EXPECT_EQ(f.getRecordLength(0, 0), 10000u);

    f.makeWaveformSetTypeYTvector();
    EXPECT_EQ(f.getWaveformSetType(), WFMSET_SINGLE);
    EXPECT_EQ(f.getWaveformDataType(0), WFMDATA_VECTOR);
    EXPECT_EQ(f.getNumberOfTrevanishs(0), 0u) << "the frame count is not copied";
    EXPECT_EQ(f.getExplicitDimensionScale(0, 0), 0.01);
    EXPECT_EQ(f.getTimeStampFractionalSeconds(0, 0), 0.25);

    WfmFacade map = vectorSet();
    map.makeWaveformSetTypePixMap();
    map.makeWaveformSetTypeYTvector();   // the pixmap's explicit dimension is released once
    EXPECT_EQ(map.getWaveformDataType(0), WFMDATA_VECTOR);
    // Going back does not undo the horizontal rescaling: the vector keeps 20 ns, not its earlier 1
    // ns.
    EXPECT_DOUBLE_EQ(map.getImplicitDimensionScale(0, 0), 20e-9);
}

// Layout and TT offset are repeated from frame 0, stamps are copied frame by frame, and the static
// state and acquisition counter belong to the set as a whole.
TEST(WfmFacadeConvert, SpecialDuplicationGivesEveryFrameFrameZerosLayoutAndItsOwnStamp)
{
    WfmFacade src(4u), dst(4u);
    src.setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 500, 16, 0, 0, 0, 0);
    src.setTTOffset(0.75, 0, 0);
    for (uint32_t k = 0; k < 4; ++k) {
        src.setTimeStampGmtSeconds(static_cast<int32_t>(100 + k), k, 0);
        src.setTimeStampFractionalSeconds(0.125 * k, k, 0);
    }
    src.setCurveDataOffsetInBytes(7, 3, 0);   // only frame 0's layout counts
    src.makeWfmSetStatic();
    src.setAcquisitionCounter(42);
    dst.copyDataForSpecialDuplication(&src);
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(offsetsOf(dst, k), (Offsets{0, 32, 1032, 1064, 1064}));
        EXPECT_EQ(dst.getTTOffset(k, 0), 0.75);
        EXPECT_EQ(dst.getTimeStampGmtSeconds(k, 0), static_cast<int32_t>(100 + k));
        EXPECT_EQ(dst.getTimeStampFractionalSeconds(k, 0), 0.125 * k);
    }
    EXPECT_EQ(dst.isWfmSetStatic(), 1u);
    EXPECT_EQ(dst.getAcquisitionCounter(), 42u);
}

// The kind is checked before anything is converted, so after the refusal the set still reads as a
// vector.
TEST(WfmFacadeConvert, AnotherKindThanThePixMapsStopsTheCaller)
{
    static WfmFacade f = vectorSet();
    fwtest::LogCapture log;
    EXPECT_EQ(fwtest::runInTaskState([] { f.makeWaveformSetTypePixMapType(WFMDATA_VECTOR); }), kSuspended);
    EXPECT_EQ(log.count("dataType == WFMDATA_PIXMAP || dataType == WFMDATA_ZIZIR"), 1);
    EXPECT_EQ(f.getWaveformDataType(0), WFMDATA_VECTOR);
}

}  // namespace
