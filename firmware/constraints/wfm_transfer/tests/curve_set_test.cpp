// Curve sets into a reference on the instrument's generated definition: the input
// preamble as a client sets it, the curve command's data as the curve reader
// meets it, and what reaches the reference's set, its settings and its file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "definition_store_fixture.h"
#include "paramdb/dbms_records.h"
#include "ramDrv.h"
#include "remote/commands/tests/curve_command_input.h"
#include "vxfs.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_facade.h"

namespace {

// Input preamble parameters.
constexpr uint32_t kNrPt = 0x00D20054, kStart = 0x00C58054, kByteNr = 0x0156C074, kBinFmt = 0x01564070;
constexpr uint32_t kByteOrder = 0x01570070, kEncdg = 0x01574070, kPtFmt = 0x01578070, kXIncr = 0x01594060;
constexpr uint32_t kXZero = 0x01BD8060, kPtOff = 0x016A0058, kYMult = 0x01584060, kYOff = 0x01588060;
constexpr uint32_t kYZero = 0x01590060, kXUnit = 0x01580068, kYUnit = 0x0158C068;
// Enumerators.
constexpr uint32_t kRi = 0x00958004, kRp = 0x0095C004, kFp = 0x00954004;
constexpr uint32_t kMsb = 0x009FC004, kLsb = 0x009F8004, kBinary = 0x009F4004, kAscii = 0x0094C004;
constexpr uint32_t kPtFmtY = 0x00A04004, kPtFmtEnv = 0x00A00004;
constexpr uint32_t kCurveSet = 0x00948004, kRef1 = 0x004A0004, kRef2 = 0x004A4004;
constexpr uint32_t kWriteNone = 0x00B94004, kWriteDone = 0x00B90004;
constexpr uint32_t kMinMax = 0x0075C004, kSample = 0x00764004;
constexpr uint32_t kErrReference = 77;

constexpr uint32_t kPre = 16, kPost = 16, kGuard = 64;
constexpr uint8_t kPattern = 0x5A;

class CurveSet : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        collectErrors();
        for (int r = 0; r < 4; ++r) {
            recordLength[r] = 10000;
            vertScale[r] = 1.0;
            writeState[r] = kWriteNone;
        }
        settings.recordLength = recordLength;
        settings.horzScale = horzScale;
        settings.horzTDiv = horzTDiv;
        settings.horzUnits = horzUnits;
        settings.horzPosition = horzPosition;
        settings.trigPositionDelay = trigDelay;
        settings.vertStorageType = storageType;
        settings.vertOffset = vertOffset;
        settings.vertPosition = vertPosition;
        settings.vertScale = vertScale;
        settings.vertUnits = vertUnits;
        settings.ttOffset = ttOffset;
    }
    void TearDown() override { closeDefinition(); }

    // A reference set of n INT16 points with charge points, its storage and a
    // guard behind it all one pattern.
    void makeSet(uint32_t n)
    {
        wfm = std::make_unique<WfmFacade>(WFMDATA_VECTOR, 1);
        wfm->setWaveformSizeAndOffsets(EXPLICIT_INT16, kPre, n, kPost, 0, 0, 0, 0);
        const uint32_t bytes = wfm->getEndOfCurveBufferOffsetInBytes(0, 0);
        storage.assign(bytes + kGuard, kPattern);
        wfm->setBegOfCurveStorage(storage.data(), 0, 0);
        wfm->setEndOfCurveStorage(storage.data() + bytes, 0, 0);
    }
    int16_t point(uint32_t index) const   // 0-based point of the record
    {
        int16_t v;
        std::memcpy(&v, storage.data() + kPre * 2 + index * 2, 2);
        return v;
    }

    // A binary preamble for reference 1 (its remaining values plain).
    int32_t preamble(int32_t points, int32_t start, int32_t byteNr, uint32_t binFmt, uint32_t order = kMsb,
                     double xIncr = 1e-9, uint32_t ptFmt = kPtFmtY, uint32_t encoding = kBinary)
    {
        return transaction({set(kNrPt, points), set(kStart, start), set(kByteNr, byteNr), set(kBinFmt, binFmt),
                            set(kByteOrder, order), set(kEncdg, encoding), set(kPtFmt, ptFmt),
                            set(kXIncr, xIncr), set(kXZero, 2e-9), set(kPtOff, int64_t{0}), set(kYMult, 0.01),
                            set(kYOff, 0.0), set(kYZero, 0.0), text(kXUnit, "s"), text(kYUnit, "V")});
    }
    int32_t curveSet(uint32_t destination = kRef1)
    {
        const int32_t result = srWfmDoCurveSet_cFunc(kCurveSet, destination, settings, writeState, wfm.get());
        reporter->distributeErrors(kAccess);
        return result;
    }

    std::unique_ptr<WfmFacade> wfm;
    std::vector<uint8_t> storage;
    int32_t recordLength[4] = {};
    double horzScale[4] = {}, horzTDiv[4] = {}, horzPosition[4] = {}, trigDelay[4] = {};
    double vertOffset[4] = {}, vertPosition[4] = {}, vertScale[4] = {}, ttOffset[4] = {};
    uint32_t storageType[4] = {};
    dbmsNString horzUnits[4] = {}, vertUnits[4] = {};
    uint32_t writeState[4] = {};
    CurveSetRefSettings settings;
};

