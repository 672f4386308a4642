// The kernel's board-support revision against the boot ROM's version text.
#include "platform/bsp_version.h"

#include <gtest/gtest.h>

#include "nvram_test_support.h"

namespace {

struct VersionCase {
    const char* bspRev;
    const char* bootRom;
    bool match;
    bool is1030, is1040, is1070;
};

// Only the first 7 characters count.
const VersionCase kCases[] = {
    {"1.0.7.0", "1.0.7.0", true, false, false, true},
    {"1.0.4.0", "1.0.4.0", true, false, true, false},
    {"1.0.3.0", "1.0.3.0", true, true, false, false},
    {"1.0.7.0 beta", "1.0.7.0", true, false, false, true},
    {"1.0.7.0", "1.0.7.01", true, false, false, true},
    {"1.0.7.0", "1.0.4.0", false, false, false, true},
    {"1.0.4.1", "1.0.4.0", false, false, false, false},
    {"1.0.7", "1.0.7.0", false, false, false, false},
};

class BspVersionTest : public ::testing::Test {
protected:
    void SetUp() override { semInitForQueueCheckLogMsg(); }
    void TearDown() override
    {
        boardsimSetBspRev("1.0.7.0");
        boardsimSetBootRomVersion("1.0.7.0");
    }
    fwtest::LogCapture log;
};

TEST_F(BspVersionTest, ComparesTheFirstSevenCharacters)
{
    for (const VersionCase& c : kCases) {
        SCOPED_TRACE(std::string(c.bspRev) + " / " + c.bootRom);
        boardsimSetBspRev(c.bspRev);
        boardsimSetBootRomVersion(c.bootRom);
        log.clear();
        int result = 0;
        ASSERT_EQ(0, nvramtest::runTask([&] { result = bspKernelBootCmp(); }));
        EXPECT_EQ(c.match, result == 0);
        auto lines = log.lines();
        if (c.match) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(std::string(">> Kernel version ") + c.bspRev +
                          " does not match Boot ROM version " + c.bootRom + "\n",
                      lines[0]);
        }
        EXPECT_EQ(c.is1030, bspIs1030());
        EXPECT_EQ(c.is1040, bspIs1040());
        EXPECT_EQ(c.is1070, bspIs1070());
    }
}

}  // namespace
