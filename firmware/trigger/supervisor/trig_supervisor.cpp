/*
 * Programs the trigger registers and keeps two records beside them: the DTC routing state and the
 * GTL's shadow of BTL word 8. Callers gather BTL edits in a change set and apply them in one
 * locked pass, which does not touch the shadow; a word-8 field write paired with its shadow update
 * has its own path. Power-on setup clears the chips first and then selects default sources, slopes
 * and levels through the source and counter modules. Sequences here call each other with the lock
 * held, so they depend on it being recursive.
 */
#include "trigger/trig_supervisor.h"

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_sup_lock.h"

// Zero until initializeDtcState first runs. Reads and updates that span several fields belong
// under the supervisor lock.
DtcStateInfo dtcStateInfo;

namespace {

const RaxRegister* btl(BtlRegisterIndex index) { return btlRegister(index); }
const RaxRegister* gtl(GtlRegisterIndex index) { return gtlRegister(index); }

void writeGtl(GtlRegisterIndex index, int32_t value, int member = 0)
{
    raxWrite(gtlRegister(index), 0, member, value, nullptr);
}

// Busy loop the hardware needs between strobes; it must not sleep.
void spin(int32_t iterations)
{
    // The empty asm with a memory clobber keeps the compiler from deleting the loop; the length of
    // the delay still depends on CPU speed.
    for (int32_t i = 0; i < iterations; ++i) asm volatile("" ::: "memory");
}

constexpr int32_t BTLCLK_POWER_ON = 21;   // TICLK BTLCLK/4, PCCLK TICLK/10, RESETCLK
constexpr uint32_t FORCE_BIT = 0x08;      // FORCETRIG in BTL word 8

}  // namespace

void clearBtlData(BtlData* set)
{
    // Marked changed although every mask is 0, so applying a freshly cleared set walks the words
    // but writes nothing.
    set->changed = 1;
    for (int k = 0; k < BTL_WRITABLE_WORDS; ++k) {
        set->mask[k] = 0;
        set->value[k] = 0;
    }
}

void setBtlBits(int word, uint16_t mask, uint16_t value, BtlData* set)
{
    set->changed = 1;
    set->mask[word] |= mask;
    // A later call wins on overlapping bits: mask 0x0F value 0x05, then mask 0x0C value 0x08,
    // leaves mask 0x0F and value 0x09. Value bits outside the mask would be ORed into the register
    // too, so value must stay within mask.
    set->value[word] = static_cast<uint16_t>((set->value[word] & ~mask) | value);
}

void btlChangesHwAction(BtlData* set)
{
    if (0 == set->changed) return;
    TrigSupervisorLock hold;
    const RaxRegister* words = btl(BTL_ALLBTLREGS);
    for (int k = 0; k < BTL_WRITABLE_WORDS; ++k) {
        if (0 == set->mask[k]) continue;
        // The read and the write must share one lock hold, or another sequence's change to the
        // same word could be lost between them.
        const int32_t now = raxRead(words, 0, k);
        raxWrite(words, 0, k, (now & ~set->mask[k]) | set->value[k], nullptr);
        // Emptying each word as it is written lets the caller refill the same set without clearing
        // it.
        set->mask[k] = 0;
        set->value[k] = 0;
    }
    set->changed = 0;
}

intptr_t initializeDtcState(intptr_t passThrough)
{
    TrigSupervisorLock hold;
    dtcStateInfo = {static_cast<uint32_t>(trigcode::WFMch1), static_cast<uint32_t>(trigcode::TRIGdc),
                    static_cast<uint32_t>(trigcode::WFMch1), static_cast<uint32_t>(trigcode::TRIGdc),
                    static_cast<uint32_t>(TRIG_CLASS_EDGE),
                    static_cast<uint32_t>(trigcode::TRIGpattern)};
    return passThrough;
}

void clearDtcStateInfo(DtcStateInfo* request)
{
    *request = DtcStateInfo{};
}

void loadStateInfo(DtcStateInfo* request)
{
    TrigSupervisorLock hold;
    *request = dtcStateInfo;
}

DtcStateInfo* setDtcPtr()
{
    // Hands out the live record, not a copy, and takes no lock; a caller that changes several
    // fields must hold it itself.
    return &dtcStateInfo;
}

