// The waveform memory before wfmMemInit (refused calls), the per-task partition
// registration, and the service routines: page write protection, resets, curve
// dumps and the enumeration translation.
#include "platform/wfm_mem.h"
#include "platform/wfm_mem_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boardsim.h"
#include "memLib.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "sysLib.h"
#include "taskMemLib.h"
#include "vmLib.h"
#include "vxfs.h"

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    // Matches a substring, so a caller can pass just the distinctive part of a message; an empty
    // log gives false.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Runs fn in a task; true when an assertion suspended it.
bool assertsInTask(std::function<void()> fn)
{
    // The task receives the address of the parameter fn, which lives only until this function
    // returns, so the wait has to come before the return.
    TASK_ID tid = fwtest::spawnFunction("tWfmTest", &fn);
    bool suspended = vxsimTaskWait(tid, 5000) == 1;
    // A task suspended by an assertion does not end by itself, so it is deleted here.
    if (suspended)
        taskDelete(tid);
    return suspended;
}

// The volume "/dump" in a data root of its own: the firmware writes files on volumes only.
class DumpVolume {
public:
    DumpVolume()
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        // The process id in the directory name keeps test processes running side by side out of
        // each other's files.
        root_ = std::filesystem::path(base ? base : "/tmp") / ("dump" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        // Order matters: old devices go first, then the data root points at the fresh directory,
        // and only then is the volume made in it. The RAM disk has 20000 blocks of 512 bytes,
        // 10,240,000 bytes, enough for the curve files of about 0.4 to 1.1 MB.
        vxfsResetDevices();
        vxfsSetDataRoot(root_.string());
        EXPECT_NE(dosFsMkfs("/dump", ramDevCreate(nullptr, 512, 0, 20000, 0)), nullptr);
    }
    ~DumpVolume()
    {
        vxfsResetDevices();
        std::filesystem::remove_all(root_);
    }
    static std::string path(const char* name) { return std::string("/dump/") + name; }
    // Maps a volume path to the file behind it on the host, so that a test can read or write with
    // standard streams what the firmware sees under "/dump".
    static std::string host(const std::string& path) { return vxfsHostPath(path.c_str()); }

private:
    std::filesystem::path root_;
};

// wfmMemInitialized belongs to the whole process, so this test holds only while nothing in the
// same process has called wfmMemInit.
TEST(WfmMemBeforeInit, AllocationsAreRefusedWithTheNotInitialisedLine)
{
    fwtest::LogCapture log;
    // A non-null pattern, so that the null seen afterwards proves wfmMemAlloc cleared the result
    // before it refused.
    void* block = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(-1, wfmMemAlloc(100, &block));
    EXPECT_EQ(nullptr, block);
    // The null result pointer is tested before the initialised flag, so this call logs its own
    // message. That is why three refused calls produce just two "not initialized" lines below.
    EXPECT_EQ(-1, wfmMemAlloc(100, nullptr));
    block = reinterpret_cast<void*>(0x1234);
    char source[8] = {};
    EXPECT_EQ(-1, wfmMemDuplicate(8, source, &block));
    std::vector<std::string> lines = log.lines();
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "wfmMem is not initialized yet.  Call wfmMemInit()\n"));
    EXPECT_TRUE(hasLine(lines, "virtAddrPtr is NULL\n"));
    // Refused allocations leave the freed flag alone; it is wfmMemFree that raises it.
    EXPECT_EQ(0, checkWfmMemFreedFlag());

    log.clear();
    // wfmMemFree asserts instead of returning -1 here, so it needs a task of its own that can be
    // suspended without stopping the test.
    EXPECT_TRUE(assertsInTask([] { wfmMemFree(reinterpret_cast<void*>(0x1000)); }));
    lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "wfmMem is not initialized yet.  Call wfmMemInit()\n"));
    EXPECT_TRUE(hasLine(lines, "Assertion failed: wfmMemInitialized"));
}

