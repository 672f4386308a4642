// Checksummed reads and writes, the buffered streams over the file shim, and the
// header shell tests' console output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/sr_file_io.h"

namespace {

// Drives the checksummed item reads and writes, the streams with a private buffer, and two shell
// tests that report by printing. The fixture backs a RAM disk C: with a host directory, so file
// contents and sizes can be checked outside the stream under test. Checksums accumulate in a
// two-word array that the caller zeroes first and srCsumValue joins into one number. A stream from
// srfopen or srfdopen is paired with a holder for its buffer, and both go back together through
// srfclose. The shell tests use no disk and compare captured standard output.
class SrFileIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("srfileio_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 4096, 0)), nullptr);
    }
    void TearDown() override
    {
        // The full switch is cleared here too, so a test that stops early while the disk is full
        // does not pass that state on.
        vxfsSetFull("C:", false);
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }
    // A file holding the bytes, opened for reading.
    FILE* fileWith(const std::vector<uint8_t>& bytes)
    {
        // Opened for update so the same stream can write the bytes and then read them; C requires
        // a reposition such as the rewind between the two. The caller closes it.
        FILE* f = vxfsFopen("C:/in.bin", "w+b");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        return f;
    }
    std::filesystem::path dir;
};

struct ReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // Item width in bytes, then the number of items; the width decides how many bytes are reversed
    // together.
    size_t size, count;
    int swap;
    std::vector<uint8_t> expected;
    uint64_t sum;
};

TEST_F(SrFileIo, ReadSwapsEachItemByItsWidthAndSumsEveryByte)
{
    // A sum does not depend on byte order, so swapped and unswapped reads of F0 0F both give 240 +
    // 15 = 255. Bytes count as unsigned: 0xFF adds 255, not -1.
    const std::vector<ReadCase> cases{
        {"2-byte item swapped", {0xF0, 0x0F}, 2, 1, 1, {0x0F, 0xF0}, 255},
        {"2-byte item kept", {0xF0, 0x0F}, 2, 1, 0, {0xF0, 0x0F}, 255},
        {"4-byte items reversed one by one", {1, 2, 3, 4, 5, 6, 7, 8}, 4, 2, 1, {4, 3, 2, 1, 8, 7, 6, 5}, 36},
        {"8-byte item reversed whole", {1, 2, 3, 4, 5, 6, 7, 8}, 8, 1, 1, {8, 7, 6, 5, 4, 3, 2, 1}, 36},
        {"20-byte text never swapped", std::vector<uint8_t>(20, 'a'), 20, 1, 1, std::vector<uint8_t>(20, 'a'), 20 * 97},
        {"0xFF adds 255", {0xFF}, 1, 1, 1, {0xFF}, 255},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = fileWith(c.bytes);
        std::vector<uint8_t> out(c.bytes.size());
        uint32_t sum[2] = {};
        EXPECT_EQ(freadCsumByte(out.data(), c.size, c.count, f, sum, c.swap), c.count);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(srCsumValue(sum), c.sum);
        std::fclose(f);
    }
}

TEST_F(SrFileIo, WriteSumsUnswappedBytesAndCarriesIntoTheHighWord)
{
    FILE* f = vxfsFopen("C:/out.bin", "wb");
    ASSERT_NE(f, nullptr);
    uint32_t sum[2] = {};
    EXPECT_EQ(fwriteCsumByte("abc", 1, 3, f, sum, 0), 3u);
    EXPECT_EQ(sum[kCsumHigh], 0u);
    // 97 + 98 + 99 for the three letters.
    EXPECT_EQ(sum[kCsumLow], 294u);

    // The low word one byte short of overflowing: the next 0xFF carries.
    sum[kCsumHigh] = 7;
    // 0xFFFFFF80 + 0xFF is 0x10000007F: the low word keeps 0x7F and the high word goes from 7 to
    // 8.
    sum[kCsumLow] = 0xFFFFFF80u;
    // One byte is FF and the other 00, so the sum grows by 255 on a host of either byte order.
    const uint16_t item = 0x00FF;
    EXPECT_EQ(fwriteCsumByte(&item, 2, 1, f, sum, 0), 1u);
    EXPECT_EQ(sum[kCsumHigh], 8u);
    EXPECT_EQ(sum[kCsumLow], 0x7Fu);
    std::fclose(f);
    // Measured after fclose, which flushes: 3 single bytes and one 2-byte item.
    const auto size = std::filesystem::file_size(vxfsHostPath("C:/out.bin"));
    EXPECT_EQ(size, 5u);
}

TEST_F(SrFileIo, ShortReadReturnsTheItemsReadButSumsTheWholeBuffer)
{
    FILE* f = fileWith({1, 2, 3});
    uint8_t out[6] = {0, 0, 0, 10, 20, 30};   // stale bytes past the file's end
    uint32_t sum[2] = {};
    // Three items of 2 bytes are asked for and 3 bytes exist, so one whole item counts. The sum
    // still covers six bytes, 6 from the file and 60 stale, so a caller has to check the count
    // before it trusts the sum.
    EXPECT_EQ(freadCsumByte(out, 2, 3, f, sum, 0), 1u);
    EXPECT_EQ(srCsumValue(sum), 1u + 2 + 3 + 10 + 20 + 30);
    std::fclose(f);
}