void shadowUpdate(int32_t type, uint32_t value)
{
    TrigSupervisorLock hold;
    const RaxRegister* shadow = gtl(GTL_FORCETRIGSHADOW);
    const uint32_t s = static_cast<uint32_t>(raxRead(shadow, 0, 0));
    const uint32_t v = value & 0xFFFF;
    const uint32_t v3 = (v << 3) & 0xFFFF;
    const uint32_t v4 = (v << 4) & 0xFFFF;
    uint32_t next = s;
    switch (type) {
    case 2:
    case 11: next = s | v; break;
    // Replaces bits 0-2, keeps bits 3-5 and drops the rest: a shadow of 0x0B with value 5 gives
    // 0x08 | 0x05 = 0x0D. The value is not masked to three bits, so it must be 0 to 7.
    case 3: next = v | (s & 0x38); break;
    case 4: next = s & v3; break;
    case 5: next = s | v3; break;
    case 6: next = v3 | (s & 0x2F); break;
    case 7: next = s & v4; break;
    case 8: next = s | v4; break;
    case 9: next = v4 | (s & 0x1F); break;
    case 10: next = s & v; break;
    case 12: next = v; break;
    case 13: next = s | FORCE_BIT; break;
    // Clears the force bit and also everything above bit 7.
    case 14: next = s & 0xF7; break;
    default: break;
    }
    raxWrite(shadow, 0, 0, static_cast<int32_t>(next), nullptr);
}

void writeBtlWord8Field(const RaxRegister* field, int32_t value, int32_t shadowType,
                        uint32_t shadowValue)
{
    TrigSupervisorLock hold;
    // Both writes sit under one lock hold so that no other locked sequence finds the field and its
    // shadow in disagreement.
    raxWrite(field, 0, 0, value, nullptr);
    shadowUpdate(shadowType, shadowValue);
}

void updateValueForClockVariable(double* btlPeriod, double* tiPeriod, double* gftPeriod)
{
    *btlPeriod = 8e-10;
    *tiPeriod = *btlPeriod * 4;
    *gftPeriod = *tiPeriod * 4;
}

void initBtl()
{
    TrigSupervisorLock hold;
    // Starts at word 1; this loop leaves word 0 alone.
    for (int k = 1; k < BTL_WRITABLE_WORDS; ++k) raxWrite(btl(BTL_ALLBTLREGS), 0, k, 0, nullptr);
    raxWrite(btl(BTL_BTLCLKREG), 0, 0, BTLCLK_POWER_ON, nullptr);
    raxWrite(btl(BTL_MISC1), 0, 0, 1, nullptr);
    // Word 8 was just cleared; the GTL's copy must follow or its next forced
    // trigger would restore the old main source.
    shadowUpdate(12, static_cast<uint32_t>(raxRead(btl(BTL_MTRIGCTRL), 0, 0)));
}

void initGtl()
{
    TrigSupervisorLock hold;
    writeGtl(GTL_ACQAMINITEN, 0);
    writeGtl(GTL_TSTRES, 0);
    writeGtl(GTL_TSTEN, 0);
    for (int e = 0; e < 6; ++e) {
        for (GtlRegisterIndex counter : {GTL_PRECNTR, GTL_DPTCNTR, GTL_MPTCNTR, GTL_ABENTR,
                                         GTL_DBECNTR, GTL_DBTCNTR, GTL_DELCNTR})
            writeGtl(counter, 0, e);
    }
    for (int e = 0; e < 4; ++e) writeGtl(GTL_EX1CNTR, 0, e);
    writeGtl(GTL_ACQCTRLREG, 4);   // end-of-holdoff interrupt disabled
    writeGtl(GTL_MWAIT, 4);
    writeGtl(GTL_DWAIT, 4);
    // Must follow the loop above, which zeroes member 0 of this counter.
    writeGtl(GTL_PRECNTR, 128, 0);
    writeGtl(GTL_MBTLBITSREG, 28);
    writeGtl(GTL_DBTLBITSREG, 29);
    writeGtl(GTL_BTLPMSAD, 27);
    for (GtlRegisterIndex bw : {GTL_BW1, GTL_BW2, GTL_BW3, GTL_BW4}) writeGtl(bw, 1);
    writeGtl(GTL_SCLKMODE, 0);
    for (GtlRegisterIndex p : {GTL_SCLK0P, GTL_SCLK1P, GTL_SCLK2P, GTL_SCLK3P, GTL_SCLK4P, GTL_SCLK5P})
        writeGtl(p, 0);
    writeGtl(GTL_SCLKINVLAT, 63);
}

