/*
 * Builds the DSP program images as compile-time constants and lists the named ones in dspProgList.
 * segmentWords computes the contents, kWords gives them storage, kSegment ties them to an address
 * and length, and the null-ended lists group segments into programs for the loader to walk.
 */
#include "digitizer/dsp_programs.h"

#include <array>
#include <cstddef>

namespace {

// Segment words: the mark at the head of a program's first segment, then filler
// that differs by program, segment and word, so that a load that lands wrong shows.
template <size_t N>
constexpr std::array<uint16_t, N> segmentWords(uint16_t prog, uint16_t segment, bool head)
{
    std::array<uint16_t, N> w{};
    // The cast wraps the result to 16 bits. Word 3 of program 1, segment 0 is 0x1000 ^ 0x1DA9 ^
    // 0x5A5 = 0x080C.
    for (size_t i = 0; i < N; ++i)
        w[i] = static_cast<uint16_t>((prog << 12) ^ (segment << 9) ^ (i * 0x9E3u) ^ 0x5A5u);
    if (head && N >= 3) {
        w[0] = DSP_PROG_MARK;
        w[1] = prog;
        // The count leaves out the three header words: a 400-word segment stores 397.
        w[2] = static_cast<uint16_t>(N - 3);
    }
    return w;
}

template <uint16_t Prog, uint16_t Segment, size_t N>
constexpr std::array<uint16_t, N> kWords = segmentWords<N>(Prog, Segment, Segment == 0);

// The pointer stays valid because kWords has static storage.
template <uint16_t Prog, uint16_t Segment, uint32_t Address, size_t N>
constexpr DspSegment kSegment{Address, N, kWords<Prog, Segment, N>.data()};

}  // namespace

const DspSegment* const rtTimeScaleAllSegs[] = {&kSegment<0, 0, 0, 400>, nullptr};
const DspSegment* const etTimeScaleAllSegs[] = {&kSegment<1, 0, 0, 283>, nullptr};
const DspSegment* const pkDetTimeScaleAllSegs[] = {&kSegment<2, 0, 0, 391>, nullptr};
const DspSegment* const rtMaxPixAllSegs[] = {&kSegment<3, 0, 0, 164>, nullptr};
const DspSegment* const etMaxPixAllSegs[] = {&kSegment<4, 0, 0, 249>, nullptr};
const DspSegment* const pkDetMaxPixAllSegs[] = {&kSegment<5, 0, 0, 177>, nullptr};
const DspSegment* const xyDiagProgAllSegs[] = {&kSegment<6, 0, 0, 31>, nullptr};
const DspSegment* const xyMaxPixAllSegs[] = {&kSegment<7, 0, 0, 106>, nullptr};
const DspSegment* const dspForTrigNibDiagAllSegs[] = {&kSegment<8, 0, 0, 16>, nullptr};
const DspSegment* const rtMaxPixRollingAllSegs[] = {&kSegment<9, 0, 0, 164>, nullptr};
const DspSegment* const acqEngineAllSegs[] = {&kSegment<10, 0, 0, 337>, nullptr};
// Segments must not overlap: the third holds 610 words, so it covers 0x86 to 0x549 and ends before
// 0x54E.
const DspSegment* const dspTestCodeAllSegs[] = {
    &kSegment<DSP_TEST_PROG_NUMBER, 0, 0x0, 13>,   &kSegment<DSP_TEST_PROG_NUMBER, 1, 0x1E, 2>,
    &kSegment<DSP_TEST_PROG_NUMBER, 2, 0x86, 610>, &kSegment<DSP_TEST_PROG_NUMBER, 3, 0x54E, 1>,
    &kSegment<DSP_TEST_PROG_NUMBER, 4, 0x550, 1>,  &kSegment<DSP_TEST_PROG_NUMBER, 5, 0x558, 2377>,
    nullptr};

// The order must follow DspProgName, which is the index. A name without an entry would leave a
// null program that the loader dereferences.
const DspProgram dspProgList[INVALID_DSP_PROG] = {
    rtTimeScaleAllSegs, etTimeScaleAllSegs, pkDetTimeScaleAllSegs, rtMaxPixAllSegs,
    etMaxPixAllSegs,    pkDetMaxPixAllSegs, xyDiagProgAllSegs,     xyMaxPixAllSegs,
    dspForTrigNibDiagAllSegs, rtMaxPixRollingAllSegs, acqEngineAllSegs,
};
