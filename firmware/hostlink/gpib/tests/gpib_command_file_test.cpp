// The command-file task on a running "tmgr" and the immediate up-data queue: a
// file's mask recall commands are applied, then the error parameter (0, or the
// failure's code and text) and the status value; overlong paths and a second start
// while a file runs are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostlink/gpib/gpib_io_control.h"
#include "mapper/up_data/up_data_sender.h"
#include "paramdb/store/dbms_records.h"
#include "ramDrv.h"
#include "tmgr_test_support.h"
#include "vxfs.h"

using namespace tmgrtest;

namespace {

constexpr uint32_t kStatus = 0x00A00054;       // long
constexpr uint32_t kError = 0x00A04050;        // short
constexpr uint32_t kErrorText = 0x01CFC068;    // mask_recallErrorString
constexpr uint32_t kAmplitude = 0x018840DC;    // MASK:USER:AMPlitude

class CommandFile : public TmgrFixture {
protected:
    std::string definition() const override
    {
        return tmgrDefinition() +
               "param test_status 0x00A00054 long value=0 min=0 max=1000\n"
               "param test_error 0x00A04050 short value=-1 min=-1 max=32767\n"
               "param mask_recallErrorString 0x01CFC068 string maxlen=127 value=\"\"\n"
               "param maskUser_amplitude 0x018840DC float value=0 min=-1000 max=1000\n";
    }
    void SetUp() override
    {
        TmgrFixture::SetUp();
        ASSERT_EQ(mapperUpQueuesInit(), 0);
        BLK_DEV* disk = ramDevCreate(nullptr, 512, 32, 4096, 0);
        ASSERT_TRUE(dosFsDevInit("C:", disk, nullptr) != nullptr || dosFsMkfs("C:", disk) != nullptr);
        startTmgr();
    }
    static void write(const char* path, const char* text)
    {
        FILE* f = vxfsFopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    int16_t error()
    {
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kError, &v, -1), 0);
        return v.shortValue;
    }
    std::string errorText()
    {
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kErrorText, &v, -1), 0);
        if (v.stringValue == nullptr)
            return "";
        std::string text(v.stringValue->chars, static_cast<size_t>(std::max<int32_t>(v.stringValue->numChars, 0)));
        std::free(v.stringValue);   // the read's own copy
        return text;
    }
    // Runs path and waits for the status value (the last thing the task writes).
    // Each run writes a status value of its own, so its arrival is seen.
    bool run(const char* path, int32_t done)
    {
        EXPECT_EQ(gpibFilePseudoParser(path, kStatus, static_cast<uint32_t>(done), kError), 0);
        return waitStatus(done);
    }
    bool waitStatus(int32_t done)
    {
        for (int k = 0; k < 20 * sysClkRateGet(); ++k) {
            if (checkpoint(kStatus) == done)
                return true;
            taskDelay(1);
        }
        return false;
    }
};

TEST_F(CommandFile, ASuccessWritesZeroThenTheStatusAFailureTheCodeAndItsText)
{
    write("C:\\good.msk", ":MASK:USER:AMPlitude 2.5;:MASK:USER:AMP 3.5\n");
    ASSERT_TRUE(run("C:\\good.msk", 1));
    EXPECT_EQ(error(), 0);
    dbmsInOutCurrValueDataType v = {};
    ASSERT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kAmplitude, &v, -1), 0);
    EXPECT_FLOAT_EQ(v.floatValue, 3.5f);

    // Only the mask recall commands are known: the first other header stops the run,
    // the sets before it are applied.
    write("C:\\bad.msk", ":MASK:USER:AMP 4.5;*RST\n");
    ASSERT_TRUE(run("C:\\bad.msk", 2));
    EXPECT_EQ(error(), 113);
    // The quoted input is the message's history, its terminator included.
    EXPECT_EQ(errorText(), "\r\nUndefined header; Command not found;\r\n:MASK:USER:AMP 4.5;*RST\n");
    ASSERT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kAmplitude, &v, -1), 0);
    EXPECT_FLOAT_EQ(v.floatValue, 4.5f);

    ASSERT_TRUE(run("C:\\gone.msk", 3));
    EXPECT_EQ(error(), kGpibFileNotFound);
}

TEST_F(CommandFile, OverlongPathsAndASecondStartWhileOneRunsAreRefused)
{
    const std::string longest = "C:\\" + std::string(kGpibFilePathMax - 3, 'm');
    EXPECT_EQ(gpibFilePseudoParser((longest + "x").c_str(), kStatus, 1, kError), -1);
    // The immediate queue held: the first file waits before its run, still busy.
    upQueueLock(UPQ_IMMEDIATE);
    EXPECT_EQ(gpibFilePseudoParser(longest.c_str(), kStatus, 1, kError), 0);
    EXPECT_EQ(gpibFilePseudoParser("C:\\other.msk", kStatus, 2, kError), -1);
    upQueueUnlock(UPQ_IMMEDIATE);
    ASSERT_TRUE(waitStatus(1));
    EXPECT_EQ(error(), kGpibFileNotFound);   // the longest path names no file
    // Once it has run the next file starts.
    EXPECT_TRUE(run("C:\\other.msk", 3));
}

}  // namespace
