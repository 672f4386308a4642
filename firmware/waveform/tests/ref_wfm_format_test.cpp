// The saved waveform file byte for byte: sizes and offsets, an independent Python
// reader of the layout, byte order in both directions, the version check, and the
// readers' refusals of truncated, inconsistent and mutated files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

// A waveform set with its own curve storage.
struct OwnedSet {
    std::unique_ptr<WfmFacade> set;
    // One block per curve or frame. The set keeps raw pointers into these blocks; they stay valid
    // when an OwnedSet is moved, because moving a vector keeps its heap buffer.
    std::vector<std::vector<uint8_t>> storage;
};

// The length of a block comes from the set's own end offset, so the dimensions have to be set
// before this call. Blocks start zero-filled, which the tests that write no samples rely on.
void giveStorage(OwnedSet& s, uint32_t curves)
{
    for (uint32_t c = 0; c < curves; ++c) {
        auto& block = s.storage.emplace_back(s.set->getEndOfCurveBufferOffsetInBytes(c, 0));
        s.set->setBegOfCurveStorage(block.data(), c, 0);
        s.set->setEndOfCurveStorage(block.data() + block.size(), c, 0);
    }
}

// Points are counted before, in and after the record: the default INT16 set has 16 + 500 + 16 =
// 532 points, so its buffer is 1064 bytes.
OwnedSet vectorSet(ExpFormatType format, uint32_t pre = 16, uint32_t points = 500, uint32_t post = 16)
{
    OwnedSet s{std::make_unique<WfmFacade>(WFMDATA_VECTOR, 1), {}};
    s.set->setWaveformSizeAndOffsets(format, pre, points, post, 0, 0, 0, 0);
    // With a count of 0 the saved header would carry derived user views in place of the set's own
    // values, so the helper marks one accumulation.
    s.set->setAccumulatedWfmCnt(1, 0);
    giveStorage(s, 1);
    return s;
}

// Frames held and frames acquired are separate numbers: trevanishSet(5, 1) has five buffers of
// 1064 bytes, yet a save writes one of them.
OwnedSet trevanishSet(uint32_t frames, uint32_t acquired)
{
    OwnedSet s{std::make_unique<WfmFacade>(frames), {}};
    for (uint32_t f = 0; f < frames; ++f)
        s.set->setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 500, 16, 0, 0, f, 0);
    s.set->setNumberOfAcquiredTrevanishs(acquired, 0);
    s.set->setAccumulatedWfmCnt(1, 0);
    giveStorage(s, frames);
    return s;
}

