// Calibration features of the simulated board (demux_cal_sim.h): which of a
// demultiplexer's two A/D converters writes each sample, each converter's offset
// from its DigOffset DAC and the back door, its gain from its DigReference DAC and
// the back door, and a back door that makes forced
// triggers fail for a number of armed frames, so that a calibration's retry after a
// time-out can be seen.
#include "demux_cal_sim.h"

#include <atomic>
#include <cmath>

#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"

namespace {

// The last arming whose forces are refused (-1: none).
std::atomic<int> refuseThrough{-1};

constexpr int kConverters = 8;
// Converters of demultiplexers A-D: first, second.
constexpr int kConverterOf[4][2] = {{2, 3}, {0, 1}, {6, 7}, {4, 5}};
// DAC chain index (chip x 16 + chip channel) of DigOffset element 0-7.
constexpr int kDigOffsetChainIndex[kConverters] = {16, 18, 20, 22, 0, 2, 4, 6};
// DigReference element 0-7: the converter's reference. Its power-on code 0xC00 gives
// gain 1; the gain goes as 1 / (fraction + 2), fraction = (code - 0x800) / 0x800.
constexpr int kDigReferenceChainIndex[kConverters] = {17, 19, 21, 23, 1, 3, 5, 7};
constexpr double kNominalReferenceTerm = 2.5;
constexpr int kDacMiddle = 0x800;
// DigOffset adds its volts ahead of the converter: a full-scale fraction is 32 codes
// of 8 bits at gain 1, and follows the converter's gain.
constexpr double kOffsetCodesPerFraction = 32.0;
constexpr unsigned kFirstOnly = 3;
constexpr unsigned kSecondOnly = 0;
constexpr acqboard::FieldPlace kInputConfig = acqboard::demuxField("INPUTCONFIG");

std::atomic<int> backDoorOffset[kConverters];
std::atomic<double> backDoorGainError[kConverters];

double gainOf(int atod)
{
    const int code = acqboard::frontEndDacValue(kDigReferenceChainIndex[atod]);
    // The chain's own power-on value: nothing loaded yet, the converter at its
    // nominal gain.
    const double f = code == kDacMiddle ? 0.5 : (code - kDacMiddle) / double(kDacMiddle);
    return kNominalReferenceTerm / (f + 2.0) * (1.0 + backDoorGainError[atod].load());
}

double offsetOf(int atod)
{
    const int dac = acqboard::frontEndDacValue(kDigOffsetChainIndex[atod]);
    const double f = (dac - kDacMiddle) / double(kDacMiddle);
    return f * kOffsetCodesPerFraction * gainOf(atod) + backDoorOffset[atod].load();
}

}  // namespace

void demuxCalSimRefuseForces(int armings)
{
    refuseThrough = armings > 0 ? acqboard::acqSideFramesArmed() + armings : -1;
}

void demuxCalSimSetAtoDOffset(int atod, int codes)
{
    for (int i = 0; i < kConverters; ++i)
        if (atod == -1 || atod == i)
            backDoorOffset[i] = codes;
}

void demuxCalSimSetAtoDGainError(int atod, double relative)
{
    for (int i = 0; i < kConverters; ++i)
        if (atod == -1 || atod == i)
            backDoorGainError[i] = relative;
}

double demuxCalSimAtoDGain(int atod) { return atod >= 0 && atod < kConverters ? gainOf(atod) : 1.0; }

double demuxCalSimAtoDOffset(int atod) { return atod >= 0 && atod < kConverters ? offsetOf(atod) : 0.0; }

namespace acqboard {

bool calForceRefused()
{
    const int last = refuseThrough.load();
    return last >= 0 && acqSideFramesArmed() <= last;
}

void calSimReset()
{
    refuseThrough = -1;
    demuxCalSimSetAtoDOffset(-1, 0);
    demuxCalSimSetAtoDGainError(-1, 0.0);
}

ConverterView converterViewOf(int demux)
{
    ConverterView v;
    const unsigned config = demuxFieldGet(demux, kInputConfig);
    const int first = kConverterOf[demux & 3][0];
    const int second = kConverterOf[demux & 3][1];
    v.offset[0] = offsetOf(config == kSecondOnly ? second : first);
    v.offset[1] = offsetOf(config == kFirstOnly ? first : second);
    v.gain[0] = gainOf(config == kSecondOnly ? second : first);
    v.gain[1] = gainOf(config == kFirstOnly ? first : second);
    return v;
}

}  // namespace acqboard

SHELL_FUNC(demuxCalSimRefuseForces);
SHELL_FUNC(demuxCalSimSetAtoDOffset);
SHELL_FUNC(demuxCalSimAtoDOffset);
SHELL_FUNC(demuxCalSimSetAtoDGainError);
SHELL_FUNC(demuxCalSimAtoDGain);