TEST(RegisterMemPartitionSizes, RegistersTheGroupsOfTheMaskAndRefusesARepeat)
{
    registerMemPartitionSizes(0x00100010);   // display and GPIB tasks
    EXPECT_EQ(0x20000u, taskMemLibSizeGet("aDsyExecutor"));
    EXPECT_EQ(0x4000u, taskMemLibSizeGet("aVTIProcessor"));
    EXPECT_EQ(0x200000u, taskMemLibSizeGet("gpib"));
    EXPECT_EQ(0x80000u, taskMemLibSizeGet("gioWriter"));
    // Groups whose bit is absent from the mask stay unregistered and report size 0.
    EXPECT_EQ(0u, taskMemLibSizeGet("tmgr"));
    EXPECT_EQ(0u, taskMemLibSizeGet("slotMgr"));
    // 0x10000001 selects slotMgr (0x10000000) and tmgr (0x00000001). Registrations add up over
    // calls as long as the groups differ.
    registerMemPartitionSizes(0x10000001);
    EXPECT_EQ(0x400000u, taskMemLibSizeGet("tmgr"));
    EXPECT_EQ(0x300000u, taskMemLibSizeGet("slotMgr"));

    fwtest::LogCapture log;
    EXPECT_TRUE(assertsInTask([] { registerMemPartitionSizes(0x00000001); }));
    EXPECT_TRUE(hasLine(log.lines(), "Assertion failed: regStatus == OK"));
}

TEST(WriteProtectMemory, ProtectsTheWholePagesOfAnAlignedRange)
{
    int page = vmPageSizeGet();
    auto* block = static_cast<char*>(memPartAlignedAlloc(memSysPartId, 3 * page, page));
    ASSERT_NE(block, nullptr);
    testing::internal::CaptureStdout();
    // Two and a half pages are rounded down to two: with 4096-byte pages, 10240 becomes 8192. The
    // half page must stay writable because data beyond the range may share it.
    writeProtectMemory(block, 5 * page / 2);
    std::string out = testing::internal::GetCapturedStdout();
    std::ostringstream expected;
    // std::hex stays in force on the stream, so the size is expected in hexadecimal as well as the
    // address.
    expected << "writeProtectMemory: setting page state\n"
             << "writeProtectMemory: startAddr = " << std::hex << reinterpret_cast<uintptr_t>(block)
             << "; size = " << 2 * page << "\nwriteProtectMemory: status == 0\nwriteProtectMemory: Exiting\n";
    EXPECT_EQ(expected.str(), out);
    UINT state = 0;
    ASSERT_EQ(OK, vmStateGet(nullptr, block + page, &state));
    EXPECT_EQ(0u, state & VM_STATE_WRITABLE);
    ASSERT_EQ(OK, vmStateGet(nullptr, block + 2 * page, &state));
    EXPECT_NE(0u, state & VM_STATE_WRITABLE);
    // A real write backs up the reported state: it would fault if the third page had been
    // protected.
    block[2 * page] = 1;

    // An unaligned start reaches the kernel unaligned, and the kernel refuses it.
    testing::internal::CaptureStdout();
    writeProtectMemory(block + 2 * page + 8, page);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("writeProtectMemory: status == -1\n"));
    block[2 * page + 8] = 1;

    // The process's own memory is never protected.
    std::vector<char> host(4 * page);
    // Skips 1 to page bytes to reach a boundary. An already aligned buffer moves by a whole page,
    // which still leaves room within the four.
    char* aligned = host.data() + (page - reinterpret_cast<uintptr_t>(host.data()) % page);
    testing::internal::CaptureStdout();
    writeProtectMemory(aligned, page);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("writeProtectMemory: status == -1\n"));
    aligned[0] = 1;

    // The block goes back to the system partition, whose next owner will write to it, so its pages
    // must be writable again before the free.
    vmStateSet(nullptr, block, 3 * page, VM_STATE_MASK_WRITABLE, VM_STATE_WRITABLE);
    memPartFree(memSysPartId, block);
}

