// Every register of the device tables built here, found by its name and written and
// read back on the simulated board (serial parts through their commit functions, the
// DAC through its chain and the co-processor, the bus-mapped devices through the
// board's register files, which share the tables' rows).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/cvr_atten.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/device_table_softswitches.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"

namespace {

const RaxDevice* const devices[] = {&ATOD, &Attenuator, &BTL, &DAC,  &DEMUX,  &DTC,
                                    &Dsy,  &EXTL,       &IIC, &PLL,  &Preamp, &SoftSwitches};

class DeviceTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GTL table binds the attenuator command of the co-processor.
        ASSERT_EQ(&setCVRAtten, gtlRegister(GTL_NCVR)->commit);
        hwtest::prepareBoard();
        acqboardRegistersInstall();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);   // the co-processor link, for the control voltages
        for (const RaxDevice* dev : devices)
            raxRequireInitOf(dev);
    }
};

// The register named `name`, by binary search of the device's table.
const RaxRegister* byName(const RaxDevice* dev, const char* name)
{
    int lo = 0, hi = dev->regQty - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(dev->registerTable[mid].name, name);
        if (c == 0)
            return &dev->registerTable[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

bool signedReader(unsigned kind)
{
    return kind == 2 || kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 12 ||
           (kind >= 16 && kind <= 18) || kind == 20;
}

int items(const char* mnemonics)
{
    if (!*mnemonics)
        return 0;
    int n = 1;
    for (const char* p = mnemonics; *p; ++p)
        n += *p == ',';
    return n;
}

// Values a register may take: its named values, or its width; the comparators'
// whole setting only has 24 patterns.
uint32_t valueLimit(const RaxRegister* reg)
{
    if (reg->device == &DTC && std::strcmp(reg->name, "DIAGTESTREG") == 0)
        return 24;
    if (int n = items(reg->mnemonics))
        return static_cast<uint32_t>(n);
    return reg->width >= 32 ? 0xFFFFFFFFu : 1u << reg->width;
}

// Reads that answer what the board did with a store: the digitizers' DSP port
// returns what the DSP sends; the acquisition-done and point-available bits, alone
// or in the whole interrupt register, are taken back by writing them 1 (they read 0).
// The display controller's data ports, engine starts and palette index move its
// engines, and its whole-block views cover its status and interrupt words.
bool isPort(const RaxRegister* reg)
{
    if (reg->device == &Dsy)
        return (reg->access & RAX_HIDDEN) || reg == dsyRegister(DSY_PXAData) ||
               reg == dsyRegister(DSY_SCData) || reg == dsyRegister(DSY_TFTData) ||
               reg == dsyRegister(DSY_TFTIndx) || reg == dsyRegister(DSY_DSStrtCCD) ||
               reg == dsyRegister(DSY_DGCRCStrt);
    return reg == demuxRegister(DEMUX_DSPPD) || reg == demuxRegister(DEMUX_ACQDONE_INT) ||
           reg == demuxRegister(DEMUX_PTAVAIL_INT) || reg == demuxRegister(DEMUX_INT_REG);
}

// The DSP words (0x10-0x16) of the broadcast window take stores only; their loads
// read all ones.
bool isBroadcastDspWord(const RaxRegister* reg, int instance)
{
    return reg->device == &DEMUX && instance == 0 &&
           reg->address >= ACQBOARD_DEMUX_DSP_FIRST_WORD &&
           reg->address < ACQBOARD_DEMUX_DSP_FIRST_WORD + ACQBOARD_DEMUX_DSP_WORDS;
}

int32_t asRead(const RaxRegister* reg, uint32_t value)
{
    return raxExtractField(value, 0, reg->width, signedReader(raxReaderKind(reg)));
}

TEST_F(DeviceTables, EveryRegisterIsFoundByNameAndReadsBackWhatWasWritten)
{
    vxsimLogSetCapacity(4096);
    fwtest::LogCapture log;
    size_t refusals = 0;
    for (const RaxDevice* dev : devices) {
        for (int r = 0; r < dev->regQty; ++r) {
            const RaxRegister* reg = byName(dev, dev->registerTable[r].name);
            ASSERT_EQ(&dev->registerTable[r], reg) << dev->name << "/" << dev->registerTable[r].name;
            if (isPort(reg))
                continue;
            const uint32_t limit = valueLimit(reg);
            for (int i = 0; i < dev->instanceQty; ++i) {
                if (isBroadcastDspWord(reg, i))
                    continue;
                for (int m = 0; m < reg->members; ++m) {
                    const int32_t before = raxRead(reg, i, m);
                    // A whole word or a hidden overlay over read-only fields (BTL words
                    // 24-31, DMAEMPTY under RASTEVENTW) keeps their status.
                    const uint32_t word = raxMapOf(reg, i).base + 4 * (reg->address + m);
                    const unsigned reader = raxReaderKind(reg);
                    const bool fromBus = reader == 1 || reader == 2 || reader == 11 || reader == 12;
                    const uint32_t status =
                        fromBus ? (acqboardRegistersStatusMask(word) >> reg->startBit) &
                                      raxFieldMask(reg->width)
                                : 0;
                    const uint32_t first = (0xA5u + 7u * m + 3u * i) % limit;
                    const uint32_t second = (first + 1 + limit / 2) % limit;
                    for (uint32_t value : {first, second}) {
                        raxWrite(reg, i, m, static_cast<int32_t>(value), nullptr);
                        const int32_t expected =
                            raxWriterKind(reg) == 1
                                ? before
                                : asRead(reg, (static_cast<uint32_t>(before) & status) |
                                                  (value & ~status));
                        ASSERT_EQ(expected, raxRead(reg, i, m))
                            << dev->name << "[" << i << "]/" << reg->name << "[" << m << "]";
                    }
                    if (raxWriterKind(reg) == 1)
                        refusals += 2;
                    else
                        raxWrite(reg, i, m, before, nullptr);
                }
            }
        }
    }
    size_t logged = 0;
    for (const std::string& line : log.lines())
        logged += line.rfind("Attempt to write to read-only ", 0) == 0;
    EXPECT_EQ(refusals, logged);
}

TEST_F(DeviceTables, ReadOnlyRegistersOfTheBusDevicesReadTheBoardsStatus)
{
    struct Case {
        const RaxRegister* reg;
        int instance;
        uint32_t status;
    } cases[] = {
        {demuxRegister(DEMUX_AGLSB), 3, 0x0207},
        {demuxRegister(DEMUX_FIFOEMPTY), 1, 0xFFFF},
        {btlRegister(BTL_STATUSREG), 0, 0x5A},
    };
    for (const Case& c : cases) {
        const uint32_t address = raxMapOf(c.reg, c.instance).base + 4 * c.reg->address;
        EXPECT_NE(0u, acqboardRegistersStatusMask(address)) << c.reg->name;
        acqboardRegistersSetStatus(address, c.status);
        const uint32_t field = (c.status >> c.reg->startBit) & raxFieldMask(c.reg->width);
        EXPECT_EQ(static_cast<int32_t>(field), raxRead(c.reg, c.instance, 0)) << c.reg->name << std::hex << " " << address << " " << readFromPCI(address) << " " << acqboardRegistersStatusMask(address);
        storeToPCI(address, ~c.status);   // stores do not change status
        EXPECT_EQ(static_cast<int32_t>(field), raxRead(c.reg, c.instance, 0)) << c.reg->name;
        acqboardRegistersSetStatus(address, 0);
    }
}

TEST_F(DeviceTables, DigitizerBroadcastReachesAllFourAndResetPulsesItsWord)
{
    const RaxRegister* speed = demuxRegister(DEMUX_ACQSPEED);
    raxWrite(speed, 0, 0, 0x3C, nullptr);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(0x3C, raxRead(speed, i, 0)) << "DIG" << static_cast<char>('A' + i - 1);
    raxWrite(speed, 3, 0, 0x11, nullptr);
    EXPECT_EQ(0x11, raxRead(speed, 3, 0));
    EXPECT_EQ(0x3C, raxRead(speed, 2, 0));

    // Initialisation: instance 0 is left out; the reset pulse leaves PWUPRST low.
    *DEMUX.state = 0;
    raxInitializeDevice(&DEMUX);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(2, raxRead(speed, i, 0)) << "initial value";
    EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_PWUPRST), 1, 0));
    EXPECT_EQ(2u, DEMUX.registerTable[DEMUX_PWUPRST].startBit);
    EXPECT_EQ(31u, DEMUX.registerTable[DEMUX_PWUPRST].address);
}

