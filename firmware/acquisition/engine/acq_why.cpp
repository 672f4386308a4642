// whyDontAcqGo: a shell aid that prints the acquisition's status bits of a
// demultiplexer, the BTL and the GTL, and a verdict per bit that should be set (or
// clear) for an acquisition to complete.
#include <cstdio>

#include "acquisition/acq_engine_core.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

namespace {

constexpr int32_t kDemux = 2;
constexpr int kTerminalCounts = 0x71;

enum class Word { None, Acqctrl, Status, Counterdiag, BtlStatus, GtlStatus, TerminalCounts };

struct Verdict {
    const char* name;
    Word word;
    int32_t mask;
    int32_t expected;
    const char* text;
};

const Verdict kVerdicts[] = {
    {"ACQINIT", Word::Acqctrl, 1, 0, "Acquisition is stuck in reset or turned OFF"},
    {"GO", Word::Status, 4, 1, "RunM from BTL not reaching Demux"},
    {"EOHOBT", Word::Counterdiag, 0x10, 1,
     "BTL Holdoff from last event is not complete (recycles independent of acquisition)"},
    {"EPTHO", Word::BtlStatus, 8, 1, "GTL or BTL Pretrigger not timing out"},
    {"MUT", Word::BtlStatus, 0x10, 1, "No Main Trigger event"},
    {"MTIDONE", Word::GtlStatus, 8, 1, "Main Time Interpolator not finishing"},
    {"MPTTC", Word::TerminalCounts, 4, 1, "Main Post Trigger counter not finishing"},
    {"", Word::None, 0, 0, "START Delay Path register group"},
    {"DUT", Word::BtlStatus, 0x20, 1, "No Delayed Trigger event."},
    {"DTIDONE", Word::GtlStatus, 0x10, 1, "Delayed Time Interpolator not finishing"},
    {"DPTTC", Word::TerminalCounts, 2, 1, "Delayed Post Trigger counter not finishing"},
    {"", Word::None, 0, 0, "END Delay Path register group"},
    {"ACQOFF", Word::Status, 2, 1, "Demux is not asserting interrupt"},
};

const char* bit(int32_t word, int n) { return (word >> n) & 1 ? "1" : "0"; }

}  // namespace

void whyDontAcqGo()
{
    const int32_t diag = raxRead(demuxRegister(DEMUX_DIAGREG), kDemux, 0);
    const int32_t intReg = raxRead(demuxRegister(DEMUX_INT_REG), kDemux, 0);
    const int32_t status = raxRead(demuxRegister(DEMUX_STATUS), kDemux, 0);
    const int32_t counterDiag = raxRead(btlRegister(BTL_COUNTERDIAG), 0, 0);
    const int32_t btlStatus = raxRead(btlRegister(BTL_STATUSREG), 0, 0);
    const int32_t gtlStatus = raxRead(gtlRegister(GTL_STATUSREG), 0, 0);
    const int32_t acqCtrl = raxRead(gtlRegister(GTL_ACQCTRLREG), 0, 0);
    const int32_t nAcqIntrpt = raxRead(gtlRegister(GTL_NACQINTRPT), 0, 0);
    const int32_t terminal = raxRead(gtlRegister(GTL_DIAGTESTREG), 0, kTerminalCounts);

    printf("Demux:\n");
    printf(" Diag              0x%04x\n", diag & 0xFFFF);
    printf(" Interrupts        ACQDONE(%s)  ACQDONE_EN(%s)  SEM1(%s)  SEM2(%s)  SEM4(%s)  SEM4_EN(%s)\n",
           bit(intReg, 1), bit(intReg, 9), bit(intReg, 4), bit(intReg, 5), bit(intReg, 7), bit(intReg, 15));
    printf(" Status            GO(%s)  ACQOFF(%s)       PTAVAIL(%s)\n", bit(status, 2), bit(status, 1),
           bit(status, 0));
    printf(" Sequence          DONE(%s)  NOFRAME(%s)\n", bit(status, 4), bit(status, 6));
    printf("\nBTL:\n");
    printf(" CounterDiag       EOHOBT(%s)\n", bit(counterDiag, 4));
    printf(" Status            EPTHO(%s)  MUT(%s)  DUT(%s)\n", bit(btlStatus, 3), bit(btlStatus, 4), bit(btlStatus, 5));
    printf("\nGTL:\n");
    printf(" Status            MTIDONE(%s)  DTIDONE(%s)\n", bit(gtlStatus, 3), bit(gtlStatus, 4));
    printf(" AcqCtrl           ACQINIT(%s)  HASTLUMEEN(%s)\n", bit(acqCtrl, 0), bit(acqCtrl, 1));
    printf(" NAcqIntrpt        (%s)\n", bit(nAcqIntrpt, 0));
    printf(" TerminalCounts    MPTTC(%s)  DPTTC(%s)\n", bit(terminal, 2), bit(terminal, 1));

    printf("\n ==== SUMMARY: ====\n");
    for (const Verdict& v : kVerdicts) {
        int32_t word = 0;
        switch (v.word) {
        case Word::None:
            printf(" ***  %s ***\n", v.text);
            continue;
        case Word::Acqctrl: word = acqCtrl; break;
        case Word::Status: word = status; break;
        case Word::Counterdiag: word = counterDiag; break;
        case Word::BtlStatus: word = btlStatus; break;
        case Word::GtlStatus: word = gtlStatus; break;
        case Word::TerminalCounts: word = terminal; break;
        }
        const int set = (word & v.mask) != 0 ? 1 : 0;
        printf("  %-10s(%d) %s\n", v.name, set, set == v.expected ? "OK" : v.text);
    }
}

SHELL_FUNC(whyDontAcqGo);
