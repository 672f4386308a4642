/*
 * Packs the preamplifier shadows into words for one serial port. upd8GBW turns the changed-member
 * bits into pair loads, each ended by its own strobe pulse, then has upd8PreampOutputs gather four
 * nibbles into the output word.
 */
#include "platform/hw/preamplifiers.h"

#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/serial_loader.h"

namespace {

constexpr uint32_t kPreampPort = GTL_BUS_BASE + 4 * 203;
constexpr uint32_t kStrobeWord = GTL_BUS_BASE + 4 * 192;

uint32_t slot(unsigned n) { return raxLoadSlot(Preamp.map[0].shadows, n, 1); }

void loadPair(unsigned second, unsigned first, int strobeBit)
{
    byteLeftShiftRegLoader(kPreampPort, slot(second));
    byteLeftShiftRegLoader(kPreampPort, slot(first));
    pulseHWBitLowHigh(kStrobeWord, strobeBit);
}

}  // namespace

void upd8GBW(const RaxRegister* reg, int instance)
{
    uint32_t d = raxGetMemberDirtWord(reg, instance, 0);
    // Members 0 and 2 share one load, 1 and 3 the other: changing member 1 sets 0x2 and loads
    // slots 3 and 1.
    if (d & 0x5)
        loadPair(2, 0, 1);
    if (d & 0xA)
        loadPair(3, 1, 2);
    upd8PreampOutputs(preampRegister(PREAMP_OutputControls), instance);
}

void upd8PreampOutputs(const RaxRegister* reg, int instance)
{
    (void)instance;
    uint32_t v = 0;
    // Nibbles 5, 5, 0xD, 5 give 0x5D55.
    for (unsigned k = 0; k < 4; ++k)
        v |= (slot(static_cast<unsigned>(reg->shadowIndex) + k) & 0xF) << (4 * k);
    shortLeftShiftRegLoader(kPreampPort, v);
}
