// The hardware inventory: what the firmware runs on, taken once at start-up into
// one record that other modules read directly. Each field is computed on demand,
// the fields it depends on first; a dependency cycle is an assertion.
#pragma once
#include <cstdint>

#include "vxWorks.h"

#define NOTINIT (-1)    // not computed yet
#define CIRCULAR (-2)   // being computed
// The two character fields: first byte 0 not computed, 0xFE being computed.
#define HW_CHAR_NOTINIT 0x00
#define HW_CHAR_CIRCULAR 0xFE

struct HwAccountType {
    int32_t Cpu_timerInterval;       // kernel clock tick in microseconds
    int16_t Acq_numChannels;
    int16_t Acq_numDigitizers;
    int32_t Acq_nvMemSize;
    int32_t Acq_memActual;           // demultiplexer DSP memory, bytes
    int32_t Cpu_memActual;           // processor memory, bytes
    int32_t Dsy_ASICRevision;
    int32_t Acq_procVersion;
    uint8_t Cpu_ethernetAddr[6];
    int32_t Acq_boardID;             // 255: not a known board
    int32_t Acq_bandwidth;           // MHz
    int32_t Acq_sampleRate;          // MS/s
    int16_t Acq_has1MOhmPath;
    int16_t Acq_has50OhmPath;
    int32_t systemWfmMemSize;        // bytes for the waveform memory
    char Scope_config[64];           // model text
    int32_t Acq_demuxASICRevision;
    int32_t PAI_ASICRevision;
    int16_t Cpu_boardId;
    int16_t Cpu_boardIdOpt;
    int16_t Acq_hasOpticalRR;
    int16_t Scope_allowsComm;
    int16_t Trig_hasClockRecovery;
    int16_t Scope_allowsVideo;
    int16_t Scope_allowsExtRef;
};

extern HwAccountType hwAccount;

// Overrides from the shell or the start-up script, effective when set before
// hwAccount_init. BoardIdOverride >= 0: its low 4 bits are the board id. The
// others, when not -1: their low 16 bits are the field's value.
extern int32_t BoardIdOverride;
extern int32_t OpticalConverterOverride;
extern int32_t VideoTriggerOverride;
extern int32_t ExtRefOverride;

// Start-up entry: computes every field still NOTINIT.
void hwAccount_init();

// One probe per field, each storing its field.
void probeCpu_timerInterval();
void probeAcq_memActual();
void probeCpu_memActual();
void probeDsy_ASICRevision();
void probeAcq_procVersion();
void probeCpu_ethernetAddr();
void probeAcq_boardID();
void probeAcq_bandwidth();
void probeAcq_sampleRate();
void probeAcq_has1MOhmPath();
void probeAcq_has50OhmPath();
void probesystemWfmMemSize();
void probeScope_config();
void probeAcq_demuxASICRevision();
void probePAI_ASICRevision();
void probeCpu_boardId();
void probeCpu_boardIdOpt();
void probeAcq_hasOpticalRR();
void probeScope_allowsComm();
void probeTrig_hasClockRecovery();
void probeScope_allowsVideo();
void probeScope_allowsExtRef();

// Raw register reads: GTL "BRDID" (or the override), display "DGMask",
// demultiplexer "VERSION".
int32_t hwAccount_probeAcq_boardID();
int32_t hwAccount_probeDsy_ASICRevision();
int32_t hwAccount_probeAcq_demuxASICRevision();

void getEthernetAddress(uint8_t* buffer);   // 6 bytes of unit 0

// Demultiplexer DSP memory test; dsp is 1, 2, 4 or 8 (demux A to D). memPoke moves
// the cell's first byte: direction 1 writes it to the DSP word and reads the word
// back, 0 only reads; a read leaves the word's low byte in the cell's first byte.
int memPoke(UINT32 address, int direction, uint8_t* cell, int dsp);
// 0 memory works at address, 2 address mirrors base, 1 failure or address >= end.
int rdWrTest(UINT32 address, UINT32 base, UINT32 end, UINT16 pattern, UINT16 mask, int dsp);
// The highest working byte address above start, relative to start.
UINT32 diagMemBoundary(UINT32 start, UINT32 end, int dsp);