TEST_F(CurveSet, PointsPastTheRecordAreCutAndNothingElseChanges)
{
    makeSet(10000);
    const std::vector<uint8_t> before = storage;
    ASSERT_EQ(preamble(1000, 9500, 2, kRi), 0);
    // The client sends all 1,000 points it announced; 501 fit from point 9,500.
    cmdtest::CurveCommandInput in(cmdtest::curveBlock(1000, 100, 3, 2), ";:NEXT");
    ASSERT_EQ(curveSet(), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(writeState[0], kWriteDone);
    EXPECT_EQ(writeState[1], kWriteNone);
    // The rest of the block is dropped; the units after it in the message still run.
    EXPECT_EQ(in.rest(), ";:NEXT");
    EXPECT_EQ(in.eventCodes(), std::vector<int32_t>{532});
    for (uint32_t k = 0; k < 501; ++k)
        ASSERT_EQ(point(9499 + k), 100 + 3 * static_cast<int32_t>(k)) << k;
    // The data reaches the record's end: the post-charge points repeat the last.
    for (uint32_t k = 0; k < kPost; ++k)
        ASSERT_EQ(point(10000 + k), 100 + 3 * 500) << k;
    const size_t first = kPre * 2 + 9499 * 2, last = first + (501 + kPost) * 2;
    for (size_t i = 0; i < storage.size(); ++i) {
        if (i < first || i >= last) {
            ASSERT_EQ(storage[i], before[i]) << "byte " << i << " outside the points read";
        }
    }

    // Header: A = 9,499 points after the trigger at 1 ns.
    EXPECT_DOUBLE_EQ(horzScale[0], 1e-9);
    EXPECT_DOUBLE_EQ(horzTDiv[0], 1e-6);
    EXPECT_DOUBLE_EQ(horzPosition[0], 94.99);
    EXPECT_DOUBLE_EQ(trigDelay[0], 0.0);
    EXPECT_DOUBLE_EQ(ttOffset[0], 2.0);
    EXPECT_DOUBLE_EQ(vertScale[0], 0.01 * 6400);
    EXPECT_EQ(storageType[0], kSample);
    EXPECT_STREQ(horzUnits[0].chars, "s");
    EXPECT_DOUBLE_EQ(wfm->getImplicitDimensionOffset(0, 0), -9499e-9);
    EXPECT_EQ(wfm->getImplicitDimensionUserViewPointDensity(0, 0), 20u);
    EXPECT_DOUBLE_EQ(wfm->getExplicitDimensionScale(0, 0), 0.01);
}

TEST_F(CurveSet, AnnouncingMorePointsThanSentWritesOnlyWhatCame)
{
    makeSet(10000);
    const std::vector<uint8_t> before = storage;
    ASSERT_EQ(preamble(5000, 1, 2, kRi, kLsb), 0);
    cmdtest::CurveCommandInput in(cmdtest::curveBlock(10, -5, 1, 2, true));
    ASSERT_EQ(curveSet(), 0);
    EXPECT_EQ(in.eventCodes(), std::vector<int32_t>{2254});
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_EQ(point(k), -5 + static_cast<int32_t>(k));
    EXPECT_TRUE(std::equal(storage.begin() + kPre * 2 + 20, storage.end(), before.begin() + kPre * 2 + 20));
    // From point 1 on: the pre-charge points repeat the first.
    int16_t charge[kPre];
    std::memcpy(charge, storage.data(), sizeof charge);
    for (int16_t v : charge)
        EXPECT_EQ(v, -5);
}

TEST_F(CurveSet, StorageShorterThanItsLayoutBoundsTheWrite)
{
    makeSet(10000);
    // The slot's storage ends 100 points into the data, whatever the layout says.
    const size_t end = kPre * 2 + 100 * 2;
    wfm->setEndOfCurveStorage(storage.data() + end, 0, 0);
    const std::vector<uint8_t> before = storage;
    ASSERT_EQ(preamble(200, 1, 2, kRi), 0);
    cmdtest::CurveCommandInput in(cmdtest::curveBlock(200, 1, 1, 2));
    ASSERT_EQ(curveSet(), 0);
    EXPECT_EQ(point(99), 100);
    EXPECT_TRUE(std::equal(storage.begin() + static_cast<std::ptrdiff_t>(end), storage.end(),
                           before.begin() + static_cast<std::ptrdiff_t>(end)));
}

TEST_F(CurveSet, PositiveOneByteDataIsCentredAndScaled)
{
    makeSet(500);
    recordLength[0] = 500;
    ASSERT_EQ(transaction({set(kNrPt, 3), set(kStart, 1), set(kByteNr, 1), set(kBinFmt, kRp),
                           set(kByteOrder, kMsb), set(kEncdg, kBinary), set(kPtFmt, kPtFmtEnv), set(kXIncr, 1e-6),
                           set(kYMult, 0.04), set(kYOff, 128.0), set(kYZero, 0.5)}),
              0);
    cmdtest::CurveCommandInput in(std::string("#13\x80\xC8\x00", 6));
    ASSERT_EQ(curveSet(), 0);
    EXPECT_DOUBLE_EQ(vertPosition[0], 0.0);
    EXPECT_DOUBLE_EQ(vertScale[0], 0.04 * 25);
    EXPECT_DOUBLE_EQ(vertOffset[0], 0.5);
    EXPECT_EQ(storageType[0], kMinMax);
    EXPECT_EQ(point(0), 0);
    EXPECT_EQ(point(1), 72 * 256);
    EXPECT_EQ(point(2), -128 * 256);
    // A code is worth Y multiplier volts on the set, the Y zero at the centre.
    EXPECT_DOUBLE_EQ(wfm->getExplicitDimensionScale(0, 0) * 256, 0.04);
    EXPECT_DOUBLE_EQ(wfm->getExplicitDimensionOffset(0, 0), 0.5);
}

TEST_F(CurveSet, AsciiCurveStopsAtTheEndOfItsList)
{
    makeSet(500);
    recordLength[0] = 500;
    ASSERT_EQ(preamble(4, 2, 2, kRi, kMsb, 1e-9, kPtFmtY, kAscii), 0);
    cmdtest::CurveCommandInput in("7, -8,9, 10", ";11");
    ASSERT_EQ(curveSet(), 0);
    EXPECT_EQ(point(0), static_cast<int16_t>(kPattern << 8 | kPattern));
    EXPECT_EQ(point(1), 7);
    EXPECT_EQ(point(4), 10);
    EXPECT_EQ(point(5), static_cast<int16_t>(kPattern << 8 | kPattern));
    EXPECT_EQ(in.rest(), ";11");
    EXPECT_TRUE(in.eventCodes().empty());
}

// Values a client can send that would divide by zero, assert or write outside the
// record: refused with the reference error, the set and the states untouched.
TEST_F(CurveSet, PreamblesThatCannotBeTakenAreRefused)
{
    struct Row {
        const char* what;
        int32_t points, start, byteNr, recordLength;
        double xIncr, yMult;
    } rows[] = {
        {"start below 1", 10, 0, 2, 10000, 1e-9, 0.01},
        {"start past the record", 10, 10001, 2, 10000, 1e-9, 0.01},
        {"no points", 0, 1, 2, 10000, 1e-9, 0.01},
        {"8 bytes a point", 10, 1, 8, 10000, 1e-9, 0.01},
        {"X increment 0", 10, 1, 2, 10000, 0.0, 0.01},
        {"record length 0", 10, 1, 2, 0, 1e-9, 0.01},
        {"Y multiplier 0", 10, 1, 1, 10000, 1e-9, 0.0},
    };
    makeSet(10000);
    const std::vector<uint8_t> before = storage;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recordLength[0] = row.recordLength;
        ASSERT_EQ(preamble(row.points, row.start < 1 ? 1 : row.start, row.byteNr, kRi, kMsb, row.xIncr), 0);
        ASSERT_EQ(transaction({set(kYMult, row.yMult)}), 0);
        // Longer than one step of the reader, so that some of it waits.
        cmdtest::CurveCommandInput in(cmdtest::curveBlock(1000, 1, 1, 2), ";:NEXT");
        WfmCurveInPreamble pre;
        srWfmReadCurveInPreamble(&pre);
        pre.start = row.start;   // the setting's own limit keeps 0 out; the check does not rely on it
        EXPECT_EQ(srWfmCheckCurveInPreamble(pre, row.recordLength), kErrReference);
        if (row.start < 1)
            continue;
        EXPECT_EQ(curveSet(), 1);
        // Eight bytes a point is the curve reader's refusal (533 to the command), not 77.
        EXPECT_EQ(errors, row.byteNr == 8 ? std::set<uint32_t>{} : std::set<uint32_t>{kErrReference});
        // The refused command's block does not wait; only 533 also drops the rest of
        // its message.
        EXPECT_EQ(in.rest(), row.byteNr == 8 ? "" : ";:NEXT");
        EXPECT_EQ(in.eventCodes(), row.byteNr == 8 ? std::vector<int32_t>{533} : std::vector<int32_t>{});
        errors.clear();
        EXPECT_EQ(writeState[0], kWriteNone);
        EXPECT_EQ(horzScale[0], 0.0);
        EXPECT_EQ(storage, before);
    }
    // A start inside the setting but past the set granted is refused as well.
    recordLength[0] = 10000;
    makeSet(500);
    ASSERT_EQ(preamble(10, 600, 2, kRi), 0);
    EXPECT_EQ(curveSet(), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{kErrReference});

    // A good preamble whose command brought no curve block changes nothing either.
    ASSERT_EQ(preamble(10, 1, 2, kRi), 0);
    const std::vector<uint8_t> shorter = storage;
    EXPECT_EQ(curveSet(), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{kErrReference});
    EXPECT_EQ(writeState[0], kWriteNone);
    EXPECT_EQ(horzScale[0], 0.0);
    EXPECT_EQ(storage, shorter);
}

