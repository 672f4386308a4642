/*
 * Holds the wanted value of each DAC channel and shifts changed ones out to the chips. Writers
 * only store a value and mark its channel; commitDaculator later runs passes over the chain table,
 * under one lock, until no chain has a mark left. Each load is followed by a hold-off kept in
 * readyTime, which the next pass has to wait out.
 */
#include "platform/hw/daculator_chain.h"

#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/serial_loader.h"
#include "platform/hw/system_stability.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "tickLib.h"

const DacChainSpec theChains[1] = {{GTL_BUS_BASE + 4 * 204, GTL_BUS_BASE + 4 * 192, 6, 4}};

DaculatorChain* daculatorChains[MAX_CHAINS] = {};
AccessMutex* DaculatorAMX = nullptr;

// Values below mid-scale are mirrored: 0x7FF becomes 1 and 2 becomes 0x7FE. Zero is raised to 1
// first, since 0x800 - 0 would give the mid-scale code instead of the far end, 0x7FF.
uint32_t dacChipCode(uint32_t value)
{
    value &= 0xFFF;
    if (value == 0)
        value = 1;
    return value <= 0x7FF ? 0x800 - value : value;
}

// Only a reference to the spec is kept, so the spec must outlive the chain. Shadows start at 0
// with no channel marked.
DaculatorChain::DaculatorChain(const DacChainSpec& chainSpec)
    : wiring(chainSpec),
      smudges(uint32_t{chainSpec.chipQty} * DAC_CHANNELS_PER_CHIP),
      shadows(new uint16_t[size_t{chainSpec.chipQty} * DAC_CHANNELS_PER_CHIP]()),
      readyTime(timetag())
{
    SYS_ASSERT(shadows);
}

DaculatorChain::~DaculatorChain() { delete[] shadows; }

void DaculatorChain::enqueueValue(uint32_t indexInChain, uint32_t value)
{
    SYS_ASSERT(indexInChain < smudges.size());
    shadows[indexInChain] = static_cast<uint16_t>(value);
    // A second write before the commit replaces the first, and only the later value is sent.
    smudges.add(indexInChain);
}

uint32_t DaculatorChain::getValue(uint32_t indexInChain) const
{
    SYS_ASSERT(indexInChain < smudges.size());
    return shadows[indexInChain] & 0xFFF;
}

uint16_t DaculatorChain::getCommand(uint32_t indexInChain) const
{
    // Index 37 holding 0x801 gives channel 5 and the word 0x5801.
    return static_cast<uint16_t>((indexInChain & 15) << 12 | dacChipCode(getValue(indexInChain)));
}

void DaculatorChain::send(uint32_t word) { shortLeftShiftRegLoader(wiring.dataPort, word); }

void DaculatorChain::sendNop(uint32_t chipPlusOne)
{
    // Repeats the stored channel-0 value, so a chip without changes still gets its word and the
    // words of the other chips stay in position.
    send(getCommand((chipPlusOne - 1) * DAC_CHANNELS_PER_CHIP));
}

int DaculatorChain::commit()
{
    int32_t first = smudges.nextMember(-1);
    if (first < 0)
        return 0;
    if (timetag() < readyTime)
        return 1;
    setHWBit(wiring.strobePort, wiring.strobeBit);
    uint32_t chip = 0;
    for (int32_t i = first; i >= 0;) {
        uint32_t chipOfI = static_cast<uint32_t>(i) / DAC_CHANNELS_PER_CHIP;
        for (; chip < chipOfI; ++chip)
            sendNop(chip + 1);
        send(getCommand(static_cast<uint32_t>(i)));
        smudges.remove(static_cast<uint32_t>(i));
        // Moving on to the next chip keeps it to one word per chip. With 3, 5, 9 and 37 marked,
        // the first load carries 3 and 37, the second 5 and the third 9.
        chip = chipOfI + 1;
        // Later changes of the same chip wait for the next load.
        i = smudges.nextMember(static_cast<int32_t>(chip * DAC_CHANNELS_PER_CHIP) - 1);
    }
    for (; chip < wiring.chipQty; ++chip)
        sendNop(chip + 1);
    pulseHWBitLowHigh(wiring.strobePort, wiring.strobeBit);
    perturbAcquisitionsFor(0.0005f);
    readyTime = futureTag(0.0004f);
    return -1;
}

void initDaculator(const DacChainSpec* specs, int specQty)
{
    // Strictly greater, so that a null entry remains to end the loop in commitDaculator.
    SYS_ASSERT(MAX_CHAINS > specQty);
    raxRequireInitOf(&GTL);
    for (int k = specQty - 1; k >= 0; --k) {
        if (daculatorChains[k])
            continue;   // chains live as long as the firmware
        daculatorChains[k] = new DaculatorChain(specs[k]);
        pulseHWBitLowHigh(specs[k].strobePort, specs[k].strobeBit);
    }
}

void raxSetDaculatorValue(uint32_t valueIndex, uint32_t value)
{
    // The high bits select the chain and the low eight the channel: 0x125 is channel 37 of chain
    // 1.
    DaculatorChain* chain = daculatorChains[valueIndex >> 8];
    SYS_ASSERT(chain);
    chain->enqueueValue(valueIndex & 0xFF, value);
}

uint32_t raxGetDaculatorValue(uint32_t valueIndex)
{
    DaculatorChain* chain = daculatorChains[valueIndex >> 8];
    SYS_ASSERT(chain);
    return chain->getValue(valueIndex & 0xFF);
}

void commitDaculator(const RaxRegister* reg, int instance)
{
    (void)reg, (void)instance;
    obtainAccess(&DaculatorAMX);
    bool pending;
    do {
        // A load that was sent also counts as pending, because further channels of the same chip
        // may remain; only a pass where each chain returns 0 ends the loop.
        pending = false;
        UINT64 readyAt = 0;
        for (DaculatorChain** c = daculatorChains; *c; ++c) {
            const int state = (*c)->commit();
            if (state != 0)
                pending = true;
            // A chain still shifting its last load is ready at its time tag: no
            // sooner than that can another pass send anything.
            if (state == 1 && (readyAt == 0 || (*c)->readyTime < readyAt))
                readyAt = (*c)->readyTime;
        }
        if (readyAt != 0)
            vxTimeBaseWaitUntil(readyAt);
    } while (pending);
    perturbAcquisitionsFor(0.0005f);
    relinquishAccess(DaculatorAMX);
}
