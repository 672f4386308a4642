// PCI configuration access of the PAI, its version, the service-shell dumps and the
// DMA event counters.
#include <cstdio>

#include "shellSym.h"
#include "sysLib.h"

#include "platform/hw/pai.h"
#include "platform/hw/pai_internal.h"
#include "platform/sys_log.h"

// Reaches the bridge's PCI configuration space through an address port and data ports, and prints
// its registers and the DMA event counts for the shell. A register is named by its row in
// paiConfigRegs, which gives the reads, the writes and the dump their offset, width or print
// format. An access first selects the register and then moves the data, with bytes swapped on both
// steps. The counts are raised by the DMA starts and aborts; here they are only cleared and shown.
UINT32 paiEvtCounts[PAI_EVT_COUNTERS];
UINT32 paiEvtCountsPrev[PAI_EVT_COUNTERS];
// Same order as the EvtCounter enum of the DMA code, whose values index the counts; a new event
// needs its place in both.
const char* const PaiEvtStrings[PAI_EVT_COUNTERS] = {"    A Run",   "    B Run",   "  DIM Run",  "  A Abort",
                                                     "  B Abort",   "  A whl B",   "  B whl A"};

namespace {

// Bit 31 enables the configuration cycle and the device number starts at bit 11: 12 << 11 is
// 0x6000.
constexpr UINT32 kConfigAddress = 0x80006000;   // bus 0, device 12, function 0
constexpr UINT32 kAddressPort = 0xFEC00CF8;
constexpr UINT32 kDataPort = 0xFEE00CFC;
constexpr UINT32 kDataReadPort = 0xFEE00CFE;

struct PaiConfigReg {
    UINT32 offset;
    int width;
    const char* label;
};

// The row number is the index callers pass, and paiGetVersionNumber relies on rows 1 and 4, so
// rows must not be reordered. Each label is used as a printf format and must hold exactly one
// conversion.
const PaiConfigReg paiConfigRegs[] = {
    {0x00, 16, "Vendor id \t= 0x%x"},
    {0x02, 16, "\tDevice id \t= 0x%x\n"},
    {0x06, 16, "Status \t\t= 0x%4x"},
    {0x04, 16, "\tCommand = \t0x%4x\n"},
    {0x08, 32, "Revid \t\t= 0x%x"},
    {0x0C, 32, "\tLatency timer, cache line size, ... = 0x%x\n"},
    {0x10, 32, "memory base \t= 0x%x"},
    {0x2C, 32, "\tsub-system vender \t= 0x%x\n"},
    {0x3C, 32, "interrupt \t= 0x%x\n"},
};
constexpr int kConfigRegs = sizeof paiConfigRegs / sizeof paiConfigRegs[0];

// The configuration ports are little-endian; the processor's stores are big-endian.
void selectRegister(UINT32 offset)
{
    sysBusWrite32(kAddressPort, __builtin_bswap32(kConfigAddress + offset));
}

}  // namespace

UINT32 paiReadConfigReg(int index)
{
    if (index < 0 || index >= kConfigRegs)
        return 0xFFFFFFFFu;
    const PaiConfigReg& r = paiConfigRegs[index];
    selectRegister(r.offset);
    UINT32 value = __builtin_bswap32(sysBusRead32(kDataReadPort));
    // Offset bit 1 tells which half of the 32-bit word is meant: 0x06 takes bits 16-31, 0x04 takes
    // bits 0-15.
    if (r.width == 16)
        value = (r.offset & 2) ? value >> 16 : value & 0xFFFF;
    return value;
}

void paiWriteConfigReg(int index, UINT32 value)
{
    if (index < 0 || index >= kConfigRegs)
        return;
    const PaiConfigReg& r = paiConfigRegs[index];
    selectRegister(r.offset);
    // A 16-bit register gets a 16-bit store because a full word would also write its neighbour:
    // PCI status bits clear when written as 1, so a word stored for the command could drop them.
    if (r.width == 32)
        sysBusWrite32(kDataPort, __builtin_bswap32(value));
    else
        sysBusWrite16(kDataPort + (r.offset & 2), __builtin_bswap16(static_cast<UINT16>(value)));
}