TEST_F(CurveSet, ExpectedSetFollowsTheBytesPerPoint)
{
    struct Row {
        int32_t byteNr;
        ExpFormatType format;
    } rows[] = {{1, EXPLICIT_INT16}, {2, EXPLICIT_INT16}, {4, EXPLICIT_FP32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.byteNr);
        ASSERT_EQ(preamble(500, 1, row.byteNr, row.byteNr == 4 ? kFp : kRi), 0);
        WfmFacade* expected = nullptr;
        ASSERT_EQ(srWfmBuildExpectedCrvSetHdr(&expected, kRef2, 2000), 0u);
        std::unique_ptr<WfmFacade> owned(expected);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(expected->getWaveformDataType(0), WFMDATA_VECTOR);
        EXPECT_EQ(expected->getExplicitDimensionFormat(0, 0), row.format);
        EXPECT_EQ(expected->getRecordLength(0, 0), 2000u);
        EXPECT_EQ(expected->getWfmSetSlotID(), 10);
        if (row.format == EXPLICIT_INT16) {
            EXPECT_EQ(expected->getNValueINT16(0, 0), -32768);
            EXPECT_EQ(expected->getUnderRangeINT16(0, 0), -32767);
        }
    }
    // Without a length given, the reference's own record length.
    constexpr uint32_t kRefRecordLength = 0x00B14054;
    ASSERT_EQ(transaction({set(kRefRecordLength, int32_t{1500}, 1)}), 0);
    WfmFacade* fromSetting = nullptr;
    ASSERT_EQ(srWfmBuildExpectedCrvSetHdr(&fromSetting, kRef2), 0u);
    std::unique_ptr<WfmFacade> ownedFromSetting(fromSetting);
    EXPECT_EQ(fromSetting->getRecordLength(0, 0), 1500u);

    ASSERT_EQ(preamble(500, 1, 8, kRi), 0);
    WfmFacade* expected = reinterpret_cast<WfmFacade*>(1);
    EXPECT_EQ(srWfmBuildExpectedCrvSetHdr(&expected, kRef1, 2000), kErrReference);
    EXPECT_EQ(expected, nullptr);
}

