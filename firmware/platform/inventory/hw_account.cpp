#include "platform/hw_account.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acquisition/acq_running.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/dsp_port.h"
#include "paramdb/isdb_facade.h"
#include "platform/dl_lib.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/iic_bus.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "sysLib.h"
#include "tickLib.h"

HwAccountType hwAccount = {
    NOTINIT, 4,       4,       2048,    NOTINIT, NOTINIT, NOTINIT, NOTINIT, {0},
    NOTINIT, NOTINIT, NOTINIT, NOTINIT, NOTINIT, NOTINIT, {0},     NOTINIT, NOTINIT,
    NOTINIT, NOTINIT, NOTINIT, NOTINIT, NOTINIT, NOTINIT, NOTINIT,
};

int32_t BoardIdOverride = -1;
int32_t OpticalConverterOverride = -1;
int32_t VideoTriggerOverride = -1;
int32_t ExtRefOverride = -1;

SHELL_VAR(BoardIdOverride);
SHELL_VAR(OpticalConverterOverride);
SHELL_VAR(VideoTriggerOverride);
SHELL_VAR(ExtRefOverride);

// The field's value, probed first when it is not known yet; a field met again
// while it is being computed closes a dependency cycle.
#define HW_NEED(field)                                                                    \
    (hwAccount.field == NOTINIT ? (hwAccount.field = CIRCULAR, probe##field(), hwAccount.field) \
                                : (SYS_ASSERT(hwAccount.field != CIRCULAR), hwAccount.field))

#define HW_NEED_BYTES(field)                                                              \
    do {                                                                                  \
        if (static_cast<uint8_t>(hwAccount.field[0]) == HW_CHAR_NOTINIT) {                \
            hwAccount.field[0] = static_cast<char>(HW_CHAR_CIRCULAR);                     \
            probe##field();                                                               \
        } else {                                                                          \
            SYS_ASSERT(static_cast<uint8_t>(hwAccount.field[0]) != HW_CHAR_CIRCULAR);     \
        }                                                                                 \
    } while (0)

namespace {

constexpr uint32_t kScopeSerialId = 0x0107C068;   // hwAccount_Scope_serial
constexpr int kUnknownBoard = 255;

struct BoardEntry {
    bool valid;
    int32_t bandwidth;    // MHz
    int32_t sampleRate;   // MS/s
};

constexpr int kFirstBoard = 4;
constexpr int kLastBoard = 21;
constexpr BoardEntry kBoards[kLastBoard - kFirstBoard + 1] = {
    {true, 4000, 20000},   // 4
    {false, 500, 0},       // 5
    {true, 6000, 20000},   // 6
    {true, 1000, 10000},   // 7
    {true, 500, 10000},    // 8
    {false, 500, 0},       // 9
    {false, 500, 0},       // 10
    {false, 500, 0},       // 11
    {true, 1500, 20000},   // 12
    {true, 2500, 20000},   // 13
    {false, 500, 0},       // 14
    {true, 4000, 20000},   // 15
    {true, 6000, 20000},   // 16
    {true, 4000, 20000},   // 17
    {true, 2500, 20000},   // 18
    {true, 1500, 20000},   // 19
    {true, 6000, 20000},   // 20
    {true, 6000, 20000},   // 21
};
constexpr BoardEntry kUnknownEntry = {false, 500, 0};

const BoardEntry& boardEntry(int32_t id)
{
    if (id >= kFirstBoard && id <= kLastBoard)
        return kBoards[id - kFirstBoard];
    return kUnknownEntry;
}

bool isBoard7or8(int32_t id) { return id == 7 || id == 8; }

// Model numbers of the instrument each acquisition board makes.
const char* modelNumber(int32_t id) { return id == 7 ? "5110" : "5105"; }

bool probeMemory(UINT32 boardAddress)
{
    char bytes[2];
    return vxMemProbe(reinterpret_cast<char*>(static_cast<uintptr_t>(boardAddress)), VX_READ, 2, bytes) == OK;
}

int16_t overrideValue(int32_t overrideWord) { return static_cast<int16_t>(overrideWord & 0xFFFF); }

using DspWriteShortFn = void (*)(int, UINT32, int);
using DspReadShortFn = int (*)(int, UINT32);

void put16(uint8_t* cell, UINT16 v)
{
    cell[0] = static_cast<uint8_t>(v >> 8);
    cell[1] = static_cast<uint8_t>(v);
}

UINT16 get16(const uint8_t* cell) { return static_cast<UINT16>((cell[0] << 8) | cell[1]); }

}  // namespace

int32_t hwAccount_probeAcq_boardID()
{
    if (BoardIdOverride >= 0)
        return (BoardIdOverride & 0xFFFF) & 0xF;
    return raxRead(gtlRegister(GTL_BRDID), 0, 0);
}

int32_t hwAccount_probeDsy_ASICRevision() { return raxRead(dsyRegister(DSY_DGMask), 0, 0); }

// The revision of demux A ("DIGA") stands for all four.
int32_t hwAccount_probeAcq_demuxASICRevision() { return raxRead(demuxRegister(DEMUX_VERSION), 1, 0); }

void getEthernetAddress(uint8_t* buffer)
{
    sysEnetAddrGet(0, buffer);
}

void probeCpu_timerInterval()
{
    hwAccount.Cpu_timerInterval = (2000000 / sysClkRateGet() + 1) / 2;
}

void probeAcq_boardID()
{
    int32_t id = hwAccount_probeAcq_boardID() & 0xFFFF;
    hwAccount.Acq_boardID = boardEntry(id).valid ? id : kUnknownBoard;
}

void probeAcq_bandwidth() { hwAccount.Acq_bandwidth = boardEntry(HW_NEED(Acq_boardID)).bandwidth; }

void probeAcq_sampleRate() { hwAccount.Acq_sampleRate = boardEntry(HW_NEED(Acq_boardID)).sampleRate; }

void probeAcq_has1MOhmPath() { hwAccount.Acq_has1MOhmPath = isBoard7or8(HW_NEED(Acq_boardID)) ? 1 : 0; }

void probeAcq_has50OhmPath() { hwAccount.Acq_has50OhmPath = 1; }

void probeTrig_hasClockRecovery()
{
    hwAccount.Trig_hasClockRecovery = isBoard7or8(HW_NEED(Acq_boardID)) ? 0 : 1;
}

void probeCpu_memActual()
{
    int32_t id = HW_NEED(Acq_boardID);
    if (id >= 16 && id <= 21) {
        if (!probeMemory(0x0FFFFFFE))
            SYS_logMsg("probeCpu_memActual:  ******  ERROR Expected %iM  ****** \n", 256);
        hwAccount.Cpu_memActual = 0x10000000;
        return;
    }
    if (id == 12 || id == 13 || id == 15) {
        if (probeMemory(0x0FFFFFFE)) {
            hwAccount.Cpu_memActual = 0x10000000;
            return;
        }
        SYS_logMsg("probeCpu_memActual:  ******  FELMORA ERROR Expected %iM  ****** \n", 256);
    }
    bool present = probeMemory(0x07FFFFFE);
    if (!present)
        SYS_logMsg("probeCpu_memActual:  ******  CALVIX ERROR Expected %iM  ****** \n", 128);
    SYS_ASSERT(present);
    hwAccount.Cpu_memActual = 0x08000000;
}

void probesystemWfmMemSize() { hwAccount.systemWfmMemSize = HW_NEED(Cpu_memActual) - 0x2E00000; }

void probeAcq_memActual()
{
    setupDigSupervisor();
    if (isAcqRunning())
        SYS_logMsg("\nERROR: DEMUX GO bit is set (GTL/ACQINIT)!!!\n\n");
    freezeAcq();
    dspInitForProgLoad(0xF);
    const int dsps[4] = {1, 2, 4, 8};
    int32_t sizes[4];
    int32_t largest = 0;
    for (int k = 0; k < 4; ++k) {
        sizes[k] = static_cast<int32_t>(diagMemBoundary(0, 0x1000000, dsps[k]) + 1);
        if (sizes[k] > largest)
            largest = sizes[k];
    }
    hwAccount.Acq_memActual = largest;
    bool equal = sizes[0] == sizes[1] && sizes[1] == sizes[2] && sizes[2] == sizes[3];
    if (!equal || largest <= 0x3FFFFF)
        SYS_logMsg("ERROR: memory sizes: demuxa=%iM demuxb=%iM demuxc=%iM demuxd=%iM\n", sizes[0] >> 20,
                   sizes[1] >> 20, sizes[2] >> 20, sizes[3] >> 20);
}

// The co-processor's message protocol carries no version, so none is known: 0.
void probeAcq_procVersion() { hwAccount.Acq_procVersion = 0; }

void probeCpu_ethernetAddr() { getEthernetAddress(hwAccount.Cpu_ethernetAddr); }

void probeDsy_ASICRevision() { hwAccount.Dsy_ASICRevision = hwAccount_probeDsy_ASICRevision(); }

void probeAcq_demuxASICRevision() { hwAccount.Acq_demuxASICRevision = hwAccount_probeAcq_demuxASICRevision(); }

void probePAI_ASICRevision()
{
    int deviceId = 0;
    int revision = 0;
    paiGetVersionNumber(&deviceId, &revision);
    hwAccount.PAI_ASICRevision = deviceId * 65536 + revision;
}

void probeCpu_boardId() { hwAccount.Cpu_boardId = static_cast<int16_t>(sysBoardIdGet() & 0xFF); }

void probeCpu_boardIdOpt() { hwAccount.Cpu_boardIdOpt = static_cast<int16_t>(sysBoardOptionIdGet() & 0xFF); }

void probeAcq_hasOpticalRR()
{
    if (OpticalConverterOverride != -1) {
        hwAccount.Acq_hasOpticalRR = overrideValue(OpticalConverterOverride);
        return;
    }
    hwAccount.Acq_hasOpticalRR = iicSlaveRead(0x38) >= 0 ? 1 : 0;
}

void probeScope_allowsComm() { hwAccount.Scope_allowsComm = 1; }

void probeScope_allowsVideo()
{
    hwAccount.Scope_allowsVideo = VideoTriggerOverride != -1 ? overrideValue(VideoTriggerOverride) : 0;
}

void probeScope_allowsExtRef()
{
    if (ExtRefOverride != -1) {
        hwAccount.Scope_allowsExtRef = overrideValue(ExtRefOverride);
        return;
    }
    int32_t id = HW_NEED(Acq_boardID);
    if (!isBoard7or8(id)) {
        hwAccount.Scope_allowsExtRef = 1;
        return;
    }
    // Early units of boards 7 and 8 have no external reference: serial numbers
    // below "B05..." and "B04..." respectively.
    SYS_ASSERT(dbDirty != nullptr);
    char serial[128] = {};
    dbDirty->getString(kScopeSerialId, serial, sizeof serial, dbErrorLog, "");
    const char* reference = id == 7 ? "B050000" : "B040000";
    bool early = std::strlen(serial) > 2 && serial[0] == reference[0] && serial[1] <= reference[1] &&
                 serial[2] < reference[2];
    hwAccount.Scope_allowsExtRef = early ? 0 : 1;
}

void probeScope_config()
{
    int16_t optical = HW_NEED(Acq_hasOpticalRR);
    int32_t id = HW_NEED(Acq_boardID);
    if (isBoard7or8(id))
        std::snprintf(hwAccount.Scope_config, sizeof hwAccount.Scope_config, "%s%s", optical ? "Bvq" : "Qrs",
                      modelNumber(id));
    else
        std::snprintf(hwAccount.Scope_config, sizeof hwAccount.Scope_config, "Wrong code loaded");
}

void hwAccount_init()
{
    HW_NEED(Cpu_memActual);
    HW_NEED(Acq_boardID);
    HW_NEED(Acq_bandwidth);
    HW_NEED(Acq_memActual);
    HW_NEED(Acq_sampleRate);
    HW_NEED(Acq_procVersion);
    HW_NEED(Acq_has1MOhmPath);
    HW_NEED(Acq_has50OhmPath);
    HW_NEED_BYTES(Cpu_ethernetAddr);
    HW_NEED(Cpu_timerInterval);
    HW_NEED(Dsy_ASICRevision);
    HW_NEED_BYTES(Scope_config);
    HW_NEED(systemWfmMemSize);
    HW_NEED(Acq_demuxASICRevision);
    HW_NEED(PAI_ASICRevision);
    HW_NEED(Cpu_boardId);
    HW_NEED(Cpu_boardIdOpt);
    HW_NEED(Acq_hasOpticalRR);
    HW_NEED(Scope_allowsComm);
    HW_NEED(Trig_hasClockRecovery);
    HW_NEED(Scope_allowsVideo);
    HW_NEED(Scope_allowsExtRef);
}

int memPoke(UINT32 address, int direction, uint8_t* cell, int dsp)
{
    SYMTAB_ID rtl = dlopen("Rtl_Dll", _Vx_usr_arg_t{0});
    auto write = reinterpret_cast<DspWriteShortFn>(dlsym(rtl, "dspWriteShort"));
    SYS_ASSERT(write != nullptr);
    auto read = reinterpret_cast<DspReadShortFn>(dlsym(rtl, "dspReadShort"));
    SYS_ASSERT(read != nullptr);
    if (dsp != 1 && dsp != 2 && dsp != 4 && dsp != 8)
        return 1;
    if (direction == 1)
        write(dsp, address, cell[0]);
    if (direction == 0 || direction == 1)
        cell[0] = static_cast<uint8_t>(read(dsp, address) & 0xFF);
    return 0;
}

int rdWrTest(UINT32 address, UINT32 base, UINT32 end, UINT16 pattern, UINT16 mask, int dsp)
{
    if (address >= end)
        return 1;
    uint8_t savedBase[2] = {};
    uint8_t savedAddress[2] = {};
    uint8_t cell[2] = {};
    if (memPoke(base, 0, savedBase, dsp))
        return 1;
    put16(cell, static_cast<UINT16>(~pattern));
    if (memPoke(base, 1, cell, dsp) || memPoke(address, 0, savedAddress, dsp))
        return 1;
    put16(cell, pattern);
    if (memPoke(address, 1, cell, dsp))
        return 1;
    put16(cell, 0);
    memPoke(base, 0, cell, dsp);
    if ((get16(cell) & mask) == (pattern & mask)) {
        memPoke(address, 1, savedAddress, dsp);
        memPoke(base, 1, savedBase, dsp);
        return 2;
    }
    memPoke(base, 1, savedBase, dsp);
    put16(cell, 0);
    memPoke(address, 0, cell, dsp);
    bool works = (get16(cell) & mask) == (pattern & mask);
    memPoke(address, 1, savedAddress, dsp);
    return works ? 0 : 1;
}

UINT32 diagMemBoundary(UINT32 start, UINT32 end, int dsp)
{
    UINT32 step = (end - start + 1) / 2;
    UINT32 finest = step;
    while (finest > 4096)
        finest /= 2;
    int last = 0;
    UINT32 probe = start;
    while (step > 1) {
        probe += step;
        last = rdWrTest(probe, start, end, 0x5145, 0xFF00, dsp);
        if (last != 0) {
            probe -= step;
        } else if (step == finest) {
            probe += step - 2;
            break;
        }
        step /= 2;
    }
    return (last != 0 ? probe : probe + 1) - start;
}

SHELL_FUNC(hwAccount_init);
SHELL_FUNC(hwAccount_probeAcq_boardID);
SHELL_FUNC(hwAccount_probeDsy_ASICRevision);
SHELL_FUNC(hwAccount_probeAcq_demuxASICRevision);
SHELL_FUNC(memPoke);
SHELL_FUNC(rdWrTest);
SHELL_FUNC(diagMemBoundary);