// Gives each test its own formatted C: drive backed by a host directory, so the bytes of a saved
// file can be read, changed and cut outside the file layer. The usual path is save, then overwrite
// with altered bytes, then recall, which answers a refusal with null.
class RefWfmFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        // Process id and test name keep parallel runs apart; a directory left by an earlier
        // process with the same id is removed before use.
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("wfmformat_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 8192, 0)), nullptr);
        vxfsMkdir("C:\\MvlScope");
        vxfsMkdir("C:\\MvlScope\\Waveforms");
    }
    void TearDown() override
    {
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }

    static uint64_t save(const WfmFacade* set, const char* path)
    {
        wfmStaticFileHdrInfo info;
        referenceWaveformHeader hdr;
        srWfmBuildFileInfoStruct(&info, set, 0);
        saveWfmBuildFileReferenceHdr(&hdr, set);
        return srWfmSaveWaveformInBinaryFormat(&info, &hdr, set, path);
    }
    // A missing file yields an empty vector rather than an error, so callers check the save or the
    // size before they index the result.
    static std::vector<uint8_t> bytesOf(const char* path)
    {
        std::ifstream in(vxfsHostPath(path), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void overwrite(const char* path, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream closes at the end of the statement, so the next reader finds the
        // whole content; trunc removes the tail of a longer earlier version.
        std::ofstream(vxfsHostPath(path), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Runs the independent reader on a saved file; its verdict and what it printed.
    bool pythonChecks(const char* path, const std::string& expectJson, std::string* said)
    {
        const std::string json = (dir / "expect.json").string();
        std::ofstream(json) << expectJson;
        const std::string out = (dir / "reader.out").string();
        const std::string cmd = std::string("/usr/bin/python3 ") + WFM_READER_PY + " check '" +
                                vxfsHostPath(path) + "' '" + json + "' >'" + out + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream in(out);
        *said = std::string(std::istreambuf_iterator<char>(in), {});
        return rc == 0;
    }

    // What recalling does with a file: every check before anything is used. The
    // recalled set, or null when the file is refused.
    static std::unique_ptr<WfmFacade> recall(const char* path)
    {
        void* buffer = nullptr;
        FILE* f = srfopen(path, "rb", &buffer);
        if (f == nullptr)
            return nullptr;
        std::unique_ptr<WfmFacade> result;
        wfmStaticFileHdrInfo info;
        referenceWaveformHeader hdr;
        bool ok = false;
        srWfmRecallFileHdrInfo(&info, f, &ok);
        // The order matters: the sizes in the information block are checked against the real file
        // length before the header is read, and srWfmCheckCurveBytes has to pass before a set is
        // built from that header. The && chains stop at the first failure.
        if (ok && srWfmCheckFileVersion(f) == 1 && srWfmCheckFileLayout(info, vxfsFileSize(path)) == 0) {
            srWfmRecallReferenceHeader(&hdr, f, &ok);
            WfmFacade* expected = nullptr;
            // Frame 0 is described by the header itself and the others by records, so a file with
            // 4 extra frames gives a limit of 5.
            if (ok && srWfmCheckCurveBytes(info, hdr, vxfsFileSize(path)) == 0 &&
                srWfmCreateExpectedHdrFromFile(&expected, hdr, info.numExtraFrames + 1) == 0) {
                // The set that holds the frames, as the slot manager makes it.
                result.reset(wfmHdrDuplicate(expected));
                delete expected;
                srWfmRecallTrevanishDataToWfmHdr(result.get(), info.numExtraFrames, f, &ok);
                if (!ok)
                    result.reset();
            }
        }
        // Refusals after a successful open fall through to this line, so the file and its buffer
        // are released on every path.
        srfclose(f, &buffer);
        return result;
    }

    std::filesystem::path dir;
};

TEST_F(RefWfmFormat, FieldTablesHaveTheirFixedSizes)
{
    // 78 and 742 add up to 820, the curve offset of a file without extra frames; the raw byte
    // offsets used by the tests below depend on these sizes.
    EXPECT_EQ(srWfmNumBytesInFileInfoStruct(), 78u);
    EXPECT_EQ(srWfmGetSizeOfReferenceHeaderInBytes(), 742u);
    EXPECT_EQ(srWfmNumBytesToWfmLabel(), 40);
}

TEST_F(RefWfmFormat, SizesCountsAndOffsetsFollowTheSet)
{
    struct Case {
        const char* name;
        OwnedSet owned;
        uint32_t n, bytesPerPoint, byteCount, digits, curveOffset;
    };
    // byteCount is 742 for the header, 63 for the rest of the information block, 54 per extra
    // frame, the buffers and 8 for the checksum: INT16 has 742 + 63 + 1064 + 8 = 1877. digits is
    // the decimal length of that count, 3 for the single point's 821. A plain array is used
    // because a Case owns a unique_ptr and could not be copied out of an initializer list.
    Case cases[]{
        {"INT16 500 + 16 + 16", vectorSet(EXPLICIT_INT16), 0, 2, 1877, 4, 820},
        {"FP32", vectorSet(EXPLICIT_FP32), 0, 4, 742 + 63 + 2128 + 8, 4, 820},
        {"UINT64 of 1 point", vectorSet(EXPLICIT_UINT64, 0, 1, 0), 0, 8, 742 + 63 + 8 + 8, 3, 820},
        {"5 acquired frames", trevanishSet(5, 5), 4, 2, 742 + 63 + 54 * 4 + 5 * 1064 + 8, 4, 1036},
        // One frame buffer is written: the count says so, not the five the set holds.
        {"1 acquired frame", trevanishSet(5, 1), 0, 2, 1877, 4, 820},
        {"no acquired frame", trevanishSet(5, 0), 0, 2, 1877, 4, 820},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        wfmStaticFileHdrInfo info;
        srWfmBuildFileInfoStruct(&info, c.owned.set.get(), 0);
        EXPECT_EQ(info.numExtraFrames, c.n);
        EXPECT_EQ(info.bytesPerPoint, c.bytesPerPoint);
        EXPECT_EQ(info.byteCount, c.byteCount);
        EXPECT_EQ(info.numDigitsInByteCount, c.digits);
        EXPECT_EQ(info.curveBufferOffset, c.curveOffset);
        EXPECT_EQ(save(c.owned.set.get(), "C:\\MvlScope\\Waveforms\\sizes.wfm") != 0, true);
        // The count leaves out the 15 bytes up to its own end: 2 flag bytes, 8 version bytes, 1
        // for the digit count and 4 for the count itself. 1877 + 15 = 1892 = 820 + 1064 + 8.
        EXPECT_EQ(vxfsFileSize("C:\\MvlScope\\Waveforms\\sizes.wfm"), static_cast<long>(c.byteCount) + 15);
    }
}

std::string samplesJson(const std::vector<std::string>& values, int format)
{
    std::ostringstream s;
    s << "\"format\": " << format << ", \"samples\": [";
    for (size_t i = 0; i < values.size(); ++i)
        s << (i ? ", " : "") << values[i];
    s << "]";
    return s.str();
}

TEST_F(RefWfmFormat, PythonReaderFindsEveryFieldAndSampleOfAnInt16File)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16, 2, 4, 1);
    WfmFacade* set = s.set.get();
    const int16_t samples[7] = {0x1234, -2, 300, -32768, 32767, 0x0102, 7};
    std::memcpy(s.storage[0].data(), samples, sizeof samples);
    // The counter has eight different bytes, so a swapped or shortened write cannot read back as
    // 72623859790382856; 0xAABBCCDDEE likewise needs more than 32 bits.
    set->setAcquisitionCounter(0x0102030405060708ull);
    set->setTransactionStamp(99);
    set->setWfmSetSlotID(0x00112233);
    set->setGeneralPurposeCounter(0xAABBCCDDEEull, 0);
    set->setAccumulatedWfmCnt(4, 0);
    set->setTargetAccumulationCnt(16, 0);
    set->setExplicitDimensionScale(0.125, 0, 0);
    set->setExplicitDimensionOffset(-2.5, 0, 0);
    set->setExplicitDimensionUnits("V", 0, 0);
    set->setNValueINT32(-123456, 0, 0);
    set->setOverRangeINT32(32767, 0, 0);
    set->setExplicitDimensionUserViewScale(0.5, 0, 0);
    set->setImplicitDimensionScale(2e-9, 0, 0);
    set->setImplicitDimensionOffset(-1e-6, 0, 0);
    set->setImplicitDimensionUnits("s", 0, 0);
    set->setImplicitDimensionUserViewUnits("ns", 0, 0);
    set->setImpDimUserViewPointDensity(3, 0, 0);
    set->setDataSpacing(2, 0, 0);
    set->setSweepMode(SWEEP_ET, 0, 0);
    set->setTTOffset(1.5e-10, 0, 0);
    set->setTimeStampGmtSeconds(1700000000, 0, 0);
    // The cast makes 0xBEEF negative as a short; the file holds the same 16 bits, which the reader
    // reports unsigned as 48879.
    set->setCurveCheckSumValue(static_cast<short>(0xBEEF), 0, 0);
    // The pre-charge starts 4 bytes into the storage: the saved block is rebased.
    set->setWaveformSizeAndOffsets(EXPLICIT_INT16, 2, 4, 1, 0, 0, 0, 0);
    const uint64_t sum = save(set, "C:\\MvlScope\\Waveforms\\int16.wfm");
    ASSERT_NE(sum, 0u);

    // Offsets are bytes from the buffer start: 2 points of 2 bytes before the record put dataStart
    // at 4, the 4 points of the record put postChargeStart at 12, and the one point after it ends
    // at 14. imp1.size counts 2 + 4 + 1 = 7 points.
    const std::string expect = "{\"fields\": {\"setType\": 0, \"numWaveforms\": 1, \"acqCounter\": 72623859790382856,"
                               " \"transStamp\": 99, \"slotId\": 1122867, \"static\": 0, \"dataType\": 2,"
                               " \"gpCounter\": 733295205870, \"accumCnt\": 4, \"targetAccumCnt\": 16,"
                               " \"expDimCnt\": 1, \"expDimCnt2\": 1, \"impDimCnt\": 1,"
                               " \"exp1.scale\": 0.125, \"exp1.offset\": -2.5, \"exp1.units\": \"V\","
                               " \"exp1.nValue\": -123456, \"exp1.overRange\": 32767, \"exp1.uvScale\": 0.5,"
                               " \"exp1.format\": 0, \"imp1.scale\": 2e-9, \"imp1.offset\": -1e-6, \"imp1.size\": 7,"
                               " \"imp1.units\": \"s\", \"imp1.uvUnits\": \"ns\", \"imp1.uvDensity\": 3,"
                               " \"imp1.spacing\": 2, \"imp2.size\": 0, \"imp2.units\": \"\", \"base1.sweep\": 2,"
                               " \"base2.sweep\": 3, \"base2.baseType\": 3, \"base2.spacing\": 0,"
                               " \"ttOffset\": 1.5e-10, \"gmtSeconds\": 1700000000, \"checkValue\": 48879,"
                               " \"preChargeStart\": 0, \"dataStart\": 4, \"postChargeStart\": 12,"
                               " \"postChargeStop\": 14, \"endOfCurve\": 14, \"bytesPerPoint\": 2,"
                               " \"extraFrames\": 0}, " +
                               samplesJson({"4660", "-2", "300", "-32768", "32767", "258", "7"}, 0) + "}";
    std::string said;
    EXPECT_TRUE(pythonChecks("C:\\MvlScope\\Waveforms\\int16.wfm", expect, &said)) << said;
    const std::vector<uint8_t> bytes = bytesOf("C:\\MvlScope\\Waveforms\\int16.wfm");
    ASSERT_EQ(bytes.size(), 820u + 14 + 8);
    EXPECT_EQ(bytes[820], 0x12);
    EXPECT_EQ(bytes[821], 0x34);
    uint64_t stored = 0;
    for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
        stored = (stored << 8) | bytes[i];
    EXPECT_EQ(stored, sum);
}

TEST_F(RefWfmFormat, PythonReaderFindsWideSamplesByTheirOwnWidth)
{
    {
        OwnedSet s = vectorSet(EXPLICIT_FP32, 0, 3, 0);
        const float v[3] = {1.5f, -0.25f, 3e8f};
        std::memcpy(s.storage[0].data(), v, sizeof v);
        ASSERT_NE(save(s.set.get(), "C:\\f.wfm"), 0u);
        std::string said;
        EXPECT_TRUE(pythonChecks("C:\\f.wfm", "{" + samplesJson({"1.5", "-0.25", "3e8"}, 4) + "}", &said)) << said;
    }
    {
        OwnedSet s = vectorSet(EXPLICIT_UINT64, 0, 2, 0);
        // The first value needs 57 bits, more than the 53 a double holds, so a path through
        // floating point would alter it.
        const uint64_t v[2] = {0x0102030405060708ull, 42};
        std::memcpy(s.storage[0].data(), v, sizeof v);
        ASSERT_NE(save(s.set.get(), "C:\\u.wfm"), 0u);
        std::string said;
        EXPECT_TRUE(pythonChecks("C:\\u.wfm", "{" + samplesJson({"72623859790382856", "42"}, 3) + "}", &said))
            << said;
    }
}

TEST_F(RefWfmFormat, SegmentedFileHoldsFrameRecordsAndEveryFrameBuffer)
{
    OwnedSet s = trevanishSet(5, 5);
    WfmFacade* set = s.set.get();
    std::vector<std::string> samples;
    for (uint32_t f = 0; f < 5; ++f) {
        auto* p = reinterpret_cast<int16_t*>(s.storage[f].data());
        for (int i = 0; i < 532; ++i) {
            // Frame f holds f * 1000 to f * 1000 + 531, so no two frames share a value and a
            // swapped or repeated buffer shows; the largest, 4531, fits INT16.
            p[i] = static_cast<int16_t>(f * 1000 + i);
            samples.push_back(std::to_string(f * 1000 + i));
        }
    }
    std::string frames;
    // Starts at 1 because the reference header describes frame 0; the four records of 54 bytes
    // move the curve from 820 to 1036.
    for (uint32_t f = 1; f < 5; ++f) {
        set->setRealPointOffset(10 * f, f, 0);
        set->setTimeStampGmtSeconds(static_cast<int32_t>(100 + f), f, 0);
        set->setCurveCheckSumValue(static_cast<short>(f), f, 0);
        frames += std::string(f > 1 ? ", " : "") + "{\"realPointOffset\": " + std::to_string(10 * f) +
                  ", \"gmtSeconds\": " + std::to_string(100 + f) + ", \"checkValue\": " + std::to_string(f) +
                  ", \"postStop\": 1064, \"end\": 1064}";
    }
    ASSERT_NE(save(set, "C:\\seg.wfm"), 0u);
    std::string said;
    const std::string expect = "{\"fields\": {\"setType\": 1, \"extraFrames\": 4, \"curveOffset\": 1036,"
                               " \"frames\": 5, \"acqFrames\": 5}, \"frames\": [" +
                               frames + "], " + samplesJson(samples, 0) + "}";
    EXPECT_TRUE(pythonChecks("C:\\seg.wfm", expect, &said)) << said;

    // Read back: frames 1-4 reach the recalled set.
    auto back = recall("C:\\seg.wfm");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getNumberOfAcquiredTrevanishs(0), 5u);
    for (uint32_t f = 1; f < 5; ++f) {
        EXPECT_EQ(back->getRealPointOffset(f, 0), 10 * f);
        EXPECT_EQ(back->getTimeStampGmtSeconds(f, 0), static_cast<int32_t>(100 + f));
        EXPECT_EQ(back->getEndOfCurveBufferOffsetInBytes(f, 0), 1064u);
    }
}

