// Segmented acquisition seen by the display: the frame of a waveform that is shown
// (and measured), and the read-out of the two frames' trigger time stamps (the
// selected frame of the read-out waveform, the reference frame of the reference
// read-out waveform), read while the waveforms are drawn and sent up together on
// the fast up-data queue. The display executor's task only.
#pragma once
#include <cstdint>

struct DsyWorkList;
class WfmFacade;

struct TrevanishTSreadOutData {
    int32_t selGmtSeconds;
    int32_t refGmtSeconds;
    double selFracSeconds;
    double refFracSeconds;
};
extern TrevanishTSreadOutData dsyTrevanishTSreadOut;
// A read-out is due (set by the slow timer while segmented).
extern int32_t dsyTrevanishReadOutUpdateNeeded;
// The fractional-second read-outs last cleared by the acquisition-mode sync
// (0 selected, 1 reference; NaN: none).
extern double dsyTrevanishReadOutValue[2];

// The frame to show of a waveform: 0 outside segmented acquisition or for a set
// that is not segmented, else the selected reference or live frame, at most the
// last acquired one.
uint16_t dsyTrevanishNumber(const WfmFacade* waveform);

// The slow timer, while segmented: a read-out is due.
void dsySyncTrevanishTSreadOut();
// At the start of a live frame: when a read-out is due, arms switches 2 and 3,
// unless a pair that must be sent together is still outstanding.
void dsyTrevanishArmReadOuts();
// While a waveform is planned: job 3 for the read-out waveform, job 4 for the
// reference read-out waveform.
void dsyTrevanishROWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform);
// Jobs 3 and 4: reads the waveform's time stamp and sends both once the pair is
// complete (or at once when they need not go together).
void dsyCondUpmapTrevanishTSreadOut(const WfmFacade* waveform, int32_t job);
void dsyGetTrevanishTimestamp(const WfmFacade* waveform, int32_t job);
// Sends the four values under one lock of the fast queue, while segmented.
void dsyUpmapTrevanishTSreadOut();

// Everything as at load. For tests.
void dsyTrevanishReset();