void initDTCs()
{
    TrigSupervisorLock hold;
    for (int chip = 0; chip < 4; ++chip)
        raxWrite(dtcRegister(DTC_Schmitt), 0, chip, 1, nullptr);
    // Same values as in initGtl, so a run of initDTCs alone sets them too.
    for (GtlRegisterIndex bw : {GTL_BW1, GTL_BW2, GTL_BW3, GTL_BW4}) writeGtl(bw, 1);
    initializeDtcState(0);
}

void clearDravoc()
{
    writeGtl(GTL_DRAVOCRESET, 1);
    // Holds the reset active for the length of the loop. Setup calls this with the supervisor lock
    // held, so the wait must not become a sleep.
    spin(500000);
    writeGtl(GTL_DRAVOCRESET, 0);
}

void setupTrigSupervisor(intptr_t)
{
    using namespace trigcode;
    TrigSupervisorLock hold;
    initializeDtcState(0);
    initBtl();
    initGtl();
    initDTCs();
    clearDravoc();
    writeGtl(GTL_DRAVOCCTRLREG, 0xC0);

    // The selections come after the chip clears because initBtl zeroes BTL words 1 to 23 and would
    // wipe anything they had put there.
    setHoldoffTime(250e-9);
    for (int32_t event : {TRIG_EVENT_MAIN, TRIG_EVENT_DELAYED})
        selectSlopeForTrigger(event, TRIGslopePositive, WFMch1);
    for (int32_t event : {TRIG_EVENT_MAIN, TRIG_EVENT_DELAYED})
        selectTypeForTrigger(TRIG_CLASS_EDGE, event, WFMch1);
    for (int32_t event : {TRIG_EVENT_MAIN, TRIG_EVENT_DELAYED})
        selectSourceForTrigger(WFMch1, event, TRIG_CLASS_EDGE);
    for (int32_t event : {TRIG_EVENT_MAIN, TRIG_EVENT_DELAYED})
        selectCouplingForTrigger(TRIGdc, event);
    selectDelayTrigTypeUsage(TRIGdelayByTime, TRIGafterTime);
    setDelayTime(16e-9);
    selectTrigHoldoffType(TRIGholdoffByTime);
    for (int32_t source : {WFMch1, AUXtrigSrc, LINEtrigSrc})
        setLevelForSource(source, TRIG_EVENT_MAIN, 0.5);

    auto dac = [](DacRegisterIndex index, int member, int32_t code) {
        raxWrite(dacRegister(index), 0, member, code, nullptr);
    };
    dac(DAC_AuxBias, 0, 512);
    dac(DAC_MainTrigHysteresis, 0, 2250);
    dac(DAC_MainTrigHysteresis, 1, 2250);
    dac(DAC_DelayTrigHysteresis, 0, 2250);
    dac(DAC_DelayTrigHysteresis, 1, 2250);
    dac(DAC_ETLFast, 0, 800);
    dac(DAC_ETLFast, 1, 2048);
    dac(DAC_ETLSlow, 0, 800);
    dac(DAC_ETLSlow, 1, 2048);
    raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0, 2, nullptr);
}

void strobeDTCs()
{
    TrigSupervisorLock hold;
    // The 0 comes first so that the 1 is a rising edge even when the strobe already rests at 1,
    // which is how this function leaves it.
    writeGtl(GTL_DSTRB0, 0);
    writeGtl(GTL_DSTRB0, 1);
}

void programDtcForLogicTrigger()
{
    writeGtl(GTL_DSTRB0, 1);
}

void forceTrigger()
{
    writeGtl(GTL_FTRIGREG, 1);
}

void forcedTrigger()
{
    forceTrigger();
}

uint32_t flipBits(uint32_t x)
{
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        // Bit 15 - i moves to bit 8 + i, so 0x1200 (bits 12 and 9) becomes 0x4800 (bits 11 and
        // 14).
        if (x & (1u << (15 - i))) result |= 1u << (8 + i);
    }
    return result;
}

void wasteTime()
{
    spin(499999);
}