TEST_F(RefWfmFormat, SavedHeaderComesBackIntoTheExpectedSet)
{
    OwnedSet s = vectorSet(EXPLICIT_INT32, 16, 500, 16);
    WfmFacade* set = s.set.get();
    set->setAcquisitionCounter(77);
    set->setExplicitDimensionScale(1e-3, 0, 0);
    set->setExplicitDimensionUnits("A", 0, 0);
    set->setImplicitDimensionScale(4e-9, 0, 0);
    set->setHorizontalReference(30.0, 0, 0);
    set->setTTOffset(-3e-10, 0, 0);
    ASSERT_NE(save(set, "C:\\MvlScope\\Waveforms\\CVX_REF1.WFM"), 0u);
    auto back = recall("C:\\MvlScope\\Waveforms\\CVX_REF1.WFM");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWaveformSetType(), WFMSET_SINGLE);
    EXPECT_EQ(back->getAcquisitionCounter(), 77u);
    EXPECT_EQ(back->isWfmSetStatic(), 1u);
    EXPECT_EQ(back->getExplicitDimensionFormat(0, 0), EXPLICIT_INT32);
    EXPECT_DOUBLE_EQ(back->getExplicitDimensionScale(0, 0), 1e-3);
    char units[32] = {};
    back->getExplicitDimensionUnits(units, 0, 0);
    EXPECT_STREQ(units, "A");
    EXPECT_DOUBLE_EQ(back->getImplicitDimensionScale(0, 0), 4e-9);
    EXPECT_DOUBLE_EQ(back->getHorizontalReference(0, 0), 30.0);
    EXPECT_DOUBLE_EQ(back->getTTOffset(0, 0), -3e-10);
    EXPECT_EQ(back->getCurveDataOffsetInBytes(0, 0), 64u);
    EXPECT_EQ(back->getRecordLength(0, 0), 500u);
}

