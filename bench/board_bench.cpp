// The simulated board's acquisition side: one frame of N samples on each of the four
// channels, made (the front end programmed, with its noise) and written into the
// demultiplexers' memories, against a memcpy of the same bytes. Its cost must grow
// with the record and no faster, so that the ratio stays flat as N grows.
#include <cstring>
#include <vector>

#include "acqboard.h"
#include "bench_support.h"
#include "demux_acq_sim.h"
#include "demux_board.h"
#include "demux_dsp_sim.h"
#include "front_end_sim.h"
#include "serial_ports.h"
#include "vxsim.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr UINT32 kGtl = ACQBOARD_GTL_BASE;
constexpr UINT32 kFrameStart = 1024;
constexpr UINT32 kDecimation = 50;   // 20 ns a sample

UINT32 busLoad(UINT32 a) { return __builtin_bswap32(acqboardBusLoad(a)); }
void busStore(UINT32 a, UINT32 v) { acqboardBusStore(a, __builtin_bswap32(v)); }

// A field of all four demultiplexers at once (their broadcast window).
void setAll(FieldPlace f, UINT32 value)
{
    const UINT32 word = (busLoad(ACQBOARD_DIGA_BASE + 4 * f.word) & ~f.mask()) | ((value << f.bit) & f.mask());
    busStore(ACQBOARD_DEMUX_BROADCAST + 4 * f.word, word);
}

void acqInit(bool high) { busStore(kGtl + 4 * 0x45, high ? 1 : 0); }

// One DAC-chain load: value for chip channel `index`, the other chips' channel 0 at
// its power-on value.
void loadFrontEndDac(int index, UINT32 value)
{
    for (int chip = 0; chip < 4; ++chip) {
        const UINT32 word = chip == index / 16 ? UINT32((index % 16) << 12 | value) : 0x800;
        for (int b = 15; b >= 0; --b)
            busStore(kGtl + 4 * 204, ((word >> b) & 1) << 7);
    }
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 0);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 1u << 6);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 0);
}

// The frame's bytes per demultiplexer: N samples in whole 32-byte gate blocks.
UINT32 frameBytes(int64_t samples) { return static_cast<UINT32>((samples + 31) / 32 * 32); }

// A board whose four channels are programmed, sampling every 20 ns, with a frame of
// `bytes` armed by hand on each demultiplexer.
void setUpBoard(UINT32 bytes)
{
    vxsimClockManual(false);
    acqboardSerialReset();
    demuxDspSimReset();
    demuxAcqSimReset();
    demuxAcqSimSetAutoFrames(false);
    frontEndSimReset();
    acqInit(true);
    for (int index : {63, 59, 55, 51})   // the channels' varigain DACs
        loadFrontEndDac(index, 0x900);
    setAll(demuxField("DFACTLSBS"), kDecimation);
    setAll(demuxField("DFACTMSBS"), 0);
    setAll(demuxField("DECIMODE"), 0);
    const UINT32 first = kFrameStart / 32, last = (kFrameStart + bytes - 32) / 32;
    setAll(demuxField("AGSTARTMSB"), first >> 16);
    setAll(demuxField("AGSTARTLSB"), first & 0xFFFF);
    setAll(demuxField("AGSTOPMSB"), last >> 16);
    setAll(demuxField("AGSTOPLSB"), last & 0xFFFF);
    for (int k = 0; k < 4; ++k)   // the memories in place: they grow on their first write
        demuxAcqSimPoke(k, kFrameStart + bytes - 2, 0);
}

void BoardFrameFill(benchmark::State& state)
{
    const UINT32 bytes = frameBytes(state.range(0));
    setUpBoard(bytes);
    if (frontEndSimProgrammed(0) != 1) {
        state.SkipWithError("the front end did not take the loads");
        return;
    }
    constexpr UINT16 kMark = 0x7F7F;
    demuxAcqSimPoke(3, kFrameStart + bytes - 2, kMark);
    for (auto _ : state) {
        const int before = demuxAcqSimFramesAcquired();
        acqInit(false);
        const bool done = demuxAcqSimTrigger();
        acqInit(true);
        if (!done || demuxAcqSimFramesAcquired() != before + 1) {
            state.SkipWithError("the armed frame did not complete");
            break;
        }
        // The last word of demultiplexer D's frame was written over the mark: two
        // codes of 255, which the sine of 30 codes about the middle never gives.
        if (demuxAcqSimPeek(3, kFrameStart + bytes - 2) == kMark) {
            state.SkipWithError("the frame's words were not written");
            break;
        }
        demuxAcqSimPoke(3, kFrameStart + bytes - 2, kMark);
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 4.0 * bytes,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BoardFrameFill)->Arg(500)->Arg(5000)->Arg(50000)->Arg(500000)->Arg(4000000);

void BoardFrameFillBaseline(benchmark::State& state)
{
    const size_t bytes = 4 * static_cast<size_t>(frameBytes(state.range(0)));
    std::vector<unsigned char> from(bytes), to(bytes);
    for (size_t i = 0; i < bytes; ++i)
        from[i] = static_cast<unsigned char>(i * 37u);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("memcpy of the four frames' bytes");
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * bytes, benchmark::Counter::kIsRate);
}
BENCHMARK(BoardFrameFillBaseline)->Arg(500)->Arg(5000)->Arg(50000)->Arg(500000)->Arg(4000000);

}  // namespace

MVL_BENCHMARK_MAIN()
