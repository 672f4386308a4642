// The trigger supervisor against the simulated board: BTL change sets, the GTL's
// force-trigger shadow, the power-on programming, the dumps, and the supervisor
// lock that keeps two tasks' sequences apart.
#include <gtest/gtest.h>

#include "acqboard_btl_regs.h"
#include "acqboard_registers.h"
#include "demux_acq_sim.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_debug.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"
#include "taskLib.h"
#include "trigger/trig_source.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"
#include "trig_test_board.h"

using fwtest::spawnFunction;

namespace {

// The tests put known values into the simulated registers, call a supervisor function and read the
// registers back, so what they check is the state left on the board. BTL words are reached by
// index through one array register, GTL and DAC registers by name and member. The fixture restores
// nothing between tests: registers, the shadow and dtcStateInfo carry over, so a test seeds what
// its result depends on. The last two tests turn to the lock and use extra tasks to show who holds
// it. The environment registered here prepares the board once, before the first test, and
// googletest owns the object.
const auto* environment = ::testing::AddGlobalTestEnvironment(new trigtest::BoardEnvironment);

int32_t btlWord(int k) { return raxRead(btlRegister(BTL_ALLBTLREGS), 0, k); }
void setBtlWord(int k, int32_t v) { raxWrite(btlRegister(BTL_ALLBTLREGS), 0, k, v, nullptr); }
int32_t gtl(GtlRegisterIndex r, int member = 0) { return raxRead(gtlRegister(r), 0, member); }
void setGtl(GtlRegisterIndex r, int32_t v, int member = 0)
{
    raxWrite(gtlRegister(r), 0, member, v, nullptr);
}
// The shadow is the GTL's own copy of BTL word 8; the tests below compare the two directly, so
// both have to be seeded together.
int32_t shadow() { return gtl(GTL_FORCETRIGSHADOW); }
int32_t dac(DacRegisterIndex r, int member) { return raxRead(dacRegister(r), 0, member); }

class TrigSupervisor : public ::testing::Test {
protected:
    // Words 0-23 each hold a distinct pattern, so any stray write shows.
    static void fillBtl()
    {
        // Since 7 is odd, k * 7 + 3 does not repeat modulo 64 for these words: word 8 gets 0x3B
        // and word 9 wraps to 0x02.
        for (int k = 0; k < BTL_WRITABLE_WORDS; ++k) setBtlWord(k, (k * 7 + 3) & 0x3F);
    }
};

TEST_F(TrigSupervisor, ChangeSetsWriteOnlyMaskedWordsOnceInMaskAndValueOrder)
{
    fillBtl();
    BtlData set;
    clearBtlData(&set);
    // A freshly cleared set already reads changed = 1 although it holds no bits. Applying it must
    // drop the flag to 0 and still leave every word at its fill pattern.
    EXPECT_EQ(1u, set.changed);
    btlChangesHwAction(&set);
    for (int k = 0; k < BTL_WRITABLE_WORDS; ++k)
        EXPECT_EQ((k * 7 + 3) & 0x3F, btlWord(k)) << "an empty set changed word " << k;
    EXPECT_EQ(0u, set.changed);

    struct Case {
        int word;
        uint16_t mask;
        uint16_t value;
        int32_t before;
        int32_t after;
    };
    // The new word is (before without the mask bits) | value, cut to 6 bits. For word 3 that is
    // 0x3D & ~0x03 = 0x3C, then | 0x02 = 0x3E; for word 14 the value 0x1C5 loses its upper bits
    // and leaves 0x05.
    const Case cases[] = {
        {3, 0x03, 0x02, 0x3D, 0x3E},   // only masked bits replaced
        {9, 0x04, 0x21, 0x00, 0x21},   // value bits outside the mask are set too
        {14, 0x3F, 0x1C5, 0x00, 0x05}, // the word keeps 6 bits
        {23, 0x30, 0x00, 0x3F, 0x0F},
    };
    // The starting values go in before the set is built and applied, because the unmasked bits of
    // the result come from them.
    for (const Case& c : cases) setBtlWord(c.word, c.before);
    clearBtlData(&set);
    for (const Case& c : cases) setBtlBits(c.word, c.mask, c.value, &set);
    setBtlBits(3, 0x01, 0x00, &set);   // a second call on a word merges under its mask
    btlChangesHwAction(&set);
    for (const Case& c : cases) {
        // Merging keeps bit 1 from the first call and gives 0x3E. If the second call replaced the
        // first, only bit 0 would be masked and the word would end as 0x3D & ~0x01 = 0x3C.
        const int32_t expected = c.word == 3 ? 0x3E & ~0x01 : c.after;
        EXPECT_EQ(expected, btlWord(c.word)) << "word " << c.word;
        // Applying a set also empties it, mask and value alike, so the same BtlData can be reused
        // without carrying old bits into the next sequence.
        EXPECT_EQ(0, set.mask[c.word]);
        EXPECT_EQ(0, set.value[c.word]);
    }
    EXPECT_EQ(0u, set.changed);

    // A spent set applied again writes nothing, even over changed hardware.
    setBtlWord(9, 0x11);
    btlChangesHwAction(&set);
    EXPECT_EQ(0x11, btlWord(9));
}

TEST_F(TrigSupervisor, ShadowUpdateByType)
{
    struct Case {
        int32_t type;
        int32_t before;
        uint32_t value;
        int32_t after;
    };
    // The type selects how the value is combined with the old shadow. Types 2 and 11 OR it in as
    // it is (0x21 | 0x06 = 0x27), type 5 ORs it in shifted left by 3 (0x05 becomes 0x28, so 0x01
    // gives 0x29) and type 8 shifted by 4 (0x02 becomes 0x20, so 0x01 gives 0x21). Type 13 sets
    // bit 3 even with a value of 0. Types 0, 1 and 15 leave the shadow alone.
    const Case cases[] = {
        {2, 0x21, 0x06, 0x27},  {11, 0x21, 0x06, 0x27},
        {3, 0x3F, 0x02, 0x3A},  {3, 0x00, 0x05, 0x05},   // keeps bits 3-5 only
        {4, 0x3F, 0x05, 0x28},  {5, 0x01, 0x05, 0x29},   {6, 0x3F, 0x01, 0x2F},
        {7, 0x3F, 0x02, 0x20},  {8, 0x01, 0x02, 0x21},   {9, 0x3F, 0x01, 0x1F},
        {10, 0x3C, 0x0F, 0x0C}, {12, 0x3F, 0x14, 0x14},  {13, 0x04, 0x00, 0x0C},
        {14, 0x3F, 0x08, 0x37}, {14, 0x3F, 0x00, 0x37},  // clears only bit 3
        {1, 0x2B, 0x3F, 0x2B},  {15, 0x2B, 0x3F, 0x2B},  {0, 0x2B, 0x3F, 0x2B},
    };
    for (const Case& c : cases) {
        // Reloading the shadow for each row keeps the rows independent; otherwise an update would
        // build on the result of the row before.
        setGtl(GTL_FORCETRIGSHADOW, c.before);
        shadowUpdate(c.type, c.value);
        EXPECT_EQ(c.after, shadow()) << "type " << c.type << " on 0x" << std::hex << c.before
                                     << " with 0x" << c.value;
    }
}

TEST_F(TrigSupervisor, Word8WritesAndTheLogicResetKeepTheShadowInStep)
{
    setBtlWord(8, 0x3C);
    setGtl(GTL_FORCETRIGSHADOW, 0x3C);
    // The field takes the low three bits: 0x3C keeps 0x38 and gains 6, giving 0x3E. Update type 3
    // does the same to the shadow, which is why both start from the same value.
    writeBtlWord8Field(btlRegister(BTL_MSRC), 6, 3, 6);
    EXPECT_EQ(0x3E, btlWord(8));
    EXPECT_EQ(0x3E, shadow());

    resetTriggerLogic();
    // The logic reset leaves bit 3 clear, 0x3E becoming 0x36, and the shadow has to follow or it
    // would no longer describe word 8.
    EXPECT_EQ(0x36, btlWord(8));
    EXPECT_EQ(0x36, shadow());

    // initBtl clears word 8; a stale shadow would make the GTL's forced trigger
    // restore the old main source.
    setBtlWord(8, 0x2D);
    setGtl(GTL_FORCETRIGSHADOW, 0x2D);
    initBtl();
    EXPECT_EQ(0, btlWord(8));
    EXPECT_EQ(0, shadow());
}

TEST_F(TrigSupervisor, InitialisersProgramTheirBlocks)
{
    fillBtl();
    initBtl();
    EXPECT_EQ(21, btlWord(0));
    EXPECT_EQ(1, raxRead(btlRegister(BTL_MISC1), 0, 0));
    for (int k = 1; k < BTL_WRITABLE_WORDS; ++k)
        EXPECT_EQ(k == 11 ? 0x10 : 0, btlWord(k)) << "word " << k;

    // These counters have six elements each, while GTL_EX1CNTR has four and gets its own loops.
    // All are filled with 0x5A first, so a zero afterwards must come from initGtl; only element 0
    // of GTL_PRECNTR ends at another value, 128.
    const GtlRegisterIndex counters[] = {GTL_PRECNTR, GTL_DPTCNTR, GTL_MPTCNTR, GTL_ABENTR,
                                         GTL_DBECNTR, GTL_DBTCNTR, GTL_DELCNTR};
    for (GtlRegisterIndex c : counters)
        for (int e = 0; e < 6; ++e) setGtl(c, 0x5A, e);
    for (int e = 0; e < 4; ++e) setGtl(GTL_EX1CNTR, 0x5A, e);
    // The seeds differ from the values expected after initGtl, so a register it failed to write
    // would show up in the checks.
    for (GtlRegisterIndex r : {GTL_MWAIT, GTL_DWAIT, GTL_MBTLBITSREG, GTL_DBTLBITSREG,
                               GTL_BTLPMSAD, GTL_SCLKMODE, GTL_SCLKINVLAT, GTL_BW1, GTL_BW3})
        setGtl(r, r == GTL_BW1 || r == GTL_BW3 ? 0 : 9);
    // 0xFA has bit 2 clear and most other bits set, the reverse of the expected 4. The initialiser
    // therefore has to replace the register, as neither setting nor clearing bits alone would get
    // there.
    setGtl(GTL_ACQCTRLREG, 0xFA);
    setGtl(GTL_SCLK4P, 1);
    initGtl();
    for (GtlRegisterIndex c : counters)
        for (int e = 0; e < 6; ++e)
            EXPECT_EQ(c == GTL_PRECNTR && e == 0 ? 128 : 0, gtl(c, e)) << "counter " << c << "[" << e << "]";
    for (int e = 0; e < 4; ++e) EXPECT_EQ(0, gtl(GTL_EX1CNTR, e));
    EXPECT_EQ(4, gtl(GTL_ACQCTRLREG));
    EXPECT_EQ(4, gtl(GTL_MWAIT));
    EXPECT_EQ(4, gtl(GTL_DWAIT));
    EXPECT_EQ(28, gtl(GTL_MBTLBITSREG));
    EXPECT_EQ(29, gtl(GTL_DBTLBITSREG));
    EXPECT_EQ(27, gtl(GTL_BTLPMSAD));
    EXPECT_EQ(0, gtl(GTL_SCLKMODE));
    EXPECT_EQ(0, gtl(GTL_SCLK4P));
    EXPECT_EQ(63, gtl(GTL_SCLKINVLAT));
    for (GtlRegisterIndex bw : {GTL_BW1, GTL_BW2, GTL_BW3, GTL_BW4}) EXPECT_EQ(1, gtl(bw));

    for (int chip = 0; chip < 4; ++chip) raxWrite(dtcRegister(DTC_Schmitt), 0, chip, 0, nullptr);
    // The six fields get values unlike the defaults, so the checks after initDTCs show that it
    // reloads the state as well as the comparators.
    dtcStateInfo = {1, 2, 3, 4, 5, 6};
    initDTCs();
    for (int chip = 0; chip < 4; ++chip) EXPECT_EQ(1, raxRead(dtcRegister(DTC_Schmitt), 0, chip));
    EXPECT_EQ(static_cast<uint32_t>(trigcode::WFMch1), dtcStateInfo.mainSource);
    EXPECT_EQ(static_cast<uint32_t>(trigcode::TRIGpattern), dtcStateInfo.logicClass);
}

TEST_F(TrigSupervisor, DtcStateRequestsAndDefaults)
{
    dtcStateInfo = {1, 2, 3, 4, 5, 6};
    // The request code is handed back unchanged, here 77, while the defaults are loaded as a side
    // effect.
    EXPECT_EQ(77, initializeDtcState(77));
    // The initialiser is positional: source and coupling of the main event, the same pair for the
    // delayed event, then trigger class and logic class. Reordering the struct's fields would
    // silently change what this compares.
    const DtcStateInfo defaults = {static_cast<uint32_t>(trigcode::WFMch1),
                                   static_cast<uint32_t>(trigcode::TRIGdc),
                                   static_cast<uint32_t>(trigcode::WFMch1),
                                   static_cast<uint32_t>(trigcode::TRIGdc),
                                   static_cast<uint32_t>(TRIG_CLASS_EDGE),
                                   static_cast<uint32_t>(trigcode::TRIGpattern)};
    EXPECT_EQ(0, std::memcmp(&defaults, &dtcStateInfo, sizeof defaults));

    DtcStateInfo request = {9, 9, 9, 9, 9, 9};
    // loadStateInfo fills the caller's struct from the global state, overwriting all the nines.
    // Clearing that struct must then zero the copy, and setDtcPtr gives the address of the global
    // itself, so writes through it change the shared state.
    loadStateInfo(&request);
    EXPECT_EQ(0, std::memcmp(&defaults, &request, sizeof defaults));
    clearDtcStateInfo(&request);
    const DtcStateInfo zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &request, sizeof zero));
    EXPECT_EQ(&dtcStateInfo, setDtcPtr());
}