TEST_F(RefWfmFormat, LittleEndianFileIsReadWithEveryNumberReversed)
{
    const std::string host = vxfsHostPath("C:\\le.wfm");
    ASSERT_EQ(std::system((std::string("/usr/bin/python3 ") + WFM_READER_PY + " write-le '" + host + "'").c_str()), 0);
    void* buffer = nullptr;
    FILE* f = srfopen("C:\\le.wfm", "rb", &buffer);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(srWfmFileIsBigEndian(f), 0);
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr;
    bool ok = false;
    srWfmRecallFileHdrInfo(&info, f, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(srWfmCheckFileLayout(info, vxfsFileSize("C:\\le.wfm")), 0);
    EXPECT_EQ(info.zoomHorzScale, 5);
    EXPECT_FLOAT_EQ(info.zoomHorzPosition, 25.0f);
    EXPECT_FLOAT_EQ(info.zoomVertScale, 2.0f);
    EXPECT_DOUBLE_EQ(info.zoomVertPosition, -1.5);
    EXPECT_STREQ(info.label, "LE label");
    EXPECT_EQ(std::string(info.version, 8), ":WFM#001");
    srWfmRecallReferenceHeader(&hdr, f, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(hdr.acquisitionCounter, 0x0102030405060708ull);
    EXPECT_EQ(hdr.slotId, 0x11223344u);
    EXPECT_DOUBLE_EQ(hdr.exp[0].scale, 0.25);
    EXPECT_EQ(hdr.exp[0].nValue, -32768);
    EXPECT_STREQ(hdr.exp[0].units, "V");
    EXPECT_STREQ(hdr.imp[0].userViewUnits, "ns");
    EXPECT_DOUBLE_EQ(hdr.imp[0].scale, 1e-9);
    EXPECT_DOUBLE_EQ(hdr.ttOffset, 2.5e-10);
    EXPECT_EQ(hdr.curveCheckSumValue, 0xABCD);
    EXPECT_EQ(hdr.postChargeStop, 8u);
    srfclose(f, &buffer);
}

TEST_F(RefWfmFormat, VersionAndByteOrderFlagAreCheckedByteByByte)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16);
    ASSERT_NE(save(s.set.get(), "C:\\v.wfm"), 0u);
    const std::vector<uint8_t> good = bytesOf("C:\\v.wfm");
    // Bytes 2 to 9 are the eight version characters. Flipping the lowest bit of one at a time
    // shows that the comparison covers each of them, the last one included.
    for (size_t i = 2; i < 10; ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> b = good;
        b[i] ^= 0x01;
        overwrite("C:\\v.wfm", b);
        FILE* f = vxfsFopen("C:\\v.wfm", "rb");
        EXPECT_EQ(srWfmCheckFileVersion(f), 0);
        EXPECT_EQ(std::ftell(f), 10);
        std::fclose(f);
        EXPECT_EQ(recall("C:\\v.wfm"), nullptr);
    }
    // Only F0 F0 and 0F 0F name a byte order.
    for (const auto& flag : std::vector<std::pair<uint8_t, uint8_t>>{{0xF0, 0x0F}, {0x00, 0x00}, {0x0F, 0xF0}}) {
        SCOPED_TRACE(flag.first * 256 + flag.second);
        std::vector<uint8_t> b = good;
        // F0 0F and 0F F0 each begin with a valid first byte, so testing b[0] alone would let them
        // through.
        b[0] = flag.first;
        b[1] = flag.second;
        overwrite("C:\\v.wfm", b);
        FILE* f = vxfsFopen("C:\\v.wfm", "rb");
        EXPECT_EQ(srWfmFileIsBigEndian(f), -1);
        wfmStaticFileHdrInfo info;
        info.numExtraFrames = 1234;
        bool ok = true;
        srWfmRecallFileHdrInfo(&info, f, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(info.numExtraFrames, 1234u) << "a refused block changes nothing";
        referenceWaveformHeader hdr{};
        hdr.acquisitionCounter = 5;
        srWfmRecallReferenceHeader(&hdr, f, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(hdr.acquisitionCounter, 5u);
        std::fclose(f);
        EXPECT_EQ(recall("C:\\v.wfm"), nullptr);
    }
    overwrite("C:\\v.wfm", good);
    EXPECT_NE(recall("C:\\v.wfm"), nullptr);
}

TEST_F(RefWfmFormat, FileCutAtAnyFieldBoundaryIsRefused)
{
    // Three frames give two extra records: the curve starts at 928, the checksum at 4120, and the
    // file is 4128 bytes long.
    OwnedSet s = trevanishSet(3, 3);
    ASSERT_NE(save(s.set.get(), "C:\\cut.wfm"), 0u);
    const std::vector<uint8_t> whole = bytesOf("C:\\cut.wfm");
    // Field boundaries of the information block, the header, the frame records,
    // then the curve and the checksum.
    std::vector<size_t> cuts{0, 2, 10, 11, 15, 16, 20, 24, 28, 32, 40, 72, 76, 78};
    for (size_t at : {82, 86, 94, 102, 166, 206, 478, 742, 766, 798, 800, 816, 820})
        cuts.push_back(at);
    // Steps of 4 run through both records and end at 928, where the curve data starts; the next
    // cut, at 929, leaves one byte of it.
    for (size_t at = 820; at <= 820 + 2 * 54; at += 4)
        cuts.push_back(at);
    cuts.push_back(820 + 2 * 54 + 1);
    // These two cuts lose the whole checksum, then just its last byte. The samples are complete in
    // both, so the length check has to count the eight checksum bytes as well.
    cuts.push_back(whole.size() - 8);
    cuts.push_back(whole.size() - 1);
    for (size_t at : cuts) {
        SCOPED_TRACE(at);
        overwrite("C:\\cut.wfm", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(at)));
        EXPECT_EQ(recall("C:\\cut.wfm"), nullptr);
    }
    overwrite("C:\\cut.wfm", whole);
    EXPECT_NE(recall("C:\\cut.wfm"), nullptr);
}

TEST_F(RefWfmFormat, FrameRecordsTheSetCannotHoldAreRefusedAndChangeNothing)
{
    OwnedSet s = trevanishSet(5, 5);
    for (uint32_t f = 1; f < 5; ++f)
        s.set->setRealPointOffset(f, f, 0);
    ASSERT_NE(save(s.set.get(), "C:\\frames.wfm"), 0u);
    // Two frames leave room for one extra frame, while the file brings four. The 77 would be
    // overwritten if frame 1 were stored before the count was compared.
    OwnedSet small = trevanishSet(2, 2);
    small.set->setRealPointOffset(77, 1, 0);
    FILE* f = vxfsFopen("C:\\frames.wfm", "rb");
    bool ok = true;
    srWfmRecallTrevanishDataToWfmHdr(small.set.get(), 4, f, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(small.set->getRealPointOffset(1, 0), 77u);
    std::fclose(f);

    // Records cut short: the frames read so far are not handed over either.
    std::vector<uint8_t> b = bytesOf("C:\\frames.wfm");
    // The records end at 820 + 54 * 4 = 1036; a length of 1026 cuts the last one 10 bytes short.
    b.resize(820 + 54 * 4 - 10);
    overwrite("C:\\frames.wfm", b);
    OwnedSet big = trevanishSet(5, 5);
    f = vxfsFopen("C:\\frames.wfm", "rb");
    srWfmRecallTrevanishDataToWfmHdr(big.set.get(), 4, f, &ok);
    EXPECT_FALSE(ok);
    // The file was saved with offsets 1 to 4, so a 0 in each frame shows that the records which
    // did arrive were not passed on.
    for (uint32_t k = 1; k < 5; ++k)
        EXPECT_EQ(big.set->getRealPointOffset(k, 0), 0u);
    std::fclose(f);
}

TEST_F(RefWfmFormat, FuzzCorpusIsRefusedOrRecalledWithinTheFile)
{
    OwnedSet s = trevanishSet(4, 4);
    ASSERT_NE(save(s.set.get(), "C:\\fz.wfm"), 0u);
    // N is 3 in this file: the curve starts at 982, four buffers of 1064 bytes and the checksum
    // follow, 5246 bytes in total.
    const std::vector<uint8_t> good = bytesOf("C:\\fz.wfm");
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> corpus;
    // Starts from a fresh copy of the good file, so a case contains just its own damage and a
    // refusal can be traced to it.
    auto add = [&](const char* name, auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        corpus.push_back({name, b});
    };
    add("N one less than the curve offset says", [&](auto& b) { put32(b, 72, 2); });
    add("curve offset not 820 + 54 N", [&](auto& b) { put32(b, 16, 820 + 54 * 3 + 2); });
    // N and the offset agree with each other here, so comparing the two is not enough; the file
    // length has to be taken into account too.
    add("N beyond the file", [&](auto& b) { put32(b, 72, 0x01000000); put32(b, 16, 820 + 54 * 0x01000000u); });
    // 54 * 0x04BDA12F is 22 short of 2^32, so the 32-bit sum wraps and 798 is stored as the
    // offset. Computed in 32 bits the two fields agree, although that many records cannot fit in
    // the file.
    add("N wrapping the curve offset", [&](auto& b) { put32(b, 72, 0x04BDA12F); put32(b, 16, 820 + 54 * 0x04BDA12Fu); });
    add("flag F0 0F", [](auto& b) { b[1] = 0x0F; });
    add("flag 00 00", [](auto& b) { b[0] = b[1] = 0; });
    add("byte count off by one", [&](auto& b) { put32(b, 11, static_cast<uint32_t>(good.size() - 14)); });
    add("header size not 742", [](auto& b) { b[77] = 0xE7; });
    add("bytes per point 3", [](auto& b) { b[15] = 3; });
    add("set type 7", [&](auto& b) { put32(b, 78, 7); });
    add("segmented pixmap", [&](auto& b) { put32(b, 122, WFMDATA_PIXMAP); });
    add("curve format 9", [&](auto& b) { put32(b, 238, 9); });
    add("curve format wider than the samples", [&](auto& b) { put32(b, 238, EXPLICIT_FP64); });
    add("frame 0 past the file", [&](auto& b) { put32(b, 816, 0x00100000); });
    add("frame 0 offsets out of order", [&](auto& b) { put32(b, 804, 2000); });
    // The records lie as three 24-byte parts followed by three 30-byte parts. 820 + 3 * 24 + 30 is
    // the start of the second 30-byte part, that of frame 2, whose end offset at byte 26 becomes
    // 1066 in place of 1064.
    add("frame 2 longer than its share", [&](auto& b) { put32(b, 820 + 3 * 24 + 30 + 26, 1066); });
    add("frame 3 offsets out of order", [&](auto& b) { put32(b, 820 + 3 * 24 + 2 * 30 + 10, 1100); });
    for (const Case& c : corpus) {
        SCOPED_TRACE(c.name);
        overwrite("C:\\fz.wfm", c.bytes);
        EXPECT_EQ(recall("C:\\fz.wfm"), nullptr);
    }
    // A header that claims more frames than the file holds is bounded by the file.
    std::vector<uint8_t> b = good;
    // Both frame counts in the header become 1000. The recalled set is built with a limit of
    // numExtraFrames + 1 = 4 frames, which is the count it then reports.
    put32(b, 146, 1000);
    put32(b, 150, 1000);
    overwrite("C:\\fz.wfm", b);
    auto back = recall("C:\\fz.wfm");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getNumberOfAcquiredTrevanishs(0), 4u);

    // Random mutations: whatever is recalled stays within what the file holds.
    std::mt19937 rng(20261215);
    for (int k = 0; k < 300; ++k) {
        std::vector<uint8_t> m = good;
        // One to four writes land in the first 830 bytes: the information block, the header and
        // the first 10 bytes of the frame records.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            m[rng() % 830] = static_cast<uint8_t>(rng());
        if (rng() % 4 == 0)
            m.resize(rng() % m.size());
        overwrite("C:\\fz.wfm", m);
        // Null is an accepted result, and so is a set, since a changed label byte leaves the file
        // consistent. Frames are compared just for segmented sets, because a mutation can change
        // the set type itself.
        auto r = recall("C:\\fz.wfm");
        if (r != nullptr && r->getWaveformSetType() == WFMSET_TREVANISH) {
            EXPECT_LE(r->getNumberOfAcquiredTrevanishs(0), 4u);
        }
    }
}

TEST_F(RefWfmFormat, NeverAccumulatedWaveformGetsDerivedUserViews)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16, 16, 500, 16);
    WfmFacade* set = s.set.get();
    set->setAccumulatedWfmCnt(0, 0);
    set->setImplicitDimensionScale(1e-9, 0, 0);
    set->setImplicitDimensionOffset(-1e-7, 0, 0);
    set->setImplicitDimensionReferencePoint(1e-7, 0, 0);
    set->setImpDimUserViewPointDensity(2, 0, 0);
    // 7.0 here and the reference point 9.0 below are markers: the derived results are 1e-7 and 0,
    // so either marker in the header would mean a plain copy.
    set->setImplicitDimensionUserViewScale(7.0, 0, 0);
    set->setExplicitDimensionScale(1.0 / 3200.0, 0, 0);
    set->setExplicitDimensionOffset(0.5, 0, 0);
    set->setExplicitDimensionReferencePoint(9.0, 0, 0);
    referenceWaveformHeader hdr;
    saveWfmBuildFileReferenceHdr(&hdr, set);
    EXPECT_EQ(hdr.accumulatedCount, 1u);
    // U = 2 * 50 * 1 ns; P = (100 ns + 100 ns) * 100 / 500 ns = 40 %.
    EXPECT_DOUBLE_EQ(hdr.imp[0].userViewScale, 1e-7);
    EXPECT_DOUBLE_EQ(hdr.imp[0].horizontalReference, 40.0);
    EXPECT_DOUBLE_EQ(hdr.imp[0].userViewOffset, (40.0 - 50.0) * 1e-7 / 10.0 - 1e-7);
    EXPECT_DOUBLE_EQ(hdr.imp[0].triggerDelay, 1e-7);
    EXPECT_DOUBLE_EQ(hdr.exp[0].userViewScale, 2.0);
    EXPECT_DOUBLE_EQ(hdr.exp[0].userViewOffset, -0.25);
    EXPECT_DOUBLE_EQ(hdr.exp[0].referencePoint, 0.0);

    // A sample interval of 0: copied, only the count becomes 1.
    set->setImplicitDimensionScale(0.0, 0, 0);
    set->setHorizontalReference(12.0, 0, 0);
    saveWfmBuildFileReferenceHdr(&hdr, set);
    EXPECT_EQ(hdr.accumulatedCount, 1u);
    EXPECT_DOUBLE_EQ(hdr.imp[0].userViewScale, 7.0);
    EXPECT_DOUBLE_EQ(hdr.imp[0].horizontalReference, 12.0);
    EXPECT_DOUBLE_EQ(hdr.exp[0].referencePoint, 9.0);
}

