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

TEST(GtlTable, RowsThatOtherPartsRelyOn)
{
    // name, word, first bit, width, members, shadow slot, reader kind, writer kind
    struct Row {
        const char* name;
        int word, bit, width, members, slot;
        unsigned reader, writer;
        const char* names;
    } rows[] = {
        {"BRDID", 248, 0, 4, 1, -1, 1, 1, nullptr},
        {"DSTRB0", 192, 0, 1, 1, -1, 1, 2, "LO,HI"},
        {"DSTRB6", 192, 6, 1, 1, -1, 1, 2, "LO,HI"},
        {"DTCDAT", 200, 0, 8, 1, 5, 3, 4, nullptr},
        {"SERDTC", 200, 0, 1, 1, -1, 1, 1, nullptr},
        {"ADCDAT", 201, 0, 8, 1, 1, 3, 4, nullptr},
        {"ATTRLYDAT", 202, 0, 8, 1, 3, 3, 4, nullptr},
        {"ATTPREDAT", 203, 0, 8, 1, 2, 3, 4, nullptr},
        {"DACDAT", 204, 0, 8, 1, 4, 3, 4, nullptr},
        {"EXTLDAT", 205, 0, 8, 1, 6, 3, 4, nullptr},
        {"NCVR", 7, 0, 2, 1, 9, 3, 7, "GND,1X,10X,100X"},
        {"ProbeComp", 7, 6, 1, 1, 9, 3, 7, "1KHz,CVR"},
        {"OVCHRES", 120, 0, 8, 1, 10, 3, 4, nullptr},
        {"OVCHLAT", 253, 4, 4, 1, -1, 1, 1, nullptr},
        {"OVLDIS", 254, 0, 4, 1, -1, 1, 2, nullptr},
        {"50OHMFRC", 254, 4, 1, 1, -1, 1, 2, "INTERRUPT,NORMAL"},
        {"50OHMSEL", 254, 5, 1, 1, -1, 1, 2, "OVCH,50OHMFRC"},
        {"AVRWriteData", 252, 1, 1, 1, -1, 1, 2, "HIGH,LOW"},
        {"AVRWriteClk", 252, 2, 1, 1, -1, 1, 2, "HIGH,LOW"},
        {"AVRSpiMode", 252, 0, 1, 1, -1, 1, 2, "MASTER,SLAVE"},
        {"AVRReset", 252, 3, 1, 1, -1, 1, 2, "RUN,RESET"},
        {"AVRReadData", 200, 3, 1, 1, -1, 1, 1, "LOW,HIGH"},
        {"I2CCLK", 249, 0, 1, 1, -1, 1, 2, nullptr},
        {"I2CDATWR", 249, 1, 1, 1, -1, 1, 2, nullptr},
        {"I2CDATRD", 249, 2, 1, 1, -1, 1, 1, nullptr},
        {"ACQINIT", 0x45, 0, 1, 1, -1, 1, 2, "LO,HI"},
        {"FEDGESEL", 0x45, 5, 2, 1, -1, 1, 2, "LOW,FEDGEWR,REFOSC/8,REFOSC/16"},
        {"PRECNTR", 0x47, 0, 8, 6, -1, 1, 3, nullptr},
        {"DELCNTR", 0x6B, 0, 8, 6, -1, 1, 3, nullptr},
        {"TRIGLITRES", 0x79, 0, 8, 1, 7, 3, 4, nullptr},
        {"EX2CNTR", 0x93, 0, 8, 4, -1, 1, 3, nullptr},
        {"LNGAUTOCNTR", 0xA5, 0, 8, 5, -1, 1, 3, nullptr},
        {"SCLKINVLAT", 0xCF, 0, 6, 1, -1, 1, 2, nullptr},
        {"FTRIGREG", 0xEE, 0, 1, 1, 8, 3, 4, "NOTHING,FORCETRIG"},
        {"BTLFORCETRIGADDR", 0xF3, 0, 6, 1, -1, 1, 2, nullptr},
        {"AUTOTRIGEN", 0xF5, 4, 1, 1, -1, 1, 2, "DISABLE,ENABLE"},
        {"CLKSEL", 0xF5, 6, 2, 1, -1, 1, 2, "REFOSC,GTLCLK/2,GTLCLK"},
        {"PKDTFREE", 0xF7, 7, 1, 1, -1, 1, 1, nullptr},
        {"DRAVOCRESET", 0xF7, 5, 1, 1, -1, 1, 2, "NORMAL,RESET"},
        {"BW4", 0xFB, 3, 1, 1, -1, 1, 2, nullptr},
        {"PLLClockRef", 0xFC, 4, 1, 1, -1, 1, 2, "EXTERNAL,INTERNAL"},
        {"CC_ON", 0x140, 0, 1, 1, -1, 1, 2, nullptr},
        {"GTLCOMPRESULT", 0x144, 0, 8, 4, -1, 1, 1, nullptr},
        {"ADDRAM", 0x150, 0, 8, 16, -1, 1, 3, nullptr},
        {"MULTRAM", 0x160, 0, 8, 32, -1, 1, 3, nullptr},
        {"CTRLSTR", 0x180, 0, 8, 128, -1, 1, 3, nullptr},
        {"DIAGTESTREG", 0, 0, 8, 512, -1, 1, 2, nullptr},
    };
    for (const Row& row : rows) {
        const RaxRegister* r = find(row.name);
        ASSERT_NE(nullptr, r) << row.name;
        EXPECT_EQ(row.word, r->address) << row.name;
        EXPECT_EQ(row.bit, r->startBit) << row.name;
        EXPECT_EQ(row.width, r->width) << row.name;
        EXPECT_EQ(row.members, r->members) << row.name;
        EXPECT_EQ(row.slot, r->shadowIndex) << row.name;
        EXPECT_EQ(row.reader, raxReaderKind(r)) << row.name;
        EXPECT_EQ(row.writer, raxWriterKind(r)) << row.name;
        if (row.names) {
            EXPECT_STREQ(row.names, r->mnemonics) << row.name;
        }
    }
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
    // Words other devices drive: the GTL lines, the overload lines, and the status
    // bits of the second trigger logic's registers that share the window.
    auto lineWord = [](unsigned w) {
        return w == 200 || w == 248 || w == 249 || w == 252 || w == ACQBOARD_OVERLOAD_LINES_WORD ||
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
