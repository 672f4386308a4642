// The register diagnostics on the simulated board: every tested device passes on the
// sound board and keeps its values; each fault of the board's back doors fails the
// test of its device, with the step, element and values in the result text, and no
// other device's test.
#include "diagnostics/reg_diags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demux_diag_sim.h"
#include "dsy_sim.h"
#include "pai_sim.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "register_faults_sim.h"
#include "serial_trace.h"

namespace {

// The board, its simulators and the devices are set up once for the whole suite, so register
// values carry over from test to test and a diagnostic that fails to restore them can disturb a
// later one. Faults are lifted after each test, and failingDevices() sweeps all devices to show
// which ones a fault reaches.
class RegDiags : public ::testing::Test {
protected:
    // Keep the order: the PAI and display simulators are installed and reset before paiInit() and
    // the device initialisation run. The device list ends with a null pointer, which stops the
    // loop.
    static void SetUpTestSuite()
    {
        hwtest::prepareBoard();
        paiSimInstall();
        paiSimReset();
        dsySimInstall();
        dsySimReset();
        paiInit();
        for (const RaxDevice* const* d = AllTestedDevices; *d; ++d)
            raxInitDevice(*d, true, false);
    }
    void TearDown() override
    {
        boardRegisterFaultsReset();
        // The soft-clip fault is set through the demultiplexer simulator and needs this call of
        // its own. It names bit 0 with -1, yet the tests stick bit 3 and rely on this call to lift
        // that too.
        demuxDiagSimSetStuckRegisterBit(2, "SOFTCLIPVAL", 0, -1);
    }

    // Runs the full test of every device; the indices that failed.
    std::vector<int> failingDevices()
    {
        std::vector<int> failed;
        for (int index = 0; index < kRegDiagDevices; ++index) {
            char text[kCalDiagResultBytes] = {};
            // Any status other than 'P' counts as a failure, not just 'F'.
            if (RegisterDiag(index, &params, text) != 'P')
                failed.push_back(index);
        }
        return failed;
    }

    TestParams_s params{'1', 0, 0, 0, 0};
};

// Values of every element the tests write, to see them back afterwards.
std::vector<int32_t> snapshot(const RaxRegister* reg, int instance, int elements)
{
    std::vector<int32_t> values;
    for (int e = 0; e < elements; ++e)
        values.push_back(raxRead(reg, instance, e));
    return values;
}

TEST_F(RegDiags, EveryDevicePassesOnTheSoundBoardAndKeepsItsValues)
{
    const RaxRegister* decireg = demuxRegister(DEMUX_DECIREG);
    // Plain values in the demultiplexer's latching words, which the walk overwrites.
    raxWrite(decireg, 2, 88, 0x1234, nullptr);
    raxWrite(decireg, 2, 5, 0x0F0F, nullptr);
    // Taken after the two writes above, so the comparison at the end covers known non-zero values
    // as well as whatever the other elements held.
    const std::vector<int32_t> before = snapshot(decireg, 2, 128);
    const int32_t dacBefore = raxRead(dacRegister(DAC_DIAGTESTREG), 0, 0);
    for (int index = 0; index < kRegDiagDevices; ++index) {
        char text[kCalDiagResultBytes] = {};
        EXPECT_EQ('P', RegisterDiag(index, &params, text)) << AllTestedDevices[index]->name << ": " << text;
        EXPECT_STREQ("", text);
        EXPECT_EQ('P', regWalkTest(index, &params, text)) << AllTestedDevices[index]->name << ": " << text;
    }
    EXPECT_EQ(before, snapshot(decireg, 2, 128));
    EXPECT_EQ(dacBefore, raxRead(dacRegister(DAC_DIAGTESTREG), 0, 0));
}

struct Fault {
    const char* what;
    int device;   // index that must fail
    // Stored as a function so that the fault takes effect when its row runs, not when the table is
    // built.
    void (*set)();
    const char* text;   // result text of that device's full test
};

// Offsets in the texts are element numbers in hex: 0x058 is 88 and 0x071 is 113. A bit stuck at 1
// is added to the expected value, so soft-clip bit 3 turns 0x1 into 0x9 and coupling bit 1 turns
// 0x1 into 0x3. With an alias, the pattern written to one element appears in the other, which
// should still read 0. The two demultiplexer back doors count differently: 1 gives DEMUX[1] for
// the alias, 2 gives DEMUX[3] for the soft-clip bit.
const Fault kFaults[] = {
    {"DAC data bit 3 stuck at 0", 3,
     [] { boardRegisterSetStuckBit("DAC", "DIAGTESTREG", 0, 1, 3, 0); },
     "DataLineTstStepFail- DAC/DIAGTESTREG+0x001 exp/act 0x8/0x0"},
    {"demux element 1 aliasing element 3", 4,
     [] { boardRegisterSetAlias("DEMUX", "DECIREG", 1, 1, 3); },
     "Changed0   - DEMUX[1]/DECIREG+0x003 exp/act 0x0/0x5555"},
    {"soft-clip bit 3 of demux 3 stuck at 1", 4,
     [] { demuxDiagSimSetStuckRegisterBit(2, "SOFTCLIPVAL", 3, 1); },
     "Wlk1Mismatch2  - DEMUX[3]/DECIREG+0x058 exp/act 0x1/0x9"},
    {"attenuator coupling bit 1 stuck at 1", 8,
     [] { boardRegisterSetStuckBit("Attenuator", "Coupling", 0, 0, 1, 1); },
     "DataLineTstStepFail- Attenuator/Coupling+0x000 exp/act 0x1/0x3"},
    // Seen first as a change while the first address element holds its pattern.
    {"display element 113 bit 7 stuck at 1", 6,
     [] { boardRegisterSetStuckBit("Dsy", "DIAGTESTREG", 0, 113, 7, 1); },
     "Changed0   - Dsy/DIAGTESTREG+0x071 exp/act 0x0/0x80"},
    {"PLL test register element 0 aliasing element 2", 11,
     [] { boardRegisterSetAlias("PLL", "DIAGTESTREG", 0, 0, 2); },
     "Changed0   - PLL/DIAGTESTREG+0x002 exp/act 0x0/0x55"},
};

TEST_F(RegDiags, EachFaultFailsItsOwnDeviceWithItsMessageAndNoOther)
{
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        f.set();
        char text[kCalDiagResultBytes] = {};
        EXPECT_EQ('F', RegisterDiag(f.device, &params, text));
        EXPECT_STREQ(f.text, text);
        // The braces make a list holding the one index f.device; parentheses would make f.device
        // zeros.
        EXPECT_EQ(std::vector<int>{f.device}, failingDevices());
        // Called by hand so the next row starts on a sound board. gtest calls it again at the end,
        // so it must bear being run twice. The sweep after it also shows that the failed test left
        // no damage behind.
        TearDown();
        EXPECT_TRUE(failingDevices().empty());
    }
}

