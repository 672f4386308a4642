// Conversion strategies: selection by data type and format, the 32-bit codes,
// classification and reads of every sample type, bounds, record access, the
// min/max search, level crossings, and partition allocation of strategies and
// cursors.
#include "mathmeas/conversions/mathmeas_typed_conversions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// A single vector record of format over the bytes of its own buffer.
class Record {
public:
    Record(ExpFormatType format, uint32_t points, uint32_t pre = 0, double scale = 1.0, double offset = 0.0)
        : wfm(WFMDATA_VECTOR, 1), bytes((pre + points) * WfmFacade::bytesPerSample(format) + 16)
    {
        wfm.setWaveformSizeAndOffsets(format, pre, points, 0, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
        wfm.setExplicitDimensionScale(scale, 0, 0);
        wfm.setExplicitDimensionOffset(offset, 0, 0);
    }
    template <typename T>
    void put(uint32_t index, T value, bool fromPreCharge = false)
    {
        const uint32_t at = fromPreCharge ? 0 : wfm.getCurveDataOffsetInBytes(0, 0);
        std::memcpy(bytes.data() + at + index * sizeof(T), &value, sizeof(T));
    }
    template <typename T>
    void fill(const std::vector<T>& values)
    {
        for (uint32_t i = 0; i < values.size(); ++i)
            put(i, values[i]);
    }
    WfmFacade wfm;
    std::vector<char> bytes;
};

struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};
using Strategy = std::unique_ptr<Conversions_Strategy, Deleter>;

Strategy select(WfmFacade* w, unsigned char mode = 0, uint32_t record = 0)
{
    return Strategy(MathMeas_Select_Conversion_Strategy(w, mode, record));
}

// A waveform whose data type or format the test chooses.
class OddRecord : public WfmFacade {
public:
    OddRecord(WfmDataType type, ExpFormatType format) : WfmFacade(WFMDATA_VECTOR, 1), type_(type), format_(format) {}
    WfmDataType getWaveformDataType(uint32_t) const override { return type_; }
    ExpFormatType getExplicitDimensionFormat(unsigned short, uint32_t) const override { return format_; }

private:
    WfmDataType type_;
    ExpFormatType format_;
};

TEST(ConversionsSelection, DataTypesAndFormatsGiveTheirStrategiesOrStop)
{
    EXPECT_EQ(select(nullptr), nullptr);
    WfmFacade meas(WFMDATA_SCALAR_MEAS, 0), constant(WFMDATA_SCALAR_CONST, 0);
    EXPECT_EQ(select(&meas), nullptr);
    EXPECT_EQ(select(&constant), nullptr);

    Record r16(EXPLICIT_INT16, 4), r32(EXPLICIT_UINT32, 4), r64(EXPLICIT_UINT64, 4), f32(EXPLICIT_FP32, 4),
        f64(EXPLICIT_FP64, 4);
    Strategy s16 = select(&r16.wfm), s32 = select(&r32.wfm), s64 = select(&r64.wfm), sf = select(&f32.wfm),
             sd = select(&f64.wfm);
    EXPECT_NE(dynamic_cast<IntConversions_WithFancyPoints<short>*>(s16.get()), nullptr);
    EXPECT_NE(dynamic_cast<IntConversions_WithFancyPoints<int32_t>*>(s32.get()), nullptr);
    EXPECT_NE(dynamic_cast<IntConversions_WithFancyPoints<unsigned long long>*>(s64.get()), nullptr);
    EXPECT_NE(dynamic_cast<FpConversions_WithFancyPoints<float>*>(sf.get()), nullptr);
    EXPECT_NE(dynamic_cast<FpConversions_WithFancyPoints<double>*>(sd.get()), nullptr);
    for (Conversions_Strategy* s : {s16.get(), s32.get(), s64.get(), sf.get(), sd.get()}) {
        EXPECT_EQ(s->possibleFancyPoints(), 13);
        EXPECT_FALSE(s->isPersistent());
    }

    OddRecord invalid(WFMDATA_INVALID, EXPLICIT_INT16), format(WFMDATA_VECTOR, EXPLICIT_INVALID_FORMAT);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_conversions",
                           [&] { MathMeas_Select_Conversion_Strategy(&invalid, 0, 0); }),
              1);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_conversions",
                           [&] { MathMeas_Select_Conversion_Strategy(&format, 0, 0); }),
              1);
}

