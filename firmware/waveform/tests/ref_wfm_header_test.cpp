// Reference waveform files: the big-endian layout, the checksum that guards them,
// the header reader and the reference header parameters it fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

namespace {

// Writes reference files with the production writer, alters their raw bytes on the host and checks
// what the readers make of them. The fixture formats a RAM disk as C: over a host directory of its
// own, so one file is reached by its device path through the code under test and by its host path
// through bytesOf and overwrite. The byte sum is recomputed here instead of being taken from the
// library, so the writer and reader cannot agree on a wrong sum. The handle test needs no disk and
// works only on the process-wide handle table.
constexpr uint32_t kRef2 = 0x004A4004;

class RefWfmFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        // Process id and test name together keep test processes that run at the same time out of
        // each other's directories.
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("refwfm_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // disk.
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 4096, 0)), nullptr);
    }
    void TearDown() override
    {
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // index.
    static std::vector<uint8_t> bytesOf(const char* path)
    {
        std::ifstream in(vxfsHostPath(path), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void overwrite(const char* path, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on the
        // host before the next read. Truncation keeps no tail of a longer earlier file.
        std::ofstream(vxfsHostPath(path), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Sums all but the last 8 bytes and stores the result there big-endian. The buffer must
    // already hold room for the sum; with fewer than 8 bytes the unsigned bound wraps and nothing
    // is stored.
    static void sealChecksum(std::vector<uint8_t>& b)
    {
        uint64_t sum = 0;
        for (size_t i = 0; i + 8 < b.size(); ++i)
            sum += b[i];
        // The index is compared before it is decremented, so for 100 bytes the body sees 99 down
        // to 92. A sum of 0x0123 leaves 0x23 in byte 99 and 0x01 in byte 98.
        for (size_t i = b.size(); i-- > b.size() - 8;) {
            b[i] = static_cast<uint8_t>(sum);
            sum >>= 8;
        }
    }
    static uint32_t be32(const std::vector<uint8_t>& b, size_t at)
    {
        return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    }

    std::filesystem::path dir;
};

TEST_F(RefWfmFileTest, WrittenBigEndianWithItsChecksumAndReadBack)
{
    RefWfmHeader header = srWfmPlaceholderHeader();
    header.recordLength = 3;
    header.vertScale = 0.5;
    RefWfmFileInfo info;
    info.source = kRef2;
    // In two's complement -2 is 0xFFFE, so its bytes FF FE at offsets 2 and 3 of the curve show
    // the byte order.
    const int16_t points[3] = {1, -2, 0x1234};
    ASSERT_EQ(srWfmWriteReferenceFile("C:\\r.wfm", info, header, points, 3), 0);

    // A saved waveform file: flag, version, information block and reference
    // header, the points big-endian, the byte sum.
    const std::vector<uint8_t> b = bytesOf("C:\\r.wfm");
    ASSERT_EQ(b.size(), kWfmFileInfoBytes + kWfmRefHeaderBytes + 6 + kWfmChecksumBytes);
    EXPECT_EQ(b[0], 0xF0);
    EXPECT_EQ(b[1], 0xF0);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 10), ":WFM#001");
    const size_t firstPoint = kWfmFileInfoBytes + kWfmRefHeaderBytes;
    EXPECT_EQ(be32(b, 16), firstPoint);   // the curve buffer's offset
    EXPECT_EQ(b[firstPoint + 2], 0xFF);
    EXPECT_EQ(b[firstPoint + 3], 0xFE);
    uint64_t sum = 0, stored = 0;
    for (size_t i = 0; i + 8 < b.size(); ++i)
        sum += b[i];
    for (size_t i = b.size() - 8; i < b.size(); ++i)
        stored = (stored << 8) | b[i];
    EXPECT_EQ(stored, sum);

    RefWfmFileInfo readInfo;
    RefWfmHeader read;
    std::vector<int16_t> readPoints;
    ASSERT_EQ(srWfmReadReferenceFile("C:\\r.wfm", &readInfo, &read, &readPoints), 0);
    // The test leaves info.points unset, so the 3 read back was supplied by the write.
    EXPECT_EQ(readInfo.points, 3);
    EXPECT_EQ(readPoints, (std::vector<int16_t>{1, -2, 0x1234}));
    EXPECT_EQ(read.recordLength, 3);
    EXPECT_DOUBLE_EQ(read.vertScale, 0.5);
    EXPECT_STREQ(read.vertUnits, "V");
    EXPECT_FLOAT_EQ(read.acqVertScale, 0.5f);
}

// Anything that is not a whole reference file is refused, and the parameters are
// left alone.
TEST_F(RefWfmFileTest, DamagedFilesAreRefused)
{
    RefWfmHeader header = srWfmPlaceholderHeader();
    const std::vector<int16_t> points(600, 7);
    RefWfmFileInfo info;
    info.points = 600;
    ASSERT_EQ(srWfmWriteReferenceFile("C:\\good.wfm", info, header, points.data(), 600), 0);
    // Whole, it is taken.
    EXPECT_EQ(srWfmReadReferenceFile("C:\\good.wfm", nullptr, nullptr, nullptr), 0);
    const std::vector<uint8_t> good = bytesOf("C:\\good.wfm");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = good;
    // The byte lies in the reference header and the sum is not resealed: flipping 0x40 moves the
    // real sum by 64 from the stored one.
    flipped[kWfmFileInfoBytes + 3] ^= 0x40;
    // Ten bytes are the 8-byte sum and the last 2-byte point.
    std::vector<uint8_t> shortened(good.begin(), good.end() - 10);
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    sealChecksum(foreign);   // right for its bytes, but not a reference file
    const Case cases[] = {
        {"a byte changed", flipped},
        {"cut short", shortened},
        {"another kind of file", foreign},
        {"empty", {}},
    };
    // The 77s are markers: a refused file must leave them standing.
    int32_t lengths[4] = {77, 77, 77, 77};
    double scales[4] = {};
    RefHeaderArgs out{};
    out.recordLength = lengths;
    out.vertScale = scales;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overwrite("C:\\bad.wfm", c.bytes);
        EXPECT_EQ(srWfmReadReferenceFile("C:\\bad.wfm", nullptr, nullptr, nullptr), -1);
        EXPECT_EQ(saveRecallWfmSetDbParamsFromFile(out, nullptr, kRef2, "C:\\bad.wfm"), 1);
        EXPECT_EQ(lengths[1], 77);
    }
    EXPECT_EQ(saveRecallWfmSetDbParamsFromFile(out, nullptr, kRef2, "C:\\missing.wfm"), 1);
}

// A save writes the points asked for, clipped to the set.
TEST_F(RefWfmFileTest, SaveWritesTheRangeOfTheSet)
{
    WfmFacade set;
    set.setSrHeader(srWfmPlaceholderHeader());
    set.setSrPoints({1, 2, 3, 4, 5});
    struct Case {
        int32_t first, last;
        std::vector<int16_t> expected;
    };
    // Ranges count from 1 and include both ends: 2 to 4 gives three points, a last past the end
    // stops at 5, a first of 0 starts at 1, and 4 to 2 is empty.
    const Case cases[] = {
        {2, 4, {2, 3, 4}},
        {1, 16000000, {1, 2, 3, 4, 5}},
        {0, 500, {1, 2, 3, 4, 5}},
        {4, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(saveWaveformToDisk(&set, "C:\\s.wfm", kRef2, 0, c.first, c.last), 0);
        RefWfmHeader header;
        std::vector<int16_t> points;
        // An empty record is written but is no reference to read back.
        if (c.expected.empty()) {
            EXPECT_EQ(srWfmReadReferenceFile("C:\\s.wfm", nullptr, &header, &points), -1);
            continue;
        }
        ASSERT_EQ(srWfmReadReferenceFile("C:\\s.wfm", nullptr, &header, &points), 0);
        EXPECT_EQ(points, c.expected);
        EXPECT_EQ(header.recordLength, static_cast<int32_t>(c.expected.size()));
    }
    // No device was made for Q:, so the save fails on opening its file.
    EXPECT_EQ(saveWaveformToDisk(&set, "Q:\\s.wfm", kRef2, 0, 1, 5), -1);
}

TEST(WfmHandles, HandlesAreNeverReusedAndDeleteTheirSet)
{
    // Other tests in the process may hold handles, so the end is compared with this count and not
    // with zero.
    const int32_t before = wfmHandleCount();
    const int32_t a = wfmHandleRegister(new WfmFacade());
    const int32_t b = wfmHandleRegister(new WfmFacade());
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(wfmHandleLookup(a), nullptr);
    wfmHdrDelete(a);
    EXPECT_EQ(wfmHandleLookup(a), nullptr);
    wfmHdrDelete(a);   // twice: nothing
    wfmHdrDelete(0);
    // Registered after a was freed, which is when a table that recycled its entries would hand out
    // the same number again.
    const int32_t c = wfmHandleRegister(new WfmFacade());
    EXPECT_NE(c, a);
    wfmHdrDelete(b);
    wfmHdrDelete(c);
    EXPECT_EQ(wfmHandleCount(), before);
}

}  // namespace
