// The DSP program images: each program is a list of segments {DSP byte address,
// length in 16-bit words, the words}, ended by a null pointer. The first segment of
// every image starts at byte address 0 with the mark 0xD5B0, the program's number
// and the number of words that follow in that segment; the simulated DSPs know the
// loaded program by them.
#pragma once
#include <cstdint>

struct DspSegment {
    uint32_t address;   // DSP byte address
    uint32_t length;    // 16-bit words
    const uint16_t* words;
};
using DspProgram = const DspSegment* const*;

constexpr uint16_t DSP_PROG_MARK = 0xD5B0;

// Program names, the index of dspProgList.
enum DspProgName : int32_t {
    RT_TIME_SCALE_DSP_PROG,
    ET_TIME_SCALE_DSP_PROG,
    PK_DET_TIME_SCALE_DSP_PROG,
    RT_MAX_PIX_DSP_PROG,
    ET_MAX_PIX_DSP_PROG,
    PK_DET_MAX_PIX_DSP_PROG,
    XY_DIAG_DSP_PROG,
    XY_MAX_PIX_DSP_PROG,
    TRIG_NIB_DIAG_DSP_PROG,
    RT_MAX_PIX_ROLLING_DSP_PROG,
    ACQ_ENGINE_DSP_PROG,
    INVALID_DSP_PROG
};
constexpr int DSP_PROG_ACQ_ENGINE_ALL_SEGS = ACQ_ENGINE_DSP_PROG;   // the one-splat acquisition engine
// The self-test program carries the number after the named ones.
constexpr uint16_t DSP_TEST_PROG_NUMBER = INVALID_DSP_PROG;

extern const DspSegment* const rtTimeScaleAllSegs[];
extern const DspSegment* const etTimeScaleAllSegs[];
extern const DspSegment* const pkDetTimeScaleAllSegs[];
extern const DspSegment* const rtMaxPixAllSegs[];
extern const DspSegment* const etMaxPixAllSegs[];
extern const DspSegment* const pkDetMaxPixAllSegs[];
extern const DspSegment* const xyDiagProgAllSegs[];
extern const DspSegment* const xyMaxPixAllSegs[];
extern const DspSegment* const dspForTrigNibDiagAllSegs[];
extern const DspSegment* const rtMaxPixRollingAllSegs[];
extern const DspSegment* const acqEngineAllSegs[];
extern const DspSegment* const dspTestCodeAllSegs[];

extern const DspProgram dspProgList[INVALID_DSP_PROG];

// Byte address of the self-test program's action word.
constexpr uint32_t DSP_actionWord = 0x159A;