TEST(ConversionsSelection, ThirtyTwoBitCodesFollowTheRecordsRanges)
{
    struct Case {
        int32_t high, low, over, under;
    } cases[] = {
        {0, 0, 0x7FFF0000, static_cast<int32_t>(0x80010000u)},
        {1000, -1000, 1001, -1001},
        {0x7FFF0000, -2147483000, 0x7FFF0000, static_cast<int32_t>(0x80010000u)},
        {0x7FFFFFFF, static_cast<int32_t>(0x80010001u), 0x7FFF0000, static_cast<int32_t>(0x80010000u)},
    };
    for (const Case& c : cases) {
        Record r(EXPLICIT_INT32, 4);
        r.wfm.setHighRangeINT32(c.high, 0, 0);
        r.wfm.setLowRangeINT32(c.low, 0, 0);
        Strategy s = select(&r.wfm);
        EXPECT_EQ(s->overSample(), c.over) << c.high;
        EXPECT_EQ(s->underSample(), c.under) << c.low;
    }
}

// Every sample type: the stored value's class, its sample code and its read.
TEST(ConversionsReads, ClassificationAndReadsOfEveryType)
{
    struct Case {
        ExpFormatType format;
        double stored;
        SampleCode code;
        double read;   // NaN: a NaN read
    };
    const double denormal = std::numeric_limits<double>::denorm_min();
    const double huge = std::ldexp(1.0, 1023);
    const Case cases[] = {
        {EXPLICIT_INT16, -32768, SC_NULL, kNaN},
        {EXPLICIT_INT16, -32767, SC_UNDER, -32767},
        {EXPLICIT_INT16, 32767, SC_OVER, 32767},
        {EXPLICIT_INT16, 32766, SC_VALID, 32766},
        {EXPLICIT_INT16, -32766, SC_VALID, -32766},
        {EXPLICIT_INT32, -2147483648.0, SC_NULL, kNaN},
        {EXPLICIT_INT32, -1001, SC_UNDER, -1001},
        {EXPLICIT_INT32, -2000, SC_UNDER, -1001},
        {EXPLICIT_INT32, 5000, SC_OVER, 1001},
        {EXPLICIT_INT32, 1000, SC_VALID, 1000},
        {EXPLICIT_FP32, kNaN, SC_NULL, kNaN},
        {EXPLICIT_FP32, -kInf, SC_UNDER, -kInf},
        {EXPLICIT_FP32, kInf, SC_OVER, kInf},
        {EXPLICIT_FP32, 0.0, SC_VALID, 0.0},
        {EXPLICIT_FP32, std::numeric_limits<float>::denorm_min(), SC_VALID, std::numeric_limits<float>::denorm_min()},
        {EXPLICIT_FP64, kNaN, SC_NULL, kNaN},
        {EXPLICIT_FP64, -kInf, SC_UNDER, -kInf},
        {EXPLICIT_FP64, kInf, SC_OVER, kInf},
        {EXPLICIT_FP64, denormal, SC_VALID, denormal},
        {EXPLICIT_FP64, huge, SC_OVER, huge},
        {EXPLICIT_FP64, -huge, SC_UNDER, -huge},
        {EXPLICIT_FP64, std::nextafter(huge, 0.0), SC_VALID, std::nextafter(huge, 0.0)},
    };
    for (const Case& c : cases) {
        Record r(c.format, 2);
        r.wfm.setHighRangeINT32(1000, 0, 0);
        r.wfm.setLowRangeINT32(-1000, 0, 0);
        switch (c.format) {
        case EXPLICIT_INT16: r.put<short>(1, static_cast<short>(c.stored)); break;
        case EXPLICIT_INT32: r.put<int32_t>(1, static_cast<int32_t>(c.stored)); break;
        case EXPLICIT_FP32: r.put<float>(1, static_cast<float>(c.stored)); break;
        default: r.put<double>(1, c.stored); break;
        }
        Strategy s = select(&r.wfm);
        SCOPED_TRACE(testing::Message() << "format " << c.format << " value " << c.stored);
        EXPECT_EQ(s->getSampleCodeAt(1), c.code);
        EXPECT_EQ(s->is_nullsampleAt(1), c.code == SC_NULL);
        EXPECT_EQ(s->is_undersampleAt(1), c.code == SC_UNDER);
        EXPECT_EQ(s->is_oversampleAt(1), c.code == SC_OVER);
        EXPECT_EQ(s->is_validsampleAt(1), c.code == SC_VALID);
        const double read = s->getSampleAt(1u);
        if (std::isnan(c.read)) {
            EXPECT_TRUE(std::isnan(read));
            EXPECT_TRUE(std::isnan(s->getUnitsAt(1u)));
        } else
            EXPECT_EQ(read, c.read);
    }
}