TEST_F(TrigSupervisor, SetupProgramsThePowerOnTriggerState)
{
    // Words, shadow, bandwidth bits and trigger state are all left wrong on purpose, so the result
    // cannot come from an earlier test's initialisation.
    fillBtl();
    setGtl(GTL_FORCETRIGSHADOW, 0x3F);
    for (GtlRegisterIndex bw : {GTL_BW1, GTL_BW2, GTL_BW3, GTL_BW4}) setGtl(bw, 0);
    dtcStateInfo = {1, 2, 3, 4, 5, 6};
    raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0, 0x55, nullptr);
    raxWrite(dacRegister(DAC_TrigLevel), 0, 0, 100, nullptr);
    setGtl(GTL_DRAVOCCTRLREG, 0);
    setGtl(GTL_DRAVOCRESET, 1);

    setupTrigSupervisor(0);

    EXPECT_EQ(21, btlWord(0));
    EXPECT_EQ(4, raxRead(btlRegister(BTL_MSRC), 0, 0));   // EVNT1, positive slope
    EXPECT_EQ(0, raxRead(btlRegister(BTL_FORCETRIG), 0, 0));
    // Compared with word 8 rather than a constant: whatever order setup writes its fields in, the
    // two must agree at the end.
    EXPECT_EQ(btlWord(8), shadow());
    for (GtlRegisterIndex bw : {GTL_BW1, GTL_BW2, GTL_BW3, GTL_BW4}) EXPECT_EQ(1, gtl(bw));
    EXPECT_EQ(static_cast<uint32_t>(trigcode::WFMch1), dtcStateInfo.mainSource);
    EXPECT_EQ(static_cast<uint32_t>(trigcode::TRIGdc), dtcStateInfo.mainCoupling);
    EXPECT_EQ(static_cast<uint32_t>(trigcode::WFMch1), dtcStateInfo.delayedSource);
    EXPECT_EQ(static_cast<uint32_t>(trigcode::TRIGdc), dtcStateInfo.delayedCoupling);
    EXPECT_EQ(static_cast<uint32_t>(TRIG_CLASS_EDGE), dtcStateInfo.triggerClass);
    EXPECT_EQ(static_cast<uint32_t>(trigcode::TRIGpattern), dtcStateInfo.logicClass);

    // Holdoff 250 ns in TI periods; the 16 ns delay is the pipeline alone.
    const int32_t holdoff[8] = {14, 1, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(holdoff[k], raxRead(btlRegister(BTL_HOBT), 0, k)) << k;
    for (int e = 0; e < 6; ++e) EXPECT_EQ(0, gtl(GTL_DBTCNTR, e)) << "delay byte " << e;

    // Both registers were seeded with other values, 0 and 1, so setup must write the control word
    // and also bring the reset back to 0.
    EXPECT_EQ(0xC0, gtl(GTL_DRAVOCCTRLREG));
    EXPECT_EQ(0, gtl(GTL_DRAVOCRESET));
    EXPECT_EQ(2, raxRead(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0));
    struct DacCase {
        DacRegisterIndex reg;
        int member;
        int32_t code;
    };
    const DacCase dacs[] = {
        {DAC_TrigLevel, 0, 2047},          {DAC_AuxBias, 0, 512},
        {DAC_MainTrigHysteresis, 0, 2250}, {DAC_MainTrigHysteresis, 1, 2250},
        {DAC_DelayTrigHysteresis, 0, 2250}, {DAC_DelayTrigHysteresis, 1, 2250},
        {DAC_ETLFast, 0, 800},             {DAC_ETLFast, 1, 2048},
        {DAC_ETLSlow, 0, 800},             {DAC_ETLSlow, 1, 2048},
    };
    for (const DacCase& d : dacs) EXPECT_EQ(d.code, dac(d.reg, d.member)) << d.reg << "[" << d.member << "]";
}

