#include "digitizer/dsp_programs.h"

#include "platform/sys_assert.h"

namespace {

// The simulated DSPs run a program by its number (the image header); the bodies
// only mark the program.

constexpr uint16_t kProg0[] = {DSP_PROG_MARK, 0, 2, 0x0000, 0x0F00};
constexpr uint16_t kProg1[] = {DSP_PROG_MARK, 1, 2, 0x0001, 0x0F00};
constexpr uint16_t kProg2[] = {DSP_PROG_MARK, 2, 2, 0x0002, 0x0F00};
constexpr uint16_t kProg3[] = {DSP_PROG_MARK, 3, 2, 0x0003, 0x0F00};
constexpr uint16_t kProg4[] = {DSP_PROG_MARK, 4, 2, 0x0004, 0x0F00};
constexpr uint16_t kProg5[] = {DSP_PROG_MARK, 5, 2, 0x0005, 0x0F00};
constexpr uint16_t kProg6[] = {DSP_PROG_MARK, 6, 2, 0x0006, 0x0F00};
constexpr uint16_t kProg7[] = {DSP_PROG_MARK, 7, 2, 0x0007, 0x0F00};
constexpr uint16_t kProg8[] = {DSP_PROG_MARK, 8, 2, 0x0008, 0x0F00};
constexpr uint16_t kProg9[] = {DSP_PROG_MARK, 9, 2, 0x0009, 0x0F00};
// One-splat engine: frame loop over R1 20-26 and 30, trigger record per frame,
// count in R1 35, sequence-done status.
constexpr uint16_t kProg10[] = {DSP_PROG_MARK, 10, 6, 0x000A, 0x1420, 0x1521, 0x1622, 0x2335, 0x0F00};
constexpr uint16_t kProg11[] = {DSP_PROG_MARK, 11, 2, 0x000B, 0x0F00};

template <int N>
constexpr DspProgImage imageOf(const uint16_t (&words)[N])
{
    static_assert(N >= 3);
    return {words, N};
}

constexpr DspProgImage kImages[DSP_PROG_QTY] = {
    imageOf(kProg0), imageOf(kProg1), imageOf(kProg2),  imageOf(kProg3),
    imageOf(kProg4), imageOf(kProg5), imageOf(kProg6),  imageOf(kProg7),
    imageOf(kProg8), imageOf(kProg9), imageOf(kProg10), imageOf(kProg11),
};

}  // namespace

DspProgImage dspProgImage(int prog)
{
    SYS_ASSERT(prog >= 0 && prog < DSP_PROG_QTY);
    return kImages[prog];
}