TEST(ConversionsReads, UnitsCursorsAndTheNullFloatPattern)
{
    Record r(EXPLICIT_INT16, 4, 0, 0.5, 2.0);   // units = (code + 4) * 0.5
    r.fill<short>({-32768, 10, 32767, -32767});
    Strategy s = select(&r.wfm);
    EXPECT_EQ(s->offsetInSamplesGet(), -4.0);
    EXPECT_EQ(s->getUnitsAt(1u), 7.0);
    EXPECT_EQ(s->getUnitsAt(2u), (32767 + 4) * 0.5);
    EXPECT_EQ(s->unitsToSamples(7.0), 10.0);

    SamplePtr<float> codes(s.get(), 0);
    SamplePtr<double> units(s.get(), 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(codes.getValueAt(0)), 0xFFC00000u);
    int32_t code = 0;
    EXPECT_EQ(s->derefSamplePtr(codes, 3, code), -32767.0f);
    EXPECT_EQ(code, SC_UNDER);
    EXPECT_EQ(units.getValueAt(0), 7.0);
    EXPECT_TRUE(std::isnan(s->derefSamplePtr(units, 0, code)));
    EXPECT_EQ(code, SC_NULL);
    EXPECT_EQ(s->derefSamplePtr(units, 2, code), (32767 + 4) * 0.5);
    EXPECT_EQ(code, SC_VALID);   // the units of the over code are finite
    EXPECT_EQ(units.getAddressAt(1), r.bytes.data() + 4);

    // A float record is stored in units.
    Record f(EXPLICIT_FP32, 2, 0, 2.0, 1.0);
    f.fill<float>({3.0f, -std::numeric_limits<float>::infinity()});
    Strategy sf = select(&f.wfm);
    EXPECT_EQ(sf->getUnitsAt(0u), 3.0);
    EXPECT_EQ(sf->samplesToUnits(3.0), 3.0);
    EXPECT_EQ(sf->getY_UnitsPerDL(), 0.0);
    SamplePtr<float> fc(sf.get(), 0);
    EXPECT_EQ(sf->derefSamplePtr(fc, 1, code), -kInf);
    EXPECT_EQ(code, SC_UNDER);
}

TEST(ConversionsReads, UnsignedCountsReadWithoutStopping)
{
    Record r(EXPLICIT_UINT64, 5);
    r.fill<unsigned long long>({0, 7, 1ull << 62, 0x7FFF000000000000ull, 0x8000000000000000ull});
    Strategy s = select(&r.wfm);
    EXPECT_EQ(s->getSampleCodeAt(0), SC_VALID);
    EXPECT_EQ(s->getSampleAt(1u), 7.0);
    EXPECT_EQ(s->getSampleCodeAt(2), SC_VALID);
    EXPECT_EQ(s->getSampleAt(3u), static_cast<double>(0x7FFF000000000000ull));
    EXPECT_EQ(s->getSampleCodeAt(3), SC_OVER);
    EXPECT_TRUE(s->is_nullsampleAt(4));
    EXPECT_FALSE(s->is_UnderSample(0.0));
    EXPECT_EQ(s->boundedVert(-3.0), 0.0);
    EXPECT_EQ(s->boundedVert(12.0), 12.0);
    double min = 0, max = 0;
    int32_t minAt = -1, maxAt = -1;
    EXPECT_EQ(s->dominmax(0, 2, min, minAt, max, maxAt), SC_VALID);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, static_cast<double>(1ull << 62));
    EXPECT_EQ(maxAt, 2);
}

