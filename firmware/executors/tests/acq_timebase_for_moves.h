// What the timebase writes before a cycle so that the real-time mover moves records
// from the simulated board: a sample interval, the trigger interpolator's
// calibration matching the board, 16-bit points without interleave, and the
// digitizer acquiring each channel. The acquisition count the mover keeps
// (acqStats.acqCount) is the one shown to the user: the reset pass after a batch
// and the end of a preview start it again, so it tells nothing about what was
// written since; the creation time of the last acquisition written does.
#pragma once
#include <cstdint>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/ti_limits.h"
#include "acqproc_sim.h"
#include "demux_acq_sim.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace acqtest {

// The registers and the DAC chains the timebase writes after each batch (the
// interpolator controls are DACs whose loads wait for the acquisitions to settle),
// and the co-processor its clock-reference changes talk to. Every device starts at
// its power-on values, as the start-up leaves it: the sample-clock set-up reads the
// synthesiser's reference divider back.
inline void initTimebaseHardware()
{
    acqprocSimInstall();
    raxInit();
    initSysWaiter();
    raxInitializeDevices(false);
    initDaculator(theChains, 1);
}

inline void setUpTimebaseForMoves()
{
    tSetup.siVal = 2.5e-10f;
    const double s = tSetup.siVal;
    tSetup.btlStep = s;
    tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * s;
    tSetup.bytesPerPoint = 2;
    tSetup.decimation = 1;
    tSetup.deciIlvRatio = 1;
    tSetup.ilvRatio = 1;
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch)
        tSetup.chanDemuxIds[ch][0] = 1 << ch;
    for (auto& set : cc_acqTICons)
        for (TiCalEntry& e : set) {
            e = TiCalEntry{};
            e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
            e.gain = 32767;
        }
    assignTIcalScaling(0, 0);
}

// The creation time of the last acquisition written into the slots: a new one with
// each written acquisition, none with a preview.
inline uint64_t lastWrittenCreation() { return currTimeOfCreation(); }

}  // namespace acqtest