TEST_F(TrigSupervisor, FlipBitsMirrorsTheHighByte)
{
    struct Case {
        uint32_t in;
        uint32_t out;
    };
    // Bit n of the high byte moves to bit 23 - n, so bit 15 lands on bit 8 and 0xC000 becomes
    // 0x300. Bits 0-7 and everything above bit 15 are dropped, which is why 0xFFFF00FF yields 0.
    const Case cases[] = {{0x8000, 0x100}, {5, 0},          {0xFF00, 0xFF00},
                          {0xC000, 0x300}, {0x0100, 0x8000}, {0xFFFF00FF, 0},
                          {0x12345A00, 0x5A00}};   // 0x5A is its own mirror
    for (const Case& c : cases) EXPECT_EQ(c.out, flipBits(c.in)) << std::hex << c.in;
}

TEST_F(TrigSupervisor, ForcedTriggerWritesTheForceRegister)
{
    setGtl(GTL_FTRIGREG, 0);
    forcedTrigger();
    EXPECT_EQ(1, gtl(GTL_FTRIGREG));
}

TEST_F(TrigSupervisor, DumpsPrintRegistersInTheirFormats)
{
    setBtlWord(5, 0x2A);
    setBtlWord(6, 0x07);
    testing::internal::CaptureStdout();
    // The end of the range is exclusive: 5 to 5 prints nothing, and 5 to 7 prints words 5 and 6.
    // Each capture must be collected before the next starts, as googletest allows one at a time.
    printBtl(5, 5);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    testing::internal::CaptureStdout();
    printBtl(5, 7);
    EXPECT_EQ("offset 0x5\tvalue 0x002a\noffset 0x6\tvalue 0x0007\n",
              testing::internal::GetCapturedStdout());

    // Word 0 is bytes 0-3, low byte first; the dump masks 0x7FFFFF3F.
    const uint8_t store[8] = {0xD3, 0x01, 0x00, 0xA0, 0x7F, 0x07, 0x00, 0xC0};
    // The 64 bytes form 16 words. Word 0 assembles to 0xA00001D3 and is printed as 0x20000113
    // after masking; word 1, 0xC000077F, becomes 0x4000073F.
    for (int e = 0; e < 64; ++e) setGtl(GTL_CTRLSTR, e < 8 ? store[e] : 0, e);
    testing::internal::CaptureStdout();
    trigDbgBtl();
    const std::string out = testing::internal::GetCapturedStdout();
    // Finding the text at position 0 pins the start of the dump, including the line about
    // freezing; the search for entry 15 below then shows that it runs to the last word.
    EXPECT_EQ(0u, out.find("Freezing acquisition\n"
                           "  0: 20000113 (Btl + Run + GetBtlM + Nibpmsd)\n"
                           "  1: 4000073f (Tid + Wait9 + GetBtlPms + N1b1)\n"
                           "  2: 00000000 (Rc + WaitOnPtD)\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find(" 15: 00000000 (Rc + WaitOnPtD)\n"));

    // At power-up no PMS bit is latched and no interpolator has counted (the earlier
    // tests' acquisition-init pulses let the board acquire: back to power-on).
    demuxAcqSimReset();
    // Words 28 and 29 lie beyond the writable ones, so they are cleared through the simulator's
    // status call at byte offsets 112 and 116.
    for (UINT32 word : {28u, 29u})   // the main and delayed edge bits it latched
        acqboardRegistersSetStatus(ACQBOARD_BTL_BASE + 4 * word, 0);
    testing::internal::CaptureStdout();
    trigDbgBtlBits();
    EXPECT_EQ("       Btl Bits    Ti     Btl pms: none\n"
              " Main:    00      0000  \n"
              "Delay:    00      0000  \n",
              testing::internal::GetCapturedStdout());
}

// Task A applies a change set and is held by a register-layer break point in the
// middle of it; task B then starts its own. B must wait for the supervisor lock
// without writing, and run only after A has finished.
TEST_F(TrigSupervisor, TwoTasksNeverInterleaveChangeSets)
{
    const int first = 1, last = 10, breakWord = 5;
    for (int k = first; k <= last; ++k) setBtlWord(k, 0);
    // The patterns 0x15 and 0x2A are complements within 6 bits, so a word shows which task wrote
    // it last.
    auto applyAll = [&](uint16_t value) {
        BtlData set;
        clearBtlData(&set);
        for (int k = first; k <= last; ++k) setBtlBits(k, 0x3F, value, &set);
        btlChangesHwAction(&set);
    };
    std::atomic<bool> aDone{false}, bDone{false};
    // The tasks run these through pointers, and the lambdas refer to locals of this test, so the
    // test has to wait for both tasks before those go out of scope.
    std::function<void()> a = [&] { applyAll(0x15); aDone = true; };
    std::function<void()> b = [&] { applyAll(0x2A); bDone = true; };
    // Polls once per tick for up to 500 ticks. Not being ready does not tell a break point from a
    // lock wait, so the word checks after each use establish where the task stopped.
    auto waitBlocked = [](TASK_ID tid) {
        for (int i = 0; i < 500 && taskIsReady(tid); ++i) taskDelay(1);
        return !taskIsReady(tid);
    };

    // The break must be armed before task A starts. Words are applied in ascending order, so A
    // stops with word 4 written and word 5 still 0.
    raxControl(btlRegister(BTL_ALLBTLREGS), 0, breakWord, 2, 0);
    TASK_ID ta = spawnFunction("tSeqA", &a);
    ASSERT_TRUE(waitBlocked(ta));
    EXPECT_EQ(0x15, btlWord(breakWord - 1));
    EXPECT_EQ(0, btlWord(breakWord));

    TASK_ID tb = spawnFunction("tSeqB", &b);
    ASSERT_TRUE(waitBlocked(tb));
    bool bWrote = false;
    // B would begin at word 1, so a value other than 0x15 in words 1 to 4 means it got past the
    // lock while A was held.
    for (int k = first; k < breakWord; ++k) bWrote |= btlWord(k) != 0x15;
    EXPECT_FALSE(bWrote) << "the second sequence wrote while the first was under way";

    // The break is removed before A resumes; otherwise B would stop at word 5 as well once it gets
    // the lock.
    raxControl(btlRegister(BTL_ALLBTLREGS), 0, breakWord, 0, 0);
    raxDbgContinue();
    if (bWrote) raxDbgContinue();   // B reached the break too; free it
    EXPECT_EQ(0, vxsimTaskWait(ta, 5000));
    EXPECT_EQ(0, vxsimTaskWait(tb, 5000));
    // This global outlives the test, so it is put to all ones before other tests use the register
    // layer.
    RaxNormalNotDebugAccess = 0xFFFFFFFFu;
    EXPECT_TRUE(aDone && bDone);
    // B finishes last, so its pattern must cover the whole range; a leftover 0x15 would mean the
    // sequences had mixed.
    for (int k = first; k <= last; ++k) EXPECT_EQ(0x2A, btlWord(k)) << "word " << k;
}

TEST_F(TrigSupervisor, LockIsRecursiveAndPerTask)
{
    EXPECT_FALSE(trigSupervisorLockHeld());
    {
        TrigSupervisorLock outer;
        // Taking the lock again in the same task must not block. Both guards release at the end of
        // the block, and only then may the query turn false.
        TrigSupervisorLock inner;
        EXPECT_TRUE(trigSupervisorLockHeld());
        // Sequences that call other sequences run under the caller's hold.
        writeBtlWord8Field(btlRegister(BTL_MSRC), 4, 3, 4);
        EXPECT_TRUE(trigSupervisorLockHeld());
        // Starts as true so that the false seen afterwards must have been stored by the other
        // task. The query answers for the calling task, not for the lock as a whole.
        std::atomic<bool> otherHeld{true};
        EXPECT_TRUE(fwtest::runInTask([&] { otherHeld = trigSupervisorLockHeld(); }));
        EXPECT_FALSE(otherHeld.load());
    }
    EXPECT_FALSE(trigSupervisorLockHeld());
}

}  // namespace