TEST(ConversionsRecords, BoundsPreChargeFramesAndTime)
{
    Record r(EXPLICIT_INT16, 8, 2);
    r.put<short>(0, 111, true);
    r.put<short>(0, 222);
    Strategy data = select(&r.wfm), pre = select(&r.wfm, 1);
    EXPECT_EQ(data->boundedHorz(-5), 0);
    EXPECT_EQ(data->boundedHorz(8), 7);
    EXPECT_EQ(data->boundedHorz(3), 3);
    EXPECT_EQ(data->boundedVert(kInf), 32767);
    EXPECT_EQ(data->boundedVert(-kInf), -32767);
    EXPECT_EQ(data->getHorzSize(), 8);
    EXPECT_EQ(pre->getHorzSize(), 10);
    EXPECT_EQ(pre->getSampleAt(0u), 111);
    EXPECT_EQ(data->getSampleAt(0u), 222);
    EXPECT_EQ(pre->getUnitsAt(0, 0, 0), 222);

    // Frame 3 of five, from its pre-charge area; scale and offset stay.
    WfmFacade frames(5u);
    std::vector<short> storage(5 * 6);
    for (uint32_t f = 0; f < 5; ++f) {
        frames.setWaveformSizeAndOffsets(EXPLICIT_INT16, 1, 5, 0, 0, 0, f, 0);
        frames.setBegOfCurveStorage(&storage[f * 6], f, 0);
        storage[f * 6] = static_cast<short>(100 * f);
        storage[f * 6 + 1] = static_cast<short>(100 * f + 1);
    }
    frames.setExplicitDimensionScale(2.0, 0, 0);
    Strategy s = select(&frames);
    EXPECT_EQ(s->getSampleAt(0u), 1);
    frames.setExplicitDimensionScale(4.0, 0, 0);
    s->setRecordAccessInfo(1, 3);
    EXPECT_EQ(s->getSampleAt(0u), 300);
    EXPECT_EQ(s->getBaseAdrs(), &storage[18]);
    EXPECT_EQ(s->unitsPerSampleGet(), 2.0);
    unsigned char mode = 0;
    uint32_t record = 0;
    s->getRecordAccessInfo(mode, record);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(record, 3u);
    s->refresh(nullptr);
    EXPECT_EQ(s->unitsPerSampleGet(), 4.0);
    EXPECT_EQ(s->getSampleAt(1u), 301);

    r.wfm.setImplicitDimensionScale(1e-9, 0, 0);
    r.wfm.setImplicitDimensionOffset(-5e-9, 0, 0);
    r.wfm.setTTOffset(0.25, 0, 0);
    data->refresh(&r.wfm);
    for (double x : {0.0, 3.5, 7.0}) {
        const double t = data->getTimeAtXIndex(x);
        EXPECT_DOUBLE_EQ(t, (x + 0.25) * 1e-9 - 5e-9);
        EXPECT_NEAR(data->getXIndexAtTime(t), x, 1e-9);
    }
}

