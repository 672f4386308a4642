// The demultiplexer and trigger event logic (BTL) rows: no two registers claim the
// same bits of a word except where the map means it, the acquisition engine's
// fields sit where the hardware has them, and the BTL's power-on values hold after
// the device initialisation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acqboard_registers.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

bool isShadowed(const RaxRegister& r) { return r.shadowIndex >= 0; }
bool isHidden(const RaxRegister& r) { return (r.access & RAX_HIDDEN) != 0; }
bool isReadOnly(const RaxRegister& r) { return ((r.access >> 6) & 0x1F) == 1; }

// A whole register of its word holding the other's field: starts at bit 0, is wider
// and covers it; neither is stored through a shadow slot (a slot store would
// overwrite the other bits).
bool holds(const RaxRegister& whole, const RaxRegister& part)
{
    return whole.startBit == 0 && whole.width > part.width &&
           part.startBit + part.width <= whole.width && !isShadowed(whole) && !isShadowed(part);
}

// Overlaps the map documents by name: the BTL's MISC1 and MISC2 are FORCEHOLOAD's bits;
// the demultiplexers' DNTRLV_POS_GRP is DNTRLV and DNTRLV_POS written as one field;
// their raster event word takes operations (RASTEVENTW) and reads events (RASTEVENTR).
bool documentedAlias(const RaxRegister& a, const RaxRegister& b)
{
    auto is = [](const RaxRegister& r, const char* n) { return std::strcmp(r.name, n) == 0; };
    auto pair = [&](const char* whole, const char* part1, const char* part2) {
        return (is(a, whole) && (is(b, part1) || is(b, part2))) ||
               (is(b, whole) && (is(a, part1) || is(a, part2)));
    };
    return pair("FORCEHOLOAD", "MISC1", "MISC2") || pair("DNTRLV_POS_GRP", "DNTRLV", "DNTRLV_POS") ||
           pair("RASTEVENTW", "RASTEVENTR", "RASTEVENTR");
}

// Pairs of registers of one table whose bits overlap on a word without the map
// meaning it.
template <size_t N>
std::vector<std::string> clashes(const std::array<RaxRegister, N>& table)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j) {
            const RaxRegister& a = table[i];
            const RaxRegister& b = table[j];
            if (isHidden(a) || isHidden(b) || documentedAlias(a, b))
                continue;
            if (isShadowed(a) && isShadowed(b) && a.shadowIndex == b.shadowIndex)
                continue;
            if (holds(a, b) || holds(b, a))
                continue;
            for (int ma = 0; ma < a.members; ++ma)
                for (int mb = 0; mb < b.members; ++mb)
                    if (a.address + ma == b.address + mb && a.startBit < b.startBit + b.width &&
                        b.startBit < a.startBit + a.width)
                        found.push_back(std::string(a.name) + "/" + b.name + " on word " +
                                        std::to_string(a.address + ma));
        }
    return found;
}

template <size_t N>
std::vector<std::string> outOfWord(const std::array<RaxRegister, N>& table, int wordBits, int words)
{
    std::vector<std::string> found;
    for (const RaxRegister& r : table)
        if (r.startBit + r.width > wordBits || r.address + r.members > words)
            found.push_back(r.name);
    return found;
}

TEST(AcqBoardRows, NoTwoRegistersShareBitsUnlessTheMapMeansIt)
{
    EXPECT_EQ(std::vector<std::string>{}, clashes(DEMUXRegisters));
    EXPECT_EQ(std::vector<std::string>{}, clashes(BTLRegisters));
    EXPECT_EQ(std::vector<std::string>{}, outOfWord(DEMUXRegisters, 16, ACQBOARD_DEMUX_WORDS));
    EXPECT_EQ(std::vector<std::string>{}, outOfWord(BTLRegisters, 6, ACQBOARD_BTL_WORDS));

    // The BTL's status words 24-31 take no stores but through the hidden overlay.
    for (const RaxRegister& r : BTLRegisters) {
        if (!isHidden(r) && r.address >= 24) {
            EXPECT_TRUE(isReadOnly(r)) << r.name;
        }
    }
    const RaxRegister* all = btlRegister(BTL_ALLBTLREGS);
    EXPECT_TRUE(isHidden(*all));
    EXPECT_EQ(32, all->members);
}