TEST_F(RegDiags, TheWalkAloneFindsAStuckBitOfAnyWalkedElement)
{
    demuxDiagSimSetStuckRegisterBit(2, "SOFTCLIPVAL", 3, 1);
    char text[kCalDiagResultBytes] = {};
    // The same text as in the fault table, so it is the walk that reports this bit in the full
    // test.
    EXPECT_EQ('F', testRegWalkDEMUX(&params, text));
    EXPECT_STREQ("Wlk1Mismatch2  - DEMUX[3]/DECIREG+0x058 exp/act 0x1/0x9", text);
    // The demultiplexers' data-line and address-line elements do not include it.
    EXPECT_EQ('P', regWalkTest(3, &params, text));
}

TEST_F(RegDiags, AFailedTestGivesBackWhatItOverwrote)
{
    const RaxRegister* decireg = demuxRegister(DEMUX_DECIREG);
    raxWrite(decireg, 1, 3, 0x000A, nullptr);
    raxWrite(decireg, 1, 7, 0x1357, nullptr);
    boardRegisterSetAlias("DEMUX", "DECIREG", 1, 1, 3);
    const int32_t kept1 = raxRead(decireg, 1, 1);
    char text[kCalDiagResultBytes] = {};
    ASSERT_EQ('F', testRegDEMUX(&params, text));
    // The alias must be gone before the values are read back, so that each element shows what it
    // holds itself. Element 7 takes no part in the alias and shows that the restore reaches beyond
    // the failing pair.
    boardRegisterFaultsReset();
    EXPECT_EQ(kept1, raxRead(decireg, 1, 1));
    EXPECT_EQ(0x1357, raxRead(decireg, 1, 7));
}

TEST_F(RegDiags, IndexThirteenIsNoDevice)
{
    // The preset text shows that the message replaces old contents. The two messages differ by a
    // full stop, and both are compared exactly.
    char text[kCalDiagResultBytes] = "old";
    EXPECT_EQ('F', testRegVOut(&params, text));
    EXPECT_STREQ("Invalid devID", text);
    EXPECT_EQ('F', testRegWalkVOut(&params, text));
    EXPECT_STREQ("Invalid devID.", text);
}

TEST_F(RegDiags, TheFunctionTableHoldsBothTestsOfEveryDevice)
{
    // Device index i has its full test at 11 + i and its walk at 24 + i: the demultiplexer, index
    // 4, is at 15 and 28. With 13 devices the two ranges meet without a gap, at 23 and 24.
    EXPECT_EQ(&testRegATOD, calDiagGetFuncPtr(11));
    EXPECT_EQ(&testRegDEMUX, calDiagGetFuncPtr(15));
    EXPECT_EQ(&testRegPaiBase, calDiagGetFuncPtr(23));
    EXPECT_EQ(&testRegWalkATOD, calDiagGetFuncPtr(24));
    EXPECT_EQ(&testRegWalkDEMUX, calDiagGetFuncPtr(28));
    EXPECT_EQ(&testRegWalkPaiBase, calDiagGetFuncPtr(36));
}

TEST_F(RegDiags, TheWidthTablesWalkTheCountedElements)
{
    // Counts the entries with a width other than 0; the comparison adds 1 or 0 to k.
    auto nonZero = [](const uint8_t* t, int n) {
        int k = 0;
        for (int e = 0; e < n; ++e)
            k += t[e] != 0;
        return k;
    };
    EXPECT_EQ(65, nonZero(DemuxWidths, 128));
    EXPECT_EQ(73, nonZero(DsyWidths, 238));
    EXPECT_EQ(38, nonZero(GtlWidths, 512));
    EXPECT_EQ(5, nonZero(PaiBaseWidths, 11));
    // An upper bound, not an exact count: registers may be added until the capacity is reached.
    EXPECT_LE(findTestableRegQty(), kTestableRegsCapacity);
    EXPECT_EQ('P', saveRestoreRegsTest());
}

}  // namespace
