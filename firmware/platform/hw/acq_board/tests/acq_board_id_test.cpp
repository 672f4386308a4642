// The acquisition-board identity check: boards 7 and 8 pass silently, any other
// identifier is reported in reverse video and start-up goes on.
#include <gtest/gtest.h>

#include "boardsim.h"
#include "platform/hw/acq_board_id.h"
#include "platform/hw/rax_init.h"
#include "shellSym.h"

namespace {

TEST(AcqBoardId, OnlyBoardsSevenAndEightPassSilently)
{
    raxInit();
    struct Case {
        int id;
        const char* printed;
    } cases[] = {
        {7, ""},
        {8, ""},
        {5, "\n\033[7mInappropriate Acq board ID found:  0x5\033[m\n"},
        {15, "\n\033[7mInappropriate Acq board ID found:  0xF\033[m\n"},
    };
    for (const Case& c : cases) {
        boardsimSetAcqBoardId(c.id);
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, verifyAcqBoardID());
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.id;
    }
    boardsimSetAcqBoardId(7);
    EXPECT_NE(nullptr, shellSymFind("verifyAcqBoardID")) << "called by name";
}

}  // namespace