TEST(ProcessorResets, SoftResetReturnsToTheMonitorAndHardResetWritesTheResetRegister)
{
    int startType = -1;
    boardsimSetMonitorHandler([&](int type) { startType = type; });
    testing::internal::CaptureStdout();
    sw740Reset();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(2, startType);
    EXPECT_EQ("\n\n*** Performing a soft reset... ***\n\n\n", out);

    // The soft reset prints to stdout, whereas the hard reset's message arrives in the log, hence
    // the different capture.
    fwtest::LogCapture log;
    // Clearing the register first makes sure the 1 read back comes from hw740Reset.
    sysBusWrite8(0xFFFEFF40, 0);
    hw740Reset();
    EXPECT_EQ(1, sysBusRead8(0xFFFEFF40));
    EXPECT_TRUE(hasLine(log.lines(), "\n\n*** Performing a hard reset... ***\n\n\n"));
}

TEST(PixMapCurveDumps, BufferAndFileDumpsPrintTheLowerHalfOfEveryEntry)
{
    std::vector<uint64_t> curve(PIXMAP_CURVE_ROWS * PIXMAP_CURVE_COLS);
    // The upper half carries a marker that must not show up in a dump; the lower half stays below
    // 1000 and so fits three digits.
    for (size_t k = 0; k < curve.size(); ++k)
        curve[k] = (uint64_t{0xABCD} << 32) | (k % 1000);
    DumpVolume volume;
    std::string dumpName = volume.path("curve_dump");
    wfmDumpCalvixPixMapCurveBuffer(curve.data(), dumpName.c_str());
    std::ifstream dump(volume.host(dumpName));
    std::vector<std::string> rows;
    for (std::string line; std::getline(dump, line);)
        rows.push_back(line);
    ASSERT_EQ(500u, rows.size());
    EXPECT_EQ(0u, rows[0].find("  0   1   2 "));
    // 200 entries of four characters each, three digits and a space. Row 499 therefore starts at
    // entry 499 * 200 = 99800, whose lower half is 800.
    EXPECT_EQ(800u, rows[0].size());
    EXPECT_EQ(0u, rows[499].find("800 801 "));   // entry 99800

    // A waveform file: 820 bytes of headers, then the curve, big-endian.
    std::vector<unsigned char> file(820 + curve.size() * 8, 0xEE);
    // Most significant byte first: entry 1 becomes 00 00 AB CD 00 00 00 01. The 0xEE filler in the
    // headers would show if reading began at a wrong offset.
    for (size_t k = 0; k < curve.size(); ++k)
        for (int b = 0; b < 8; ++b)
            file[820 + 8 * k + b] = static_cast<unsigned char>(curve[k] >> (56 - 8 * b));
    std::string inName = volume.path("curve_in");
    // The temporary stream closes at the end of this statement, so the data is complete before the
    // firmware opens the file.
    std::ofstream(volume.host(inName), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string outName = volume.path("curve_out");
    wfmDumpPixMapCurveDataFromFile(inName.c_str(), 1, outName.c_str());
    std::ifstream text(volume.host(outName));
    std::string first;
    std::getline(text, first);
    EXPECT_EQ(0u, first.find("         0          1          2 "));
    // The file dump uses wider columns, ten digits and a space, so 200 entries take 2200
    // characters.
    EXPECT_EQ(2200u, first.size());

    // Without the dump flag or an input, the output stays empty.
    vxfsRemove(outName.c_str());
    wfmDumpPixMapCurveDataFromFile(inName.c_str(), 0, outName.c_str());
    std::ifstream empty(volume.host(outName));
    EXPECT_EQ(std::ifstream::traits_type::eof(), empty.peek());
    wfmDumpCalvixPixMapCurveBuffer(curve.data(), nullptr);
}

TEST(TranslateCalvix2Qrs, FindsTheOneDeliveredEntryAndNothingElse)
{
    // 0 is a real translation and -1 means not found, so callers must compare with -1 and not test
    // for zero.
    EXPECT_EQ(0, translateCalvix2Qrs(0));
    EXPECT_EQ(-1, translateCalvix2Qrs(1));
    EXPECT_EQ(-1, translateCalvix2Qrs(-5));
    EXPECT_EQ(-1, translateCalvix2Qrs(0x7FFFFFFF));
}

}  // namespace
