// Stored DSP program images, loaded into acquisition memory at byte address 0 by
// dspLoadNamedProgToAcqMem. An image is 16-bit words: the mark 0xD5B0, the program
// number, the body length n, then the n body words.
#pragma once
#include <cstdint>

constexpr int DSP_PROG_QTY = 12;
constexpr uint16_t DSP_PROG_MARK = 0xD5B0;
constexpr int DSP_PROG_ACQ_ENGINE_ALL_SEGS = 10;   // the one-splat acquisition engine

struct DspProgImage {
    const uint16_t* words;
    int count;   // words of the whole image, header included
};

// Image of program prog (0 to DSP_PROG_QTY - 1).
DspProgImage dspProgImage(int prog);