TEST(ConversionsSearch, MinMaxOverClippedNullAndValidSamples)
{
    double min = 0, max = 0;
    int32_t minAt = -1, maxAt = -1;
    Record r(EXPLICIT_INT16, 4);
    r.fill<short>({-32767, 5, 7, 32767});
    Strategy s = select(&r.wfm);
    EXPECT_EQ(s->dominmax(0, 3, min, minAt, max, maxAt), 7);
    EXPECT_EQ(min, -32767);
    EXPECT_EQ(minAt, 0);
    EXPECT_EQ(max, 32767);
    EXPECT_EQ(maxAt, 3);

    Record d(EXPLICIT_FP64, 4);
    d.fill<double>({-kInf, 5, 7, kInf});
    Strategy sd = select(&d.wfm);
    EXPECT_EQ(sd->dominmax(0, 3, min, minAt, max, maxAt), 7);
    EXPECT_EQ(min, 5);
    EXPECT_EQ(minAt, 0);
    EXPECT_EQ(max, 7);
    EXPECT_EQ(maxAt, 3);

    // Nulls between, ties keep the first index.
    Record n(EXPLICIT_INT16, 6);
    n.fill<short>({-32768, 4, -32768, 9, 2, 9});
    Strategy sn = select(&n.wfm);
    EXPECT_EQ(sn->dominmax(0, 5, min, minAt, max, maxAt), SC_NULL | SC_VALID);
    EXPECT_EQ(min, 2);
    EXPECT_EQ(minAt, 4);
    EXPECT_EQ(max, 9);
    EXPECT_EQ(maxAt, 3);
    EXPECT_EQ(sn->dominmax(0, 0, min, minAt, max, maxAt), SC_NULL);
    EXPECT_TRUE(std::isnan(min) && std::isnan(max));
    EXPECT_EQ(sn->dominmax(2, 2, min, minAt, max, maxAt), SC_NULL);

    Record clipped(EXPLICIT_INT16, 3);
    clipped.fill<short>({32767, -32768, -32767});
    Strategy sc = select(&clipped.wfm);
    EXPECT_EQ(sc->dominmax(0, 0, min, minAt, max, maxAt), SC_OVER);
    EXPECT_EQ(min, 32767);
    EXPECT_EQ(max, 32767);
    EXPECT_EQ(sc->dominmax(0, 2, min, minAt, max, maxAt), SC_OVER | SC_NULL | SC_UNDER);
    EXPECT_EQ(min, -32767);
    EXPECT_EQ(minAt, 2);
    EXPECT_EQ(max, 32767);
    EXPECT_EQ(maxAt, 0);

    Record nulls(EXPLICIT_FP32, 3);
    nulls.fill<float>({NAN, NAN, NAN});
    Strategy sf = select(&nulls.wfm);
    EXPECT_EQ(sf->dominmax(0, 2, min, minAt, max, maxAt), SC_NULL);
    EXPECT_TRUE(std::isnan(min) && std::isnan(max));
}

TEST(ConversionsSearch, LevelCrossingsInterpolateAndGradeClipping)
{
    Record r(EXPLICIT_INT16, 8);
    r.fill<short>({0, 10, 10, 32767, -32768, 20, 40, -32767});
    Strategy s = select(&r.wfm);
    Qual q = QUAL_GOOD;
    EXPECT_EQ(s->intrplatXing(2, 5.0, 1, 0, 7, q), 2.0);   // equal neighbours
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_DOUBLE_EQ(s->intrplatXing(1, 5.0, 1, 0, 7, q), 0.5);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(s->intrplatXing(2, 5.0, -1, 0, 7, q), 2.0);   // beside the over-range sample 3
    EXPECT_EQ(q, QUAL_CLIP_POSITIVE);
    q = QUAL_NO_ARM_CROSS;
    EXPECT_EQ(s->intrplatXing(2, 5.0, -1, 0, 7, q), 2.0);
    EXPECT_EQ(q, QUAL_NO_ARM_CROSS);   // a quality other than good stays
    q = QUAL_GOOD;
    EXPECT_EQ(s->intrplatXing(6, 30.0, -1, 0, 7, q), 6.0);   // beside the under-range sample 7
    EXPECT_EQ(q, QUAL_CLIP_NEGATIVE);
    // The null sample 4 is skipped: index moves to 5, its neighbour is 3 (over).
    q = QUAL_GOOD;
    EXPECT_EQ(s->intrplatXing(4, 30.0, 1, 0, 7, q), 5.0);
    EXPECT_EQ(q, QUAL_CLIP_POSITIVE);
    q = QUAL_GOOD;
    EXPECT_DOUBLE_EQ(s->intrplatXing(6, 30.0, 1, 0, 7, q), 5.5);
    // An interpolation outside the bounds.
    EXPECT_TRUE(std::isnan(s->intrplatXing(6, 100.0, 1, 5, 6, q)));
    EXPECT_EQ(q, QUAL_SYSTEM_ERROR);
    // Neither valid: the middle.
    Record both(EXPLICIT_INT16, 2);
    both.fill<short>({32767, -32767});
    Strategy sb = select(&both.wfm);
    q = QUAL_GOOD;
    EXPECT_EQ(sb->intrplatXing(1, 0.0, 1, 0, 1, q), 0.5);
    EXPECT_EQ(q, QUAL_CLIP_BOTH);
}

