// What a mask test tells the outside world when it fails and when it completes:
// the bell, an AUX output pulse, a service request, a time-stamp report file, the
// failing waveform saved, acquisitions stopped or a hard copy. Runs in the display
// executor's task (the shell diagnostics in the shell's).
#pragma once
#include <cstdint>

class WfmFacade;
struct TimeStamp;

// What the report reads of the mask display and the hit counter.
struct MaskReportInputs {
    uint32_t source;        // the mask source's waveform enumeration
    uint32_t autofitMode;
    uint32_t marginMode;
    float marginPercent;
    int32_t vertices[16];   // per segment; below 1 for none
    uint64_t segmentHits[16];
    uint64_t totalHits;
};

// What the notifications read or reach outside the mask test, replaceable by a
// test's own.
struct MaskNotifyServices {
    void (*reportInputs)(MaskReportInputs* out);
    int32_t (*localTime)();         // realDateTime_currentLocalTime, check-point view
    int16_t (*timeZone)();          // realDateTime_timeZone, working view
    uint32_t (*maskSelection)();    // mask_selection, check-point view
    // The database's full name of an enumeration value into out (128 bytes).
    void (*fullName)(uint32_t value, char* out);
    void (*reportError)(uint32_t errorNumber);   // to the remote interface's status
    uint32_t (*saveWaveform)(WfmFacade* wfm, const char* path, uint32_t wfmEnum);
};
extern MaskNotifyServices maskNotifyServices;
void maskNotifyServicesDefaults();

// The saved AUX source while the software strobe is forced.
extern int32_t oldStrobeMode;

void maskTest_violationThresholdExceeded(WfmFacade* wfm);
// The completion's notifications: bell, AUX pulse, service request, as enabled.
void maskTest_notifyCompletion();

// One value as a batch of its own on the immediate up-data sender.
void maskTest_publishOne(uint32_t id, uint32_t value);
void maskTest_ringBell();
void maskTest_sendAuxSignal();
void makeAuxOutPulsePositive();
void makeAuxOutPulseNegative();
void repetitiveAuxOutPulse(intptr_t n);
void pelnorSoftStrobe(bool on);
// 100: failure (error 61), 200: completion (error 60).
void maskTest_sendSRQ(int kind);
void maskTest_stopAcquisitions();
void maskTest_resumeAcquisitions();
void maskTest_TurnOffTest();
void maskTest_saveTimeStamp(const TimeStamp* ts, const char* path);
uint32_t maskTest_saveWaveform(WfmFacade* wfm, const char* path);
void maskTest_doHardCopy();
// dir, the date-time name of when and ext into out (128 bytes); returns when. A
// directory too long for the buffer gives an empty out.
int32_t maskTest_formUniqueFilename(char* out, int32_t when, const char* dir, const char* ext);
void maskTest_setNotificationsOnFailure(intptr_t bits);

// The display side's end of a mask test's hard copy: with the resume flag set,
// acquisitions run again and the flag is cleared.
void maskTest_hardCopyDone();