// The rule must see real clashes: a bit of one field under another, and two whole
// words on one word.
TEST(AcqBoardRows, TheOverlapRuleCatchesClashes)
{
    std::array<RaxRegister, 3> table{};
    table[0] = *demuxRegister(DEMUX_DECIREG);
    table[1] = *demuxRegister(DEMUX_DNTRLV);
    table[2] = *demuxRegister(DEMUX_WORDEN);
    EXPECT_EQ(std::vector<std::string>{}, clashes(table));

    table[2].address = table[0].address;   // WORDEN onto DNTRLV's bit 12
    table[2].startBit = 12;
    EXPECT_EQ(std::vector<std::string>{"DNTRLV/WORDEN on word 0"}, clashes(table));

    table[2] = *demuxRegister(DEMUX_DMADATA);   // a second whole register on word 0
    table[2].address = 0;
    EXPECT_EQ(std::vector<std::string>{"DECIREG/DMADATA on word 0"}, clashes(table));
}

struct Placement {
    const RaxRegister* reg;
    int word, bit, width, members;
    bool readOnly;
    const char* values;   // null: not checked
};

TEST(AcqBoardRows, TheAcquisitionFieldsSitWhereTheHardwareHasThem)
{
    const Placement cases[] = {
        {demuxRegister(DEMUX_DECIREG), 0x00, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DNTRLV), 0x00, 11, 2, 1, false, nullptr},
        {demuxRegister(DEMUX_DNTRLV_POS), 0x00, 13, 3, 1, false, nullptr},
        {demuxRegister(DEMUX_SMPINVST), 0x02, 1, 2, 1, false, "NONE,BY2,BY4,BY8"},
        {demuxRegister(DEMUX_BREGROLL), 0x02, 3, 1, 1, false, "DISABLE,ENABLE"},
        {demuxRegister(DEMUX_WORDEN), 0x02, 4, 1, 1, false, "BYTE,WORD"},
        {demuxRegister(DEMUX_CONVEN), 0x02, 5, 1, 1, false, "DISABLE,ENABLE"},
        {demuxRegister(DEMUX_SYNCHLOCK), 0x02, 6, 1, 1, false, "NORMAL,LOCK"},
        {demuxRegister(DEMUX_AGSTARTMSB), 0x04, 0, 3, 1, false, nullptr},
        {demuxRegister(DEMUX_AGSTARTLSB), 0x05, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_AGSTOPMSB), 0x06, 0, 3, 1, false, nullptr},
        {demuxRegister(DEMUX_AGSTOPLSB), 0x07, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_AGMSB), 0x08, 0, 8, 1, true, nullptr},
        {demuxRegister(DEMUX_AGLSB), 0x09, 0, 16, 1, true, nullptr},
        {demuxRegister(DEMUX_DCNTR), 0x0A, 0, 16, 2, true, nullptr},
        {demuxRegister(DEMUX_DSTATE), 0x0C, 0, 16, 1, true, nullptr},
        {demuxRegister(DEMUX_DFACTMSBS), 0x0E, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DFACTLSBS), 0x0F, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DECIMODE), 0x00, 0, 2, 1, false, "SUBSAMPLE,PEAK,HIRES"},
        {demuxRegister(DEMUX_DNTRLV_POS_GRP), 0x00, 11, 5, 1, false, nullptr},
        {demuxRegister(DEMUX_ACQADDRDECODE), 0x01, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_NTRLV_POS), 0x01, 0, 3, 1, false, nullptr},
        {demuxRegister(DEMUX_SHFTVAL), 0x12, 0, 5, 1, false, nullptr},
        {demuxRegister(DEMUX_RUNSELECT), 0x13, 6, 1, 1, false, "SEL_RUNM,SEL_RUND"},
        {demuxRegister(DEMUX_DELAYA), 0x13, 8, 3, 1, false, nullptr},
        {demuxRegister(DEMUX_DELAYB), 0x13, 11, 3, 1, false, nullptr},
        {demuxRegister(DEMUX_RAMEDGEDA_REG), 0x14, 0, 12, 1, false, nullptr},
        {demuxRegister(DEMUX_RAMEDGEWE_REG), 0x15, 0, 12, 1, false, nullptr},
        {demuxRegister(DEMUX_DEMUXINREG), 0x1B, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_A17EN), 0x1C, 10, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_DSPCTRL), 0x10, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DSPPD), 0x11, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_STATUS), 0x16, 0, 9, 1, true, nullptr},
        {demuxRegister(DEMUX_GO), 0x16, 2, 1, 1, true, nullptr},
        {demuxRegister(DEMUX_INT_REG), 0x17, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_PTAVAIL_INT), 0x17, 0, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_ACQDONE_INT), 0x17, 1, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_SEM1_INT), 0x17, 4, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_SEM2_INT), 0x17, 5, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_SEM4_INT), 0x17, 7, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_PTAVAIL_INTEN), 0x17, 8, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_ACQDONE_INTEN), 0x17, 9, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_SEM4_INTEN), 0x17, 15, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_TIMESTAMP), 0x18, 0, 16, 3, true, nullptr},
        {demuxRegister(DEMUX_RAMCONFIG), 0x1C, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_INPUTCONFIG), 0x1D, 0, 8, 1, false, nullptr},
        {demuxRegister(DEMUX_DIAGREG), 0x1F, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_PWUPRST), 0x1F, 2, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_FGO), 0x1F, 5, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_RUNIGN), 0x1F, 6, 1, 1, false, "OR,IGNORE"},
        {demuxRegister(DEMUX_FBINARY), 0x1F, 9, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_BREG), 0x20, 0, 16, 16, true, nullptr},
        {demuxRegister(DEMUX_DMAMODE), 0x33, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DMAACQDATA), 0x33, 0, 1, 1, false, nullptr},
        {demuxRegister(DEMUX_DMADATA), 0x34, 0, 16, 1, true, nullptr},
        {demuxRegister(DEMUX_RASTEVENTW), 0x37, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DMAEMPTY), 0x37, 4, 1, 1, true, nullptr},
        {demuxRegister(DEMUX_DMASTARTMSBS), 0x44, 0, 10, 1, false, nullptr},
        {demuxRegister(DEMUX_DMASTART), 0x45, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_DMACOUNTMSBS), 0x46, 0, 7, 1, false, nullptr},
        {demuxRegister(DEMUX_DMACOUNT), 0x47, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_PIPECONTROL), 0x51, 0, 4, 1, false, nullptr},
        {demuxRegister(DEMUX_RASTCTRL), 0x56, 0, 16, 1, false, nullptr},
        {demuxRegister(DEMUX_VERSION), 0x72, 0, 16, 1, false, nullptr},
        {btlRegister(BTL_MTRIGCTRL), 8, 0, 6, 1, false, nullptr},
        {btlRegister(BTL_MSRC), 8, 0, 3, 1, false,
         "RUNT1,SPARE1,SPARE2,LTRIGM,EVNT1,EVNT3,NOTEVNT1,NOTEVNT3"},
        {btlRegister(BTL_FORCETRIG), 8, 3, 1, 1, false, "NORMAL,FORCETRIG"},
        {btlRegister(BTL_HOBT), 14, 0, 6, 8, false, nullptr},
        {btlRegister(BTL_MISC3), 22, 4, 1, 1, false, "NORM,FEDGE"},
        {btlRegister(BTL_COUNTERDIAG), 24, 0, 6, 1, true, nullptr},
        {btlRegister(BTL_MAINORDELAY), 25, 4, 1, 1, true, "MAINFIRST,DELAYFIRST"},
        {btlRegister(BTL_STATUSREG), 27, 0, 6, 1, true, nullptr},
        {btlRegister(BTL_PMS), 27, 0, 3, 1, true, nullptr},
        {btlRegister(BTL_MUT), 27, 4, 1, 1, true, "NOTASSERT,ASSERT"},
        {btlRegister(BTL_MAINBTLBITS), 28, 0, 5, 1, true, nullptr},
        {btlRegister(BTL_DELAYBTLBITS), 29, 0, 5, 1, true, nullptr},
        {btlRegister(BTL_DBTDIT), 31, 0, 5, 1, true, nullptr},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.reg->name);
        EXPECT_EQ(c.word, c.reg->address);
        EXPECT_EQ(c.bit, c.reg->startBit);
        EXPECT_EQ(c.width, c.reg->width);
        EXPECT_EQ(c.members, c.reg->members);
        EXPECT_EQ(c.readOnly, isReadOnly(*c.reg));
        if (c.values) {
            EXPECT_STREQ(c.values, c.reg->mnemonics);
        }
    }
}

