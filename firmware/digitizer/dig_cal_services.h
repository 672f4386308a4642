// What the digitizer's calibrations need from the modules above them: the
// calibrations' blocking acquisitions and channel records (acquisition) and the
// vertical path's set-up for the interleave calibration (vertical). Those modules
// register their functions here; a calibration finding one missing fails cleanly.
#pragma once
#include <cstdint>

struct DigCalServices {
    // Forced acquisition: 0 completed, -1 timed out.
    int32_t (*forceTrigger)();
    // The last acquired record of channel chan (0-3) in connection mode `connection`,
    // into buffer (tSetup.acqRecordPoints samples); null when there is none.
    int16_t* (*channelRecord)(int32_t chan, int32_t connection, int32_t ratio, int32_t align, int16_t* buffer);
    // Feeds the calibration signal (1: the internal oscillator) to the channels.
    void (*interleaveSetup)(int32_t source);
    // Takes the calibration signal off and puts the channels back on their set-up.
    void (*interleaveEnd)();
};

extern DigCalServices digCalServices;