TEST_F(CurveSet, CurveReferenceFileHoldsTheCurveAndItsChecksum)
{
    ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 8192, 0)), nullptr);
    vxfsMkdir("C:\\MvlScope");
    vxfsMkdir("C:\\MvlScope\\Waveforms");
    const char* path = "C:\\MvlScope\\Waveforms\\CVX_REF2.WFM";
    ASSERT_EQ(preamble(5, 2, 2, kRi), 0);
    {
        cmdtest::CurveCommandInput in(cmdtest::curveBlock(5, 1000, -1, 2));
        ASSERT_EQ(srWfmCreateCurveReference(path, kRef2, 500), 0u);
        EXPECT_TRUE(in.eventCodes().empty());
    }

    FILE* file = vxfsFopen(path, "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<uint8_t>(c));
    std::rewind(file);
    wfmStaticFileHdrInfo info;
    bool ok = true;
    srWfmRecallFileHdrInfo(&info, file, &ok);
    std::fclose(file);
    ASSERT_TRUE(ok);
    // The record and 16 guard points on each side.
    ASSERT_EQ(bytes.size(), info.curveBufferOffset + (16 + 500u + 16) * 2 + 8);
    uint64_t sum = 0;
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        sum += bytes[i];
    uint64_t stored = 0;
    for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
        stored = stored << 8 | bytes[i];
    EXPECT_EQ(stored, sum);
    auto sample = [&](uint32_t k) {
        const size_t at = info.curveBufferOffset + (16 + k) * 2;
        return static_cast<int16_t>(bytes[at] << 8 | bytes[at + 1]);
    };
    EXPECT_EQ(sample(0), -32768);   // before the start: null
    for (uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(sample(1 + k), 1000 - static_cast<int32_t>(k));
    EXPECT_EQ(sample(6), -32768);

    // A disk that takes nothing leaves no file.
    vxfsSetFull("C:", true);
    cmdtest::CurveCommandInput in(cmdtest::curveBlock(5, 1, 1, 2));
    EXPECT_EQ(srWfmCreateCurveReference(path, kRef2, 500), 44u);
    vxfsSetFull("C:", false);
    EXPECT_FALSE(vxfsExists(path));
}

}  // namespace
