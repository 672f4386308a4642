// The power-up status word: big-endian at 0x1000, what each content means, and
// that it survives a power cycle.
#include "platform/nvram_status.h"

#include <gtest/gtest.h>

#include "nvram_test_support.h"

namespace {

using nvramtest::nvBytes;
using nvramtest::runTask;
using nvramtest::setStatusWord;
using nvramtest::statusWord;

class NvramStatusTest : public nvramtest::NvramFixture {};

TEST_F(NvramStatusTest, StatusIsStoredAsBigEndianWordAndLeavesItsNeighboursAlone)
{
    const std::vector<uint8_t> pattern(16, 0xA5);   // 0xFF8 to 0x1007
    for (unsigned char status : {1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(status));
        nvramtest::setNvBytes(0xFF8, pattern);
        DbmsSetPowerupStatus(status);
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, status}), nvBytes(0x1000, 4));
        EXPECT_EQ((std::vector<uint8_t>(8, 0xA5)), nvBytes(0xFF8, 8));
        EXPECT_EQ((std::vector<uint8_t>(4, 0xA5)), nvBytes(0x1004, 4));
    }
}

struct WordCase {
    uint32_t word;   // as the big-endian NVRAM holds it
    bool powerupFailed;
    bool restoreFailed;
};

const WordCase kWordCases[] = {
    {0x00000001, false, false},
    {0x00000002, true, false},
    {0x00000003, true, true},
    {0x00000000, true, false},   // zeroed NVRAM of a new board
    {0xFFFFFFFF, true, false},   // erased NVRAM
    {0x01000000, true, false},   // a 1 in host order is not a completed start
    {0x03000000, true, false},
    {0x00000103, true, false},   // the whole word counts, not its low byte
    {0x00000101, true, false},
};

TEST_F(NvramStatusTest, ReadsTheWholeBigEndianWord)
{
    for (const WordCase& c : kWordCases) {
        SCOPED_TRACE(c.word);
        setStatusWord(c.word);
        EXPECT_EQ(c.powerupFailed, DbmsLastPowerupFailed());
        EXPECT_EQ(c.restoreFailed, DbmsLastNvRestoreFailed());
    }
}

TEST_F(NvramStatusTest, OtherStatusValuesAreRefusedAndLeaveTheWord)
{
    for (unsigned char status : {0, 4, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(status));
        setStatusWord(2);
        EXPECT_EQ(1, runTask([status] { DbmsSetPowerupStatus(status); }));
        EXPECT_EQ(2u, statusWord());
    }
}

// A start writes 2 early and 1 when it completed; a start cut short leaves 2 in
// the NVRAM file, where the next power-up finds it.
TEST_F(NvramStatusTest, UnfinishedStartIsSeenAfterPowerCycle)
{
    const std::string image = (root_ / "nvram.img").string();
    boardsimSetNvramFile(image);
    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_FAILED);
    EXPECT_TRUE(DbmsLastPowerupFailed());

    boardsimSetNvramFile("");   // power off: the NVRAM holds only what the file has
    boardsimSetNvramFile(image);
    EXPECT_EQ(2u, statusWord());
    EXPECT_TRUE(DbmsLastPowerupFailed());
    EXPECT_FALSE(DbmsLastNvRestoreFailed());

    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
    boardsimSetNvramFile("");
    boardsimSetNvramFile(image);
    EXPECT_FALSE(DbmsLastPowerupFailed());
    boardsimSetNvramFile("");
}

}  // namespace