TEST(AcqBoardRows, TheBtlTakesItsPowerOnValuesFromTheDeviceInitialisation)
{
    acqboardRegistersInstall();
    raxWrite(btlRegister(BTL_ALLBTLREGS), 0, 8, 0x3F, nullptr);
    raxWrite(btlRegister(BTL_ALLBTLREGS), 0, 0, 0x3F, nullptr);
    raxWrite(btlRegister(BTL_ALLBTLREGS), 0, 12, 0x3F, nullptr);
    raxInitializeDevice(&BTL);
    // Word 0: TICLK 1, PCCLK 2, GFTCLK 0, RESETCLK 1, MENRUNTPOS 0.
    EXPECT_EQ(0x15, raxRead(btlRegister(BTL_BTLCLKREG), 0, 0));
    // Word 8: MTRIGCTRL, after MSRC in table order, clears the whole word.
    EXPECT_EQ(0, raxRead(btlRegister(BTL_MTRIGCTRL), 0, 0));
    // Word 12: MPT 0, MPTSRC 1, RUNMSRC 0.
    EXPECT_EQ(0x10, raxRead(btlRegister(BTL_ALLBTLREGS), 0, 12));
    EXPECT_EQ(1, raxRead(btlRegister(BTL_DPTSRC), 0, 0));
}

}  // namespace
