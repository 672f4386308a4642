// The GTL device table: the rows other parts of the firmware rely on, the layout rules
// of the register layer, and a write/read round trip of every register on the
// simulated board.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "acqboard.h"
#include "acqboard_registers.h"
#include "boardsim.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_ports.h"

namespace {

const RaxRegister* find(std::string_view name)
{
    for (const RaxRegister& r : GTLRegisters)
        if (name == r.name)
            return &r;
    return nullptr;
}

// What the serial devices and the trigger code rely on: a register kept in a shadow
// reads back what was last written to it, whatever was written to the other
// shadowed registers since. (Registers the co-processor commits are left to its
// tests; the lines to the IIC and SPI devices and the board identifier are checked
// through those devices.)
TEST(GtlTable, ShadowedRegistersKeepTheirOwnValues)
{
    raxInit();
    auto pattern = [](const RaxRegister& r, int n) {
        return static_cast<int32_t>((0x35u + 7u * static_cast<unsigned>(n)) & raxFieldMask(r.width));
    };
    // Two names for the same bits of one word are one register: both left out.
    auto aliased = [](const RaxRegister& r) {
        for (const RaxRegister& o : GTLRegisters)
            if (&o != &r && o.address == r.address && o.shadowIndex == r.shadowIndex &&
                o.startBit < r.startBit + r.width &&
                r.startBit < o.startBit + o.width)
                return true;
        return false;
    };
    auto shadowed = [&](const RaxRegister& r) {
        return r.shadowIndex >= 0 && raxWriterKind(&r) != 7 && !aliased(r);
    };
    int n = 0;
    for (const RaxRegister& r : GTLRegisters) {
        if (!shadowed(r))
            continue;
        for (int m = 0; m < r.members; ++m)
            raxWrite(&r, 0, m, pattern(r, n++), nullptr);
    }
    ASSERT_GT(n, 0);
    n = 0;
    for (const RaxRegister& r : GTLRegisters) {
        if (!shadowed(r))
            continue;
        for (int m = 0; m < r.members; ++m)
            EXPECT_EQ(pattern(r, n++), raxRead(&r, 0, m)) << r.name << "[" << m << "]";
    }
    // The diagnostics' test register stays out of listings.
    EXPECT_EQ(RAX_HIDDEN, find("DIAGTESTREG")->access & RAX_HIDDEN);
}

TEST(GtlTable, ControlEntriesFollowTheMembersAndSlotsFitTheDevice)
{
    unsigned control = 0;
    for (const RaxRegister& r : GTLRegisters) {
        EXPECT_EQ(control, r.controlIndex) << r.name;
        control += r.members;
        EXPECT_EQ(&GTL, r.device) << r.name;
        EXPECT_LE(r.startBit + r.width, 8) << r.name << ": fields fit the 8-bit register";
        if (r.shadowIndex >= 0) {
            EXPECT_LE(r.shadowIndex + r.members, GTL.shadowQty) << r.name;
        }
    }
    EXPECT_EQ(GTL_REGISTER_QTY, GTL.regQty);
    EXPECT_EQ(GTL_BUS_BASE, GTL.map[0].base);
}

TEST(GtlTable, BoardIdentifierReadsWhatTheBoardReports)
{
    boardsimSetAcqBoardId(8);
    EXPECT_EQ(8, raxRead(gtlRegister(GTL_BRDID), 0, 0));
    boardsimSetAcqBoardId(7);
    EXPECT_EQ(7, raxRead(gtlRegister(GTL_BRDID), 0, 0));
}

// Every member of every register on words that are plain latches of the simulated
// board: writable ones read back what was written, read-only ones refuse the write.
TEST(GtlTable, EveryRegisterWritesAndReadsBackOnTheBoard)
{
    raxInit();
    vxsimLogSetCapacity(256);   // one refusal message per read-only register
    fwtest::LogCapture log;
    // Words other devices drive: the GTL lines, the serial ports' outputs (bit 0 of
    // words 200 and 202-205), the overload lines, the trigger model's latched status
    // (0x44), and the status bits of the second trigger logic's registers that share
    // the window.
    auto lineWord = [](unsigned w) {
        return (w >= 200 && w <= 205 && w != 201) || w == 248 || w == 249 || w == 252 || w == 0x44 || w == ACQBOARD_OVERLOAD_LINES_WORD ||
               acqboardRegistersStatusMask(ACQBOARD_GTL_BASE + 4 * w) != 0;
    };
    int refused = 0;
    for (const RaxRegister& r : GTLRegisters) {
        for (int m = 0; m < r.members; ++m) {
            if (lineWord(r.address + m))
                continue;
            const int32_t pattern = static_cast<int32_t>((0xA5u + m) & raxFieldMask(r.width));
            const int32_t before = raxRead(&r, 0, m);
            RaxDeferredList list = nullptr;
            raxWrite(&r, 0, m, pattern, raxWriterKind(&r) == 7 ? &list : nullptr);
            if (raxWriterKind(&r) == 7) {
                // The commit function comes with the co-processor commands.
                EXPECT_EQ(1u, testAndClear(GTL.map[0].dirty, r.dirtyIndex));
                raxConsumeDeferredList(&list);
            }
            if (raxWriterKind(&r) == 1) {
                EXPECT_EQ(before, raxRead(&r, 0, m)) << r.name << "[" << m << "]";
                ++refused;
            } else {
                EXPECT_EQ(pattern, raxRead(&r, 0, m)) << r.name << "[" << m << "]";
            }
        }
    }
    auto lines = log.lines();
    EXPECT_EQ(static_cast<size_t>(refused), lines.size());
    EXPECT_EQ("Attempt to write to read-only GTL/ABETC register.\n", lines.at(0));
}

}  // namespace