// ---- Allocation ----

PART_ID wordAhead(const void* object) { return *reinterpret_cast<PART_ID const*>(static_cast<const char*>(object) - sizeof(PART_ID)); }

unsigned long blocksOf(PART_ID part)
{
    MEM_PART_STATS stats{};
    EXPECT_EQ(OK, memPartInfoGet(part, &stats));
    return stats.numBlocksAlloc;
}

TEST(ConversionsAllocation, StrategiesAndCursorsGoBackToTheirAllocators)
{
    std::vector<char> pool(64 * 1024);
    PART_ID part = memPartCreate(pool.data(), static_cast<unsigned>(pool.size()));
    ASSERT_NE(part, nullptr);
    Record r(EXPLICIT_INT16, 4);
    r.fill<short>({1, 2, 3, 4});
    const unsigned long systemBefore = blocksOf(memSysPartId), partBefore = blocksOf(part);

    for (PART_ID from : {part, static_cast<PART_ID>(nullptr), conversionsSystemAllocator()}) {
        Conversions_Strategy* s = MathMeas_Select_Conversion_Strategy(&r.wfm, from, 0, 0);
        auto* cursor = new (from) SamplePtr<double>(s, 1);
        EXPECT_EQ(wordAhead(s), from);
        EXPECT_EQ(wordAhead(cursor), from);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 8, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor) % 8, 0u);
        EXPECT_EQ(blocksOf(part), partBefore + (from == part ? 2 : 0));
        EXPECT_EQ(blocksOf(memSysPartId), systemBefore + (from == part ? 0 : 2));
        EXPECT_EQ(cursor->getValueAt(0), 2.0);
        delete cursor;
        delete s;
        EXPECT_EQ(blocksOf(part), partBefore);
        EXPECT_EQ(blocksOf(memSysPartId), systemBefore);
    }
    Conversions_Strategy* none = nullptr;
    delete none;
    memPartDelete(part);
}

TEST(ConversionsAllocation, CursorFollowsItsStrategyAfterRefresh)
{
    Record a(EXPLICIT_INT16, 3), b(EXPLICIT_INT16, 3);
    a.fill<short>({1, 2, 3});
    b.fill<short>({7, 8, 9});
    Strategy s = select(&a.wfm);
    SamplePtr<double> cursor(s.get(), 0);
    EXPECT_EQ(cursor.getValueAt(2), 3.0);
    s->refresh(&b.wfm);
    EXPECT_EQ(cursor.getValueAt(2), 3.0);   // still the old base until refreshed
    cursor.refresh();
    EXPECT_EQ(cursor.getValueAt(2), 9.0);
    EXPECT_EQ(cursor.strategyGet(), s.get());
}

TEST(ConversionsStubs, DoubleClassesAndTheNullUnits)
{
    EXPECT_EQ(FancyPoints::dbl2SampleCode(std::ldexp(-1.0, 1023)), SC_UNDER);
    EXPECT_EQ(FancyPoints::dbl2SampleCode(1.0), SC_VALID);
    EXPECT_EQ(Conversions_Strategy::unitsToCode(kNaN), SC_NULL);
    EXPECT_EQ(std::bit_cast<uint64_t>(Conversions_Strategy::nullUnits()), 0xFFF8000000000000u);
}

}  // namespace