TEST_F(RefWfmFormat, LabelRewrittenInPlaceWithItsChecksumStaysValid)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16, 0, 8, 0);
    ASSERT_NE(save(s.set.get(), "C:\\label.wfm"), 0u);
    FILE* f = vxfsFopen("C:\\label.wfm", "r+b");
    ASSERT_NE(f, nullptr);
    // The initializer fills the rest of newLabel with zeros, so writing 32 bytes also clears what
    // was left of a longer old label.
    char oldLabel[32], newLabel[32] = "Probe 7 ground";
    // Both sums start at 0 and cover the 32 label bytes alone, which is what the difference below
    // needs.
    uint32_t oldSum[2] = {}, newSum[2] = {};
    ASSERT_EQ(std::fseek(f, srWfmNumBytesToWfmLabel(), SEEK_SET), 0);
    ASSERT_EQ(freadCsumByte(oldLabel, 1, 32, f, oldSum, 0), 32u);
    // Returns to the label at byte 40; C also requires a positioning call between a read and a
    // write on an update stream.
    ASSERT_EQ(std::fseek(f, srWfmNumBytesToWfmLabel(), SEEK_SET), 0);
    ASSERT_EQ(fwriteCsumByte(newLabel, 1, 32, f, newSum, 0), 32u);
    uint8_t raw[8];
    ASSERT_EQ(std::fseek(f, -8, SEEK_END), 0);
    ASSERT_EQ(std::fread(raw, 1, 8, f), 8u);
    uint64_t sum = 0;
    for (uint8_t x : raw)
        sum = (sum << 8) | x;
    // The checksum is additive, so exchanging the label's share updates it without reading the
    // rest of the file again.
    sum += srCsumValue(newSum) - srCsumValue(oldSum);
    for (int i = 7; i >= 0; --i, sum >>= 8)
        raw[i] = static_cast<uint8_t>(sum);
    ASSERT_EQ(std::fseek(f, -8, SEEK_END), 0);
    ASSERT_EQ(std::fwrite(raw, 1, 8, f), 8u);
    std::fclose(f);
    std::string said;
    EXPECT_TRUE(pythonChecks("C:\\label.wfm",
                             "{\"fields\": {\"label\": \"Probe 7 ground\"}, " +
                                 samplesJson({"0", "0", "0", "0", "0", "0", "0", "0"}, 0) + "}",
                             &said))
        << said;
}

}  // namespace