// GTL word 0xF5: of its trigger controls only RUNEN has a power-on value; the
// counter, interpolator-done and auto-trigger enables keep what the board holds.
TEST_F(DeviceTables, TheGtlInitialisesRunEnableAloneOfTheTriggerEnables)
{
    for (int32_t held : {0, 1}) {
        SCOPED_TRACE(held);
        for (GtlRegisterIndex r : {GTL_COUNTEREN, GTL_TIDONEEN, GTL_AUTOTRIGEN, GTL_RUNEN})
            raxWrite(gtlRegister(r), 0, 0, held == 0 ? 0 : 1, nullptr);
        raxWrite(gtlRegister(GTL_BITLOC), 0, 0, held == 0 ? 0 : 5, nullptr);
        raxInitializeDevice(&GTL);
        EXPECT_EQ(held, raxRead(gtlRegister(GTL_COUNTEREN), 0, 0)) << "COUNTEREN";
        EXPECT_EQ(held, raxRead(gtlRegister(GTL_TIDONEEN), 0, 0)) << "TIDONEEN";
        EXPECT_EQ(held, raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0)) << "AUTOTRIGEN";
        EXPECT_EQ(held == 0 ? 0 : 5, raxRead(gtlRegister(GTL_BITLOC), 0, 0)) << "BITLOC";
        EXPECT_EQ(0, raxRead(gtlRegister(GTL_RUNEN), 0, 0)) << "RUNEN";
        // The map's values of the neighbouring words.
        EXPECT_EQ(8, raxRead(gtlRegister(GTL_BTLFORCETRIGADDR), 0, 0));
        EXPECT_EQ(0, raxRead(gtlRegister(GTL_FORCETRIGSHADOW), 0, 0));
    }
}

}  // namespace
