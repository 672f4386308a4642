// Internal: the demultiplexers' register files, their DSPs and the acquisition side
// of the simulated board, as they reach one another. All of it lives under one lock;
// the hooks below are called with it held and must not call the PAI.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "acqboard_btl_regs.h"
#include "acqboard_demux_regs.h"

namespace acqboard {

std::recursive_mutex& demuxLock();

// Where a field of the register rows sits; found by its name so that the rows may
// move a field without the board following by hand.
struct FieldPlace {
    uint32_t word, bit, width, members;
    constexpr uint32_t mask() const { return (width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1) << bit; }
};

namespace rows {
struct Named {
    std::string_view name;
    FieldPlace place;
};
#define ACQBOARD_NAMED_ROW(name, word, bit, width, members, slot, kind, attributes, initial, names) \
    Named{#name, FieldPlace{word, bit, width, members}},
inline constexpr Named demux[] = {ACQBOARD_DEMUX_REGISTERS(ACQBOARD_NAMED_ROW)};
inline constexpr Named btl[] = {ACQBOARD_BTL_REGISTERS(ACQBOARD_NAMED_ROW)};
#undef ACQBOARD_NAMED_ROW

template <size_t N>
constexpr FieldPlace find(const Named (&table)[N], std::string_view name)
{
    for (const Named& n : table)
        if (n.name == name)
            return n.place;
    throw "no register row of that name";   // a compile-time error in constant evaluation
}
}  // namespace rows

constexpr FieldPlace demuxField(std::string_view name) { return rows::find(rows::demux, name); }
constexpr FieldPlace btlField(std::string_view name) { return rows::find(rows::btl, name); }

// Register files (register_files.cpp). demux 0-3. A field set by the board shows in
// both the latch and the status bits, so it reads back whatever kind the row has.
uint32_t demuxWordRead(int demux, uint32_t word);
uint32_t demuxFieldGet(int demux, FieldPlace f, uint32_t member = 0);
void demuxFieldSet(int demux, FieldPlace f, uint32_t value, uint32_t member = 0);
uint32_t btlFieldGet(FieldPlace f);
void btlFieldSet(FieldPlace f, uint32_t value);

// True while the store being told came through the broadcast window.
bool demuxStoreIsBroadcast();
// Told every store the processor makes into a demultiplexer register file (the
// broadcast window tells each of the four), with the word before and after.
void demuxStored(int demux, uint32_t word, uint32_t before, uint32_t after);
// Asked first on every load of a demultiplexer register word (demux -1: the
// broadcast window); true when the acquisition side answers it.
bool demuxLoad(int demux, uint32_t word, uint32_t* value);
// A processor's load of a demultiplexer register word as a stuck register bit of the
// diagnostics' back door leaves it (demux_diag_sim.cpp).
uint32_t diagRegisterRead(int demux, uint32_t word, uint32_t value);

// The time-stamp counters (demux_clock_sim.cpp): the counter now (48 bits), back to
// 0 at the reset; told every store to latch the counters on the strobe.
uint64_t demuxClockNow();
void demuxClockReset();
void demuxClockStored(int demux, uint32_t word, uint32_t before, uint32_t after);

// DSPs (demux_dsp_sim.cpp), for the acquisition side.
uint16_t dspMemRead(int demux, uint32_t byteAddress);
void dspMemWrite(int demux, uint32_t byteAddress, uint16_t value);
// count words from byteAddress on, as dspMemWrite of each in turn.
void dspMemWriteWords(int demux, uint32_t byteAddress, const uint16_t* words, size_t count);
// The word was last written through the DSP's port, in the DSP's byte order: its
// low byte is the sample of the even address.
bool dspWordFromPort(int demux, uint32_t byteAddress);
uint32_t dspRegisterValue(int demux, int reg);
// What was last stored to demultiplexer word 0x10-0x16 (the DSP side latches them).
uint32_t dspLatchedWord(int demux, uint32_t word);
uint32_t dspR1Value(int demux, int r);
void dspSetR1(int demux, int r, uint32_t value);
bool dspGoOverride(int demux);   // demuxDspSimSetRunning

// The acquisition side (demux_acq_sim.cpp), for the DSPs.
uint32_t demuxStatus(int demux);                   // STATUS as the processor reads it
void dspProgramStarted(int demux, int program);    // command 0x0500
void dspWasReset(int demux);                       // DSPCTRL reset pulse
void acqSideInstall();
// Bits of the trigger logic's words that the acquisition side drives (interpolator
// counts, free running, latched auto trigger).
uint32_t gtlStatusMask(uint32_t busAddress);
// After a processor store into a demultiplexer word, with the lock released: tells
// the PAI what the store changed (the done line, a DMA window opened).
void afterDemuxStore();
// A load of the PLL and A/D converter chain carried these converter words
// (serial_ports.cpp); their track/hold multiplexer codes say which channel each
// demultiplexer digitizes. Called without any board lock held.
void converterWordsLoaded(uint32_t element0, uint32_t element1);
// The earlier trigger-sequencing back door (acq_trigger_sim.h). Its reset makes the
// done report independent of the firmware's done-interrupt enable.
void acqSideReset(bool legacyReports);
bool acqSideArmed();
int acqSideFramesArmed();
// True while the calibration back door refuses forced triggers (demux_cal_sim.h).
bool calForceRefused();
// The calibration back doors back to none (demuxAcqSimReset).
void calSimReset();
// The A/D converters of a demultiplexer as its INPUTCONFIG and their offsets make
// them now (demux_cal_sim.h), taken once per frame: sample(0, level) is what the
// converter writing a word's high byte makes of an input level (in codes, not
// rounded: the converter rounds once), sample(1, level) the one writing its low byte.
struct ConverterView {
    double offset[2] = {0.0, 0.0};   // in codes, added after the gain
    double gain[2] = {1.0, 1.0};   // about the middle code
    uint8_t sample(int half, double level) const
    {
        const double scaled = 128.0 + (level - 128.0) * gain[half & 1] + offset[half & 1];
        // Rounded half away from zero as lround, here without a library call a sample.
        if (!(scaled > -1.0e9 && scaled < 1.0e9)) {
            const long v = std::lround(scaled);
            return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        long v = static_cast<long>(scaled);
        const double rest = scaled - static_cast<double>(v);   // exact
        v += static_cast<long>(rest >= 0.5) - static_cast<long>(rest <= -0.5);
        return static_cast<uint8_t>(std::min(std::max(v, 0L), 255L));
    }
};
ConverterView converterViewOf(int demux);
// What a demultiplexer writes into its acquisition memory for a converter's
// offset-binary code: the code with its top bit inverted, a two's-complement byte
// (middle 0), so that the byte in a record word's high half is the signed level.
constexpr uint8_t storedSample(uint8_t code) { return static_cast<uint8_t>(code ^ 0x80); }
bool acqSideCompleteFrame();
// Test hook: the frames' words made one sample at a time, as the model reads (the
// reference the bulk form the board uses must match), or in bulk again.
void demuxFramesPerSample(bool on);

// For the roll model (demux_roll_sim.cpp), with the lock held: whether the init line
// is released, the decimation factor demultiplexer k samples with, and sample t of
// its input at decimation d (the sine, or a pattern's base + step x t).
bool acqInitReleased();
int64_t demuxDecimation(int k);
uint8_t rollInputSample(int k, int64_t t, int64_t d);
// Tells the PAI the acquisition-board lines (done bits, point available); never with
// the demux lock held.
void syncAcqBoardLines();

// The diagnostic sources (demux_diag_sim.cpp), called with the lock held: told
// every store, asked on address-counter loads, and shown every word the DMA window
// delivers from a byte address (a dropped memory bit). The acquisition side sets
// STATUS bits for them and tells the channel a demux digitizes (0-3).
void diagStored(int demux, uint32_t word, uint32_t before, uint32_t after);
bool diagLoad(int demux, uint32_t word, uint32_t* value);
uint16_t diagDmaWord(int demux, uint32_t byteAddress, uint16_t word);
void setDemuxStatusBits(int demux, uint32_t set, uint32_t clear);
// DIAGREG's ACQINTIGN is IGNORE: the demux takes no part in the trigger logic's
// frames (their memory and status), as during a forced acquisition.
bool diagIgnoresFrames(int demux);
// A frame of the trigger logic latched demux k's address counter: a forced
// acquisition before it no longer answers the counter's loads.
void diagFrameLatched(int demux);
int acqChannelOf(int demux);

// The trigger nibble (trigger_test_mode_sim.cpp), with the lock held: demux k
// latches into AGSTARTLSB bits 0-3 the nibble the GTL II compensation sends while
// it is on (CC_ON): bits 6-8 of adder entry 1 x multiplier entry 1 (16-bit entries,
// low byte first), bit 8 copied into bit 3; 0 while it is off.
void latchTriggerNibble(int demux);

// The fast raster machines (demux_raster_sim.cpp), called with the lock held.
void rasterReset();
void rasterStored(int demux, uint32_t word, uint32_t before, uint32_t after);
bool rasterLoad(int demux, uint32_t word, uint32_t* value);
// The fast raster maps: a DSP started a program (-1: it was reset), the DSP's
// acquisition counter (register 0x22) loaded and read, STATUS bit 6 (the count
// semaphore) while the demux rasters, and the map words the PAI's channel A takes
// when no acquisition window feeds it.
void rasterDspProgram(int demux, int program);
void rasterCounterLoaded(int demux);
uint32_t rasterAcqCounter(int demux, uint32_t loaded);
uint32_t rasterStatus(int demux, uint32_t status);
void rasterFeed(std::vector<uint8_t>& bytes, size_t most);

// The roll model (demux_roll_sim.cpp), called with the lock held.
void rollReset();
// Any demultiplexer has BREGROLL ENABLE and FGO 1: a release of the init line rolls
// rather than arming a frame.
bool rollWanted();
// The init line, BREGROLL or FGO changed: demultiplexers start or stop rolling.
void rollReevaluate();
void rollStored(int demux, uint32_t word, uint32_t before, uint32_t after);
bool rollLoad(int demux, uint32_t word, uint32_t* value);
// A point-available interrupt is latched on a demultiplexer whose PTAVAIL_INTEN is set.
bool rollPointAvailWanted();

}  // namespace acqboard
