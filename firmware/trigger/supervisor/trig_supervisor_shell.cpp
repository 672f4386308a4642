// The supervisor's console dumps and the kernel-shell entry points that no
// firmware code calls.
#include <cstdio>

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"
#include "trigger/trig_supervisor.h"

namespace {

int32_t readBtl(BtlRegisterIndex index, int member = 0)
{
    return raxRead(btlRegister(index), 0, member);
}
int32_t readGtl(GtlRegisterIndex index, int member = 0)
{
    return raxRead(gtlRegister(index), 0, member);
}

// These four tables decode fields of the word trigDbgBtl assembles. Their lengths (4, 16, 4 and 8)
// match the masks used there (3, 0xF, 3 and 7), so no field value can index past an end; keep that
// match when changing a table or a mask.
constexpr const char* kOperation[4] = {"Rc", "Btl", "Tid", "Tim"};
constexpr const char* kRunCode[16] = {"WaitOnPtD", "WaitOnPtMandD", "WaitOnPtM", "Run",
                                      "WaitOnTiD", "WaitOnTiMandD", "WaitOnTiM", "Stop",
                                      "Wait2",     "Wait3",         "Wait4",     "Wait5",
                                      "Wait6",     "Wait7",         "Wait8",     "Wait9"};
// Entry 0 is empty, so a zero field adds nothing to the printed line; the other entries carry
// their own " + " separator.
constexpr const char* kBtlRequest[4] = {"", " + GetBtlM", " + GetBtlD", " + GetBtlPms"};
constexpr const char* kNibble[8] = {"",          " + Nibpmsd", " + Nibpmsm", " + Nibpms",
                                    " + Nib01",  " + Nib1",    " + N11b1",   " + N1b1"};

// Entry points kept for the shell; they do nothing.
intptr_t horzSetTimebase(intptr_t arg) { return arg; }
// The unnamed namespace makes these stubs local, so their shell registrations have to stay in this
// file.
intptr_t horzSetTrigPos(intptr_t arg) { return arg; }
intptr_t horzSetAcquisitionMode(intptr_t arg) { return arg; }
intptr_t horzSetSampleInterval(intptr_t arg) { return arg; }
intptr_t horzSetTrackHold(intptr_t arg) { return arg; }
intptr_t horzStartAcq(intptr_t arg) { return arg; }
intptr_t horzSetInterleaving(intptr_t arg) { return arg; }
intptr_t horzSetAcqQueue(intptr_t arg) { return arg; }
intptr_t horzForceTrig(intptr_t arg) { return arg; }
intptr_t testDTCs(intptr_t arg) { return arg; }
intptr_t printExtl(intptr_t arg) { return arg; }
intptr_t setTsDelayCountHwAction(intptr_t arg) { return arg; }

}  // namespace

void printBtl(intptr_t first, intptr_t end)
{
    // The end index is exclusive, and an empty or reversed range prints nothing. The indexes are
    // not checked here.
    for (intptr_t k = first; k < end; ++k)
        std::printf("offset 0x%x\tvalue 0x%04x\n", static_cast<unsigned>(k),
                    static_cast<unsigned>(readBtl(BTL_ALLBTLREGS, static_cast<int>(k))));
}

void printAllBtl()
{
    printBtl(0, 24);
}

void trigDbgBtlBits()
{
    // One read serves all three tests, so the flags printed belong to the same moment. Low bits of
    // 5 print "pms2 pms0".
    const int32_t status = readBtl(BTL_STATUSREG);
    std::printf("       Btl Bits    Ti     Btl pms: ");
    if (0 == (status & 7)) {
        std::printf("none\n");
    } else {
        if (status & 4) std::printf("pms2 ");
        if (status & 2) std::printf("pms1 ");
        std::printf(status & 1 ? "pms0\n" : "\n");
    }
    // The shift binds tighter than the OR, so only the high part moves: low 0x34 and high 0x12
    // give 0x1234.
    const unsigned mainCount = static_cast<unsigned>(readGtl(GTL_MTICOUNTL) | readGtl(GTL_MTICOUNTH) << 8);
    const unsigned delayCount = static_cast<unsigned>(readGtl(GTL_DTICOUNTL) | readGtl(GTL_DTICOUNTH) << 8);
    std::printf(" Main:    %02x      %04x  %s\n", static_cast<unsigned>(readBtl(BTL_MAINBTLBITS)),
                mainCount, readGtl(GTL_MMETADET) ? "Metastable" : "");
    std::printf("Delay:    %02x      %04x  %s\n", static_cast<unsigned>(readBtl(BTL_DELAYBTLBITS)),
                delayCount, readGtl(GTL_DMETADET) ? "Metastable" : "");
}

void trigDbgBtl()
{
    std::printf("Freezing acquisition\n");
    for (int i = 0; i < 16; ++i) {
        uint32_t word = 0;
        // Four members make one word, least significant byte first: word i uses members 4i to 4i +
        // 3, and the 16 words cover members 0 to 63. The cast comes before the shift so that byte
        // 3 does not overflow a signed int.
        for (int b = 0; b < 4; ++b)
            word |= static_cast<uint32_t>(readGtl(GTL_CTRLSTR, 4 * i + b) & 0xFF) << (8 * b);
        // Drops bits 6, 7 and 31, which no table decodes, so the printed hex lacks them too. For
        // example, 0x20000113 decodes as Btl + Run + GetBtlM + Nibpmsd.
        word &= 0x7FFFFF3Fu;
        std::printf(" %2d: %08x (%s + %s%s%s)\n", i, static_cast<unsigned>(word),
                    kOperation[(word >> 29) & 3], kRunCode[word & 0xF], kBtlRequest[(word >> 4) & 3],
                    kNibble[(word >> 8) & 7]);
    }
}

// Running the setup and init entries from the shell rewrites the live registers with their
// power-on values.
SHELL_FUNC(setupTrigSupervisor);
SHELL_FUNC(initBtl);
SHELL_FUNC(initGtl);
SHELL_FUNC(initDTCs);
SHELL_FUNC(initializeDtcState);
SHELL_FUNC(setDtcPtr);
SHELL_FUNC(shadowUpdate);
SHELL_FUNC(clearDravoc);
SHELL_FUNC(strobeDTCs);
SHELL_FUNC(programDtcForLogicTrigger);
SHELL_FUNC(forceTrigger);
SHELL_FUNC(forcedTrigger);
SHELL_FUNC(flipBits);
SHELL_FUNC(wasteTime);
SHELL_FUNC(printBtl);
SHELL_FUNC(printAllBtl);
SHELL_FUNC(trigDbgBtlBits);
SHELL_FUNC(trigDbgBtl);
SHELL_FUNC(horzSetTimebase);
SHELL_FUNC(horzSetTrigPos);
SHELL_FUNC(horzSetAcquisitionMode);
SHELL_FUNC(horzSetSampleInterval);
SHELL_FUNC(horzSetTrackHold);
SHELL_FUNC(horzStartAcq);
SHELL_FUNC(horzSetInterleaving);
SHELL_FUNC(horzSetAcqQueue);
SHELL_FUNC(horzForceTrig);
SHELL_FUNC(testDTCs);
SHELL_FUNC(printExtl);
SHELL_FUNC(setTsDelayCountHwAction);