// The major number is the low byte of the device id, the minor the low byte of row 4, whose upper
// 24 bits are the PCI class code. Both pointers must be valid.
void paiGetVersionNumber(int* major, int* minor)
{
    *major = static_cast<int>(paiReadConfigReg(1) & 0xFF);
    *minor = static_cast<int>(paiReadConfigReg(4) & 0xFF);
}

void paiPrintVersionNumber()
{
    int major = 0, minor = 0;
    paiGetVersionNumber(&major, &minor);
    std::printf("Pai version: %d.%x\n", major, minor);
}

void dumpPaiConfigRegs()
{
    std::printf("Pai configuration registers:\n\n");
    for (int k = 0; k < kConfigRegs; ++k)
        std::printf(paiConfigRegs[k].label, paiReadConfigReg(k));
}

void dumpPaiBaseRegs()
{
    std::printf("PAI base registers:\n\n");
    std::printf("General \t\t= 0x%08x", paiGet(PAIBASE_General));
    std::printf("\tMaster A Control \t= 0x%08x\n", paiGet(PAIBASE_MasterAControl));
    std::printf("Master B Control \t= 0x%08x", paiGet(PAIBASE_MasterBControl));
    std::printf("\tMaster Page Size \t= 0x%04x\n", paiGet(PAIBASE_MabPgSize));
    std::printf("Master A Counter \t= 0x%07x", paiGet(PAIBASE_MaXfrCnt));
    std::printf("\tMaster B Counter \t= 0x%07x\n", paiGet(PAIBASE_MbXfrCnt));
    std::printf("Master A Pg Counter \t= 0x%04x", paiGet(PAIBASE_MaPgCnt));
    std::printf("\tMaster B Pg Counter \t= 0x%04x\n", paiGet(PAIBASE_MbPgCnt));
    std::printf("Master A Descr Tb Pnt \t= 0x%08x", paiGet(PAIBASE_MaDscrTable));
    std::printf("\tMaster B Descr Tb Pnt \t= 0x%08x\n", paiGet(PAIBASE_MbDscrTable));
    std::printf("Master A Pointer \t= 0x%08x", paiGet(PAIBASE_MaPointer));
    std::printf("\tMaster B Pointer \t= 0x%08x\n", paiGet(PAIBASE_MbPointer));
    std::printf("Interrupt \t\t= 0x%08x\n", paiGet(PAIBASE_InterruptReadback));
}

void dumpPaiAll()
{
    dumpPaiConfigRegs();
    dumpPaiBaseRegs();
}

void paiInitEvtCounters()
{
    for (int k = 0; k < PAI_EVT_COUNTERS; ++k)
        paiEvtCounts[k] = paiEvtCountsPrev[k] = 0;
}

void paiDumpEvtStats()
{
    SYS_logMsg("\n");
    for (int k = 0; k < PAI_EVT_COUNTERS; ++k) {
        // Read once, so that the printed count, the difference and the saved value agree even if a
        // start or abort raises the counter meanwhile. With 12 at the last dump, 15 prints as 15
        // and (3).
        UINT32 count = paiEvtCounts[k];
        SYS_logMsg("\t  %d %s: %lu\t(%lu)\n", k, reinterpret_cast<_Vx_usr_arg_t>(PaiEvtStrings[k]), count,
                   count - paiEvtCountsPrev[k]);
        paiEvtCountsPrev[k] = count;
    }
}

SHELL_FUNC(paiReadConfigReg);
SHELL_FUNC(paiWriteConfigReg);
SHELL_FUNC(paiGetVersionNumber);
SHELL_FUNC(paiPrintVersionNumber);
SHELL_FUNC(dumpPaiConfigRegs);
SHELL_FUNC(dumpPaiBaseRegs);
SHELL_FUNC(dumpPaiAll);
SHELL_FUNC(paiInitEvtCounters);
SHELL_FUNC(paiDumpEvtStats);
