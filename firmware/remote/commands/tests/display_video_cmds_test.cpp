// The display group on a board with the video trigger: the shared graticule list
// then holds IRE, MV, PAL and NTSc, and NTSc and PAL read back as IRE and MV. The
// harness builds the list from the inventory, so the test sets the capability
// before it (and gives the inventory back after).
#include <gtest/gtest.h>

#include <string>

#include "gpib_harness.h"
#include "platform/hw_account.h"
#include "remote/commands/display_ids.h"

using namespace displayIds;

namespace {

class DisplayVideoCmds : public ::testing::Test {
protected:
    void TearDown() override { hwAccount = saved; }
    const HwAccountType saved = hwAccount;
};

TEST_F(DisplayVideoCmds, NtscAndPalAreAcceptedAndReadBackAsIreAndMv)
{
    hwAccount.Scope_allowsVideo = 1;
    cmdtest::GpibHarness h;
    ASSERT_EQ(h.send(0, ":HEADER OFF;:VERBose OFF"), "");
    struct Case {
        const char* keyword;
        uint32_t written;
        const char* answer;
    } cases[] = {
        {"NTSc", GRATntsc, "IRE"}, {"PAL", GRATpal, "MV"}, {"GRId", GRATgrid, "GRI"},
        {"IRE", GRATntsc, "IRE"},  {"MV", GRATpal, "MV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        h.send(0, std::string(":DISplay:GRAticule ") + c.keyword);
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_gratType)), c.written);
        EXPECT_EQ(h.send(0, ":DISplay:GRAticule?"), c.answer);
    }
}

}  // namespace