TEST_F(SrFileIo, OpenThatFailsReturnsNullAndLeavesTheHolder)
{
    // Its own address is a recognisable non-null value, so a failed open that cleared or replaced
    // the holder would show.
    void* holder = &holder;
    EXPECT_EQ(srfopen("C:/missing/none.wfm", "rb", &holder), nullptr);
    EXPECT_EQ(srfopen("Q:/nodisk.wfm", "wb", &holder), nullptr);
    EXPECT_EQ(srfdopen(-1, "w+b", &holder), nullptr);
    EXPECT_EQ(holder, &holder);
}

TEST_F(SrFileIo, StreamsKeepTheirPrivateBufferUntilClosed)
{
    void* holder = nullptr;
    FILE* f = srfopen("C:/buffered.bin", "wb", &holder);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(holder, nullptr);
    const std::vector<uint8_t> bytes(3000, 0x5A);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    // Fully buffered in 1 MiB: nothing reached the disk yet.
    EXPECT_EQ(vxfsFileSize("C:/buffered.bin"), 0);
    // Closing flushes the 3000 bytes out of the private buffer, so the buffer must outlive the
    // stream; the holder is null only afterwards.
    EXPECT_EQ(srfclose(f, &holder), 0);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(vxfsFileSize("C:/buffered.bin"), 3000);
}

TEST_F(SrFileIo, DescriptorStreamKeepsTheDisksFullSwitch)
{
    const int fd = vxfsOpen("C:/fd.bin", O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    void* holder = nullptr;
    FILE* f = srfdopen(fd, "w+b", &holder);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(vxfsClose(fd), -1) << "the stream owns the descriptor";
    // Four bytes fit in the buffer, so the write succeeds and the full disk shows only at the
    // flush.
    ASSERT_EQ(std::fwrite("data", 1, 4, f), 4u);
    vxfsSetFull("C:", true);
    EXPECT_NE(std::fflush(f), 0);
    vxfsSetFull("C:", false);
    srfclose(f, &holder);

    // A path on no disk gives no descriptor; one never adopted closes plainly.
    EXPECT_EQ(vxfsOpen("Q:/x.bin", O_RDWR | O_CREAT, 0666), -1);
    const int spare = vxfsOpen("C:/spare.bin", O_RDWR | O_CREAT, 0666);
    ASSERT_GE(spare, 0);
    EXPECT_EQ(vxfsClose(spare), 0);
}

TEST(SrFileIoShell, InitBufferPrintsEveryTenthSampleInItsFormat)
{
    struct Case {
        intptr_t format;
        intptr_t value;
        const char* line10;
    };
    // Each run has 25 samples, so indexes 10 and 20 are printed while 5 and 30 must not appear.
    const Case cases[]{
        {0, -5, "   *** buffer[10] = -5\n"},
        {1, -7, "   *** buffer[10] = -7\n"},
        {2, -7, "   *** buffer[10] = 7\n"},   // an unsigned buffer fills the absolute value
        {3, 9, "   *** buffer[10] =        0       9\n"},
        {4, 3, "   *** buffer[10] = 3.000000e+00\n"},
        {5, 2, "   *** buffer[10] = 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ::testing::internal::CaptureStdout();
        wfmTest_initWfmBufferVectorYT(c.format, 25, c.value);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(out.rfind("*** ENTERING wfmTest_initWaveformBuffer...\n", 0), 0u) << out;
        EXPECT_NE(out.find(c.line10), std::string::npos) << out;
        EXPECT_NE(out.find("buffer[20]"), std::string::npos) << out;
        EXPECT_EQ(out.find("buffer[5]"), std::string::npos) << out;
        EXPECT_EQ(out.find("buffer[30]"), std::string::npos) << out;
        EXPECT_NE(out.find("*** EXITING wfmTest_initWaveformBuffer...\n"), std::string::npos) << out;
    }
    ::testing::internal::CaptureStdout();
    // Format 6 follows the last one accepted above; it must print the error and no sample.
    wfmTest_initWfmBufferVectorYT(6, 25, 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("   !!! ERROR: unknown data format value\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("buffer["), std::string::npos) << out;
}

TEST(SrFileIoShell, ImplicitDimensionTestAnswersByDataType)
{
    struct Case {
        intptr_t dataType;
        intptr_t result;
        const char* printed;
    };
    // Types 2, 3 and 5 return 3 silently. Types 0 and 1 are recognised but unsupported, 4 and 6
    // are invalid, and both groups return 0, so only the text tells them apart.
    const Case cases[]{
        {2, 3, ""},
        {3, 3, ""},
        {5, 3, ""},
        {0, 0, "   !!! NOTE: This data type not supported yet\n"},
        {1, 0, "   !!! NOTE: This data type not supported yet\n"},
        {4, 0, "   !!! ERROR: unknown or invalid waveform data type\n"},
        {6, 0, "   !!! ERROR: unknown or invalid waveform data type\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(wfmTest_ImpDimAnyYT(c.dataType, 1), c.result);
        // Ends the capture on each pass; gtest allows one stdout capture at a time.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    }
}

}  // namespace
