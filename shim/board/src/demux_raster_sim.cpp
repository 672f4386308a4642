// The fast raster machines of the demultiplexers (demux_raster_sim.h). Everything runs
// under the demux lock, called from the register files' store and load hooks.
#include "demux_raster_sim.h"

#include <algorithm>
#include <chrono>

#include "acqboard_registers.h"
#include "demux_board.h"
#include "demux_dsp_sim.h"
#include "shellSym.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

// Plays the raster, map and acquisition machines of four demultiplexers and produces the bitmap
// words that their DMA delivers. Register stores arrive in rasterStored, which changes the
// machines through operate or the kill; publish then writes the resulting states back into the
// status fields. Map words are built a whole transfer at a time by startTransfer and leave through
// rasterFeed or rasterLoad, while acquisition counts are worked out from elapsed time whenever
// they are asked for. A demux rasters while its sequencer flag is set, one of programs 0 to 7 runs
// and its kill is off, so a change to any of these has to be followed by publish. One Raster
// object holds the state, guarded by the lock shared with the DSP simulation.
constexpr FieldPlace kRastEventW = demuxField("RASTEVENTW");
constexpr FieldPlace kRastEventR = demuxField("RASTEVENTR");
// These three flags are single bits of the RASTEVENTR word, at bits 6, 7 and 9.
constexpr FieldPlace kRequesting{kRastEventR.word, 6, 1, 1};
constexpr FieldPlace kDmaActive{kRastEventR.word, 7, 1, 1};
constexpr FieldPlace kRastActive{kRastEventR.word, 9, 1, 1};
constexpr FieldPlace kGssActive = demuxField("GSSACTIVE");
constexpr FieldPlace kRastKill = demuxField("RASTKILL");
constexpr FieldPlace kRmState = demuxField("RMSTATE");
constexpr FieldPlace kMmState = demuxField("MMSTATE");
constexpr FieldPlace kAmState = demuxField("AMSTATE");
constexpr FieldPlace kGssCtrl = demuxField("GSSCTRL");
constexpr FieldPlace kDmaData = demuxField("DMADATA");
constexpr FieldPlace kDmaMode = demuxField("DMAMODE");
constexpr FieldPlace kRastMode = demuxField("RASTMODE");
constexpr FieldPlace kChanEn = demuxField("CHANEN");
constexpr FieldPlace kIntReg = demuxField("INT_REG");

constexpr int32_t kDmaGoing = 7;
// The raster DSP programs are the named programs 0 to 7.
constexpr int kLastRasterProgram = 7;
constexpr int kXyDiagProgram = 6, kXyRasterProgram = 7;
constexpr FieldPlace kDataSrc = demuxField("DATASRC");
constexpr int kXyDemux = 1;   // demux B
constexpr FieldPlace kDiagRegFgo = demuxField("FGO");
constexpr FieldPlace kPhaseReg = demuxField("PHASEREG");
constexpr uint32_t kCountSemaphore = 1u << 6;
constexpr uint16_t kBlankMarker = 0xFF0F;
constexpr uint16_t kRowHeader = 0xFE0F;
constexpr int kRows = 200;
constexpr int kColumns = 500;
constexpr int kDataWords = kColumns / 4;

using Clock = std::chrono::steady_clock;

// What a rastering demux draws and counts.
struct MapModel {
    int program = -1;         // the DSP program running; -1 after a reset
    int64_t counted = 0;      // acquisitions before `since`
    bool counting = false;
    Clock::time_point since{};
    // The counter register's countdown and its semaphore are both measured from this point, not
    // from zero.
    int64_t loadedAt = 0;     // acquisitions at the counter's load
    int64_t acked = 0;        // semaphores taken back (INT_REG bit 6)
    bool forceBlank = false;
    uint16_t forceHeader = 0;
    std::vector<uint8_t> lastMap;   // intensities, row-major
};

// One map transfer: every rastering demux's row in stream order, row by row.
struct MapTransfer {
    bool active = false;
    std::vector<uint16_t> words;
    size_t pos = 0;
    // One bit for each demux taking part: 0x5 means demuxes 0 and 2. It decides who shows an
    // active DMA and whose kill ends the transfer.
    int32_t demuxMask = 0;
};

struct Machines {
    int32_t rm = 0, mm = 0, am = 0;
    bool gss = false;
    bool requesting = false;
    int32_t wordsLeft = 0;
    // A value of 0 or more replaces the matching machine's state in the status field; negative
    // means no hold. The machine itself runs on underneath.
    int32_t hold[3] = {-1, -1, -1};
    bool keepRequesting = false;
    int32_t kills = 0;
    int32_t wordsRead = 0;
};

// Demux B's point words of the XY diagnostic program (demux_raster_sim.h).
struct XyStream {
    std::vector<uint16_t> words;
    size_t next = 0;
    bool endless = false;
    int faultKind = 0, faultCount = 0;
    // An endless stream stays pending after its stored words run out, which keeps demux B's
    // request bit set.
    bool pending() const { return endless || next < words.size(); }
};

struct Raster {
    XyStream xy;
    Machines m[4];
    int32_t dmaWords = 16;
    std::vector<RasterOpSeen> ops;
    MapModel map[4];
    MapTransfer transfer;
    double acqPerSecond = 100000.0;
    int32_t mapsSent = 0;
};

Raster& raster()
{
    // Allocated once and not deleted, so it outlasts static destruction at exit. A reset assigns
    // into the same object, which keeps references to it valid.
    static Raster* r = new Raster;
    return *r;
}

std::recursive_mutex& lock() { return acqboard::demuxLock(); }
using Hold = std::lock_guard<std::recursive_mutex>;

int32_t shown(const Machines& m, RasterMachine which, int32_t state)
{
    const int32_t held = m.hold[static_cast<int>(which)];
    return held >= 0 ? held : state;
}

bool rastering(int k)
{
    const Raster& r = raster();
    const int program = r.map[k].program;
    // Depends on three things: the sequencer flag, a running program from 0 to 7, and the kill
    // field being clear. Program -1 after a reset therefore stops the raster although gss is still
    // set.
    return r.m[k].gss && program >= 0 && program <= kLastRasterProgram && !acqboard::demuxFieldGet(k, kRastKill);
}

int64_t acquisitions(const Raster& r, int k)
{
    const MapModel& m = r.map[k];
    if (!m.counting)
        return m.counted;
    // Time since the last start or stop is turned into acquisitions at the current rate: half a
    // second at 100000 per second adds 50000 to counted.
    const double seconds = std::chrono::duration<double>(Clock::now() - m.since).count();
    return m.counted + static_cast<int64_t>(seconds * r.acqPerSecond);
}

// The counter runs while the demux rasters.
void recount(int k)
{
    Raster& r = raster();
    MapModel& m = r.map[k];
    const bool now = rastering(k);
    if (now == m.counting)
        return;
    // The total must be taken while counting still has its old value, since acquisitions uses that
    // flag to decide whether the elapsed time belongs to it.
    m.counted = acquisitions(r, k);
    m.counting = now;
    m.since = Clock::now();
}

// Makes the status fields show the machines (and the back door's holds).
void publish(int k)
{
    // Comes first so that the acquisition total is closed or opened at the moment the raster state
    // changes.
    recount(k);
    const Machines& m = raster().m[k];
    const MapTransfer& t = raster().transfer;
    // During a map transfer a demux taking part shows its map machine as going, whatever m.mm
    // says; the stored state shows again when the transfer ends.
    const bool inTransfer = t.active && (t.demuxMask & (1 << k));
    const int32_t mm = shown(m, RasterMachine::Map, inTransfer ? kDmaGoing : m.mm);
    acqboard::demuxFieldSet(k, kRmState, static_cast<uint32_t>(shown(m, RasterMachine::Raster, m.rm)));
    acqboard::demuxFieldSet(k, kMmState, static_cast<uint32_t>(mm));
    acqboard::demuxFieldSet(k, kAmState, static_cast<uint32_t>(shown(m, RasterMachine::Acquisition, m.am)));
    acqboard::demuxFieldSet(k, kGssActive, m.gss ? 1u : 0u);
    // A rastering demux always has its next map ready for the display's transfer.
    const bool xyWords = k == kXyDemux && raster().xy.pending();
    acqboard::demuxFieldSet(k, kRequesting, (m.requesting || m.keepRequesting || rastering(k) || xyWords) ? 1u : 0u);
    acqboard::demuxFieldSet(k, kRastActive, rastering(k) ? 1u : 0u);
    acqboard::demuxFieldSet(k, kDmaActive, inTransfer ? 1u : 0u);
}

void publishAll()
{
    for (int k = 0; k < 4; ++k)
        publish(k);
}

// The demux's map of the simulated signal: its input sampled at its decimation, one
// sample a column, drawn as a connected trace (15 on the samples, 7 between).
std::vector<uint8_t> drawMap(int k)
{
    std::vector<uint8_t> map(static_cast<size_t>(kRows * kColumns), 0);
    const int64_t d = acqboard::demuxDecimation(k);
    int last = -1;
    for (int x = 0; x < kColumns; ++x) {
        const uint8_t sample = acqboard::rollInputSample(k, x, d > 0 ? d : 1);
        // Row 0 is the top, so larger samples lie higher: 0 gives row 199, 128 gives row 99 and
        // 255 gives row 0.
        const int row = kRows - 1 - sample * kRows / 256;
        // Fills the rows strictly between the previous sample and this one, in this column. Equal
        // or adjacent rows leave nothing to fill, and the first column has no predecessor.
        if (last >= 0)
            for (int y = std::min(last, row) + 1; y < std::max(last, row); ++y)
                map[static_cast<size_t>(y * kColumns + x)] = 7;
        map[static_cast<size_t>(row * kColumns + x)] = 15;
        last = row;
    }
    return map;
}

uint16_t packed(const std::vector<uint8_t>& map, int row, int word)
{
    uint16_t w = 0;
    // The leftmost pixel ends up in the top four bits: intensities 15, 0, 7, 0 pack into 0xF070.
    for (int n = 0; n < 4; ++n)
        w = static_cast<uint16_t>(w << 4 | (map[static_cast<size_t>(row * kColumns + 4 * word + n)] & 0xF));
    return w;
}

// The words of one transfer: per row, per rastering demux in stream order (DMAMODE),
// a blank marker or the header, 125 data words and, with tags, 125 tag words; padded
// with zeros to the full map of every stream so that each transfer has one size.
bool startTransfer(Raster& r)
{
    std::vector<int> streams;
    for (int k = 0; k < 4; ++k)
        if (rastering(k))
            streams.push_back(k);
    // With no demux rastering there is no map to send, and the previous transfer is left as it
    // was.
    if (streams.empty())
        return false;
    // The order in the stream follows DMAMODE modulo 256. The sort is stable, so demuxes with
    // equal values keep their numerical order.
    std::stable_sort(streams.begin(), streams.end(), [](int a, int b) {
        return acqboard::demuxFieldGet(a, kDmaMode) % 256 < acqboard::demuxFieldGet(b, kDmaMode) % 256;
    });
    // RASTMODE bit 3 of the first stream decides for the whole transfer, so that every row slot
    // has one size: 126 words without tags, 251 with them.
    const bool tags = (acqboard::demuxFieldGet(streams[0], kRastMode) & 8) != 0;
    const size_t rowWords = 1 + kDataWords + (tags ? kDataWords : 0);
    MapTransfer& t = r.transfer;
    t = MapTransfer{};
    t.words.reserve(streams.size() * kRows * rowWords);
    for (int k : streams) {
        // The map is drawn once before the rows are built, so header, data and tag words of this
        // transfer, and the later back-door read, agree on one picture.
        r.map[k].lastMap = r.map[k].forceBlank ? std::vector<uint8_t>(kRows * kColumns, 0) : drawMap(k);
        t.demuxMask |= 1 << k;
    }
    for (int row = 0; row < kRows; ++row) {
        for (int k : streams) {
            const MapModel& m = r.map[k];
            // A blank row is just its marker, without data or tags. The words saved are made up by
            // the padding at the end of the transfer, not at the end of the row.
            if (m.forceBlank) {
                t.words.push_back(kBlankMarker);
                continue;
            }
            t.words.push_back(m.forceHeader ? m.forceHeader : kRowHeader);
            for (int j = 0; j < kDataWords; ++j)
                t.words.push_back(packed(m.lastMap, row, j));
            if (tags) {
                const uint16_t bits = static_cast<uint16_t>(acqboard::demuxFieldGet(k, kChanEn) & 0xF);
                for (int j = 0; j < kDataWords; ++j) {
                    const uint16_t w = packed(m.lastMap, row, j);
                    uint16_t tag = 0;
                    // Each lit pixel gets the low four CHANEN bits in its own nibble and a dark
                    // one gets 0: data 0xF070 with CHANEN bits 0x3 gives the tag word 0x3030.
                    for (int n = 0; n < 4; ++n)
                        if (w & (0xF << (12 - 4 * n)))
                            tag = static_cast<uint16_t>(tag | bits << (12 - 4 * n));
                    t.words.push_back(tag);
                }
            }
        }
    }
    // Two streams without tags come to 2 x 200 x 126 = 50400 words, however many of their rows are
    // blank.
    t.words.resize(streams.size() * kRows * rowWords, 0);
    t.active = true;
    ++r.mapsSent;
    publishAll();
    return true;
}

bool nextMapWord(Raster& r, uint16_t* w)
{
    MapTransfer& t = r.transfer;
    // The first word asked for starts the transfer, so a map shows the signal and settings of that
    // moment.
    if (!t.active && !startTransfer(r))
        return false;
    *w = t.words[t.pos++];
    if (t.pos >= t.words.size()) {
        // Cleared before publishing so that the DMA flags fall with the last word. The next
        // request for a word can then start a new map.
        t.active = false;
        publishAll();
    }
    return true;
}

void operate(int k, uint16_t code)
{
    Machines& m = raster().m[k];
    if (acqboard::demuxFieldGet(k, kRastKill))
        return;   // held in the kill: the machines ignore operations
    switch (code) {
    case 0x0001: m.rm = 1; break;
    case 0x0008: m.mm = 1; break;
    case 0x0080:
        // A DMA request is ignored unless the raster machine or the sequencer has been started.
        // The length is copied here, so changing dmaWords later does not affect a DMA already
        // going.
        if (m.rm != 0 || m.gss) {
            m.mm = kDmaGoing;
            m.requesting = true;
            m.wordsLeft = raster().dmaWords;
        }
        break;
    case 0x0100:
        m.gss = true;
        // Bit 13 of GSSCTRL selects which machine the sequencer starts: acquisition when set,
        // raster when clear.
        if (acqboard::demuxFieldGet(k, kGssCtrl) & (1u << 13))
            m.am = 1;
        else
            m.rm = 2;
        break;
    case 0x0400:
        // Must look at gss before it is cleared below. The raster machine enters state 0x81 only
        // if it was started while the sequencer ran; an idle one stays at 0.
        if (m.gss && m.rm != 0)
            m.rm = 0x81;
        m.gss = false;
        m.am = 0;
        break;
    default: break;
    }
    publish(k);
}

}  // namespace

namespace acqboard {

void rasterReset()
{
    Raster& r = raster();
    r = Raster{};   // the XY stream and its fault too
    for (int k = 0; k < 4; ++k)
        publish(k);
}

// The XY diagnostic program's run on demux B: 250 column steps (control words with
// bits 0 and 2), and in each of the first 200 one point on the diagonal at
// 483 + 2 x ((PHASEREG B & 7) - (PHASEREG A & 7)) - column.
// Only the X-Y raster programs (6, the XY diagnostic's own, and 7, the XY raster its
// set-up starts) make them; a time-scale program on a diagnostic source rasters as
// usual.
bool xyEngineOnDiagnosticSource(const Raster& r, int k, uint32_t diagReg)
{
    // Takes the word as just stored, so that a store setting the source and FGO together is judged
    // by its new source.
    const uint32_t source = (diagReg & kDataSrc.mask()) >> kDataSrc.bit;
    const int program = r.map[k].program;
    return (program == kXyDiagProgram || program == kXyRasterProgram) && (source == 1 || source == 2);
}

void startXyStream(Raster& r)
{
    XyStream& x = r.xy;
    x.words.clear();
    x.next = 0;
    // Fault 3 makes the stream endless, fault 2 cuts it to faultCount steps, and fault 1 adds
    // faultCount points beside the diagonal.
    x.endless = x.faultKind == 3;
    const int phaseB = static_cast<int>(acqboard::demuxFieldGet(kXyDemux, kPhaseReg) & 7);
    const int phaseA = static_cast<int>(acqboard::demuxFieldGet(0, kPhaseReg) & 7);
    const int expected = 483 + 2 * (phaseB - phaseA);
    const int steps = x.faultKind == 2 ? x.faultCount : 250;
    int offDiagonal = x.faultKind == 1 ? x.faultCount : 0;
    for (int step = 0; step < steps; ++step) {
        const int column = 2 * step;
        // With equal phases the first point is 483, sent as 483 << 7 = 0xF180, and each step
        // lowers it by 2, down to 85 at step 199. A regular stream has 200 points and 250 control
        // words, 450 in all.
        if (step < 200)
            x.words.push_back(static_cast<uint16_t>(((expected - column) & 0x1FF) << 7));
        // Extra points lie one above the diagonal, at most eight in a step: 20 of them are spread
        // 8, 8 and 4 over the first three steps.
        for (int n = 0; n < 8 && offDiagonal > 0; ++n, --offDiagonal)
            x.words.push_back(static_cast<uint16_t>(((expected - column + 1) & 0x1FF) << 7));
        x.words.push_back(0x0005);
    }
    // The steps can place 250 x 8 = 2000 extra points; a larger count is completed here, after the
    // last control word.
    while (offDiagonal-- > 0)
        x.words.push_back(static_cast<uint16_t>(((expected + 1) & 0x1FF) << 7));
}

void rasterStored(int k, uint32_t word, uint32_t before, uint32_t after)
{
    Raster& r = raster();
    // The stream starts on the rising edge of FGO, so rewriting the word with the bit still set
    // does not begin it again. Publishing afterwards raises the request bit for the new words.
    if (k == kXyDemux && word == kDiagRegFgo.word && (after & kDiagRegFgo.mask()) && !(before & kDiagRegFgo.mask()) &&
        xyEngineOnDiagnosticSource(r, k, after)) {
        startXyStream(r);
        publish(k);
    }
    if (word == kRastEventW.word) {
        const uint16_t code = static_cast<uint16_t>((after & kRastEventW.mask()) >> kRastEventW.bit);
        // A broadcast store is logged once, as instance 0, when it reaches demux 0, yet the
        // operation is carried out for the demux of each call.
        if (!demuxStoreIsBroadcast())
            r.ops.push_back({k + 1, code});
        else if (k == 0)
            r.ops.push_back({0, code});
        operate(k, code);
    }
    if (word == kIntReg.word && (after & kCountSemaphore)) {
        MapModel& m = r.map[k];
        const int64_t loaded = static_cast<int64_t>(dspRegisterValue(k, 0x22) & 0xFFFFFF);
        // Acknowledges every full count reached so far, not just one. With 1000 loaded and 3500
        // acquisitions since, acked becomes 3 and the semaphore comes back at 4000.
        if (loaded > 0)
            m.acked = (acquisitions(r, k) - m.loadedAt) / loaded;
    }
    if (word == kRastKill.word && !(after & kRastKill.mask()) && (before & kRastKill.mask()))
        publish(k);   // out of the kill: a raster whose sequencer runs asks again
    if (word == kRastKill.word && (after & kRastKill.mask()) && !(before & kRastKill.mask())) {
        Machines& m = r.m[k];
        // The sequencer flag falls with the machines, so lifting the kill does not restart the
        // raster by itself; operation 0x0100 has to be stored again. Holds and keepRequesting
        // survive the kill.
        m.rm = m.mm = m.am = 0;
        m.gss = m.requesting = false;
        m.wordsLeft = 0;
        ++m.kills;
        // The kill stops the demux's map DMA too: a transfer it takes part in ends
        // there, and its words still to come are lost.
        if (r.transfer.active && (r.transfer.demuxMask & (1 << k))) {
            r.transfer = MapTransfer{};
            publishAll();
        }
        publish(k);
    }
}

void rasterDspProgram(int demux, int program)
{
    raster().map[demux & 3].program = program;
    // Publishing settles the acquisition total as well, since moving to or from a raster program
    // starts or stops the counting.
    publish(demux & 3);
}

void rasterCounterLoaded(int demux)
{
    Raster& r = raster();
    MapModel& m = r.map[demux & 3];
    // A load begins a new countdown: the total so far becomes the base, and semaphores taken back
    // earlier no longer count.
    m.loadedAt = acquisitions(r, demux & 3);
    m.acked = 0;
}

uint32_t rasterAcqCounter(int demux, uint32_t loaded)
{
    Raster& r = raster();
    const MapModel& m = r.map[demux & 3];
    const int64_t count = static_cast<int64_t>(loaded & 0xFFFFFF);
    // Outside the raster programs the register is ordinary storage. The zero test also keeps the
    // modulo below from dividing by 0.
    if (count == 0 || m.program < 0 || m.program > kLastRasterProgram)
        return loaded;
    const int64_t n = acquisitions(r, demux & 3) - m.loadedAt;
    // Counts down from the loaded value and starts over without showing 0: with 1000 loaded, 250
    // acquisitions read as 750, 999 as 1 and 1000 as 1000 again.
    return static_cast<uint32_t>(count - n % count);
}

uint32_t rasterStatus(int demux, uint32_t status)
{
    Raster& r = raster();
    const MapModel& m = r.map[demux & 3];
    if (m.program < 0 || m.program > kLastRasterProgram)
        return status;
    const int64_t count = static_cast<int64_t>(dspRegisterValue(demux & 3, 0x22) & 0xFFFFFF);
    // The semaphore stands while more full counts have passed than were acknowledged. A loaded
    // count of 0 gives none and is tested first to avoid the division.
    const bool semaphore = count > 0 && (acquisitions(r, demux & 3) - m.loadedAt) / count > m.acked;
    return (status & ~kCountSemaphore) | (semaphore ? kCountSemaphore : 0u);
}

void rasterFeed(std::vector<uint8_t>& bytes, size_t most)
{
    Raster& r = raster();
    uint16_t w = 0;
    // most is a limit in bytes, so an odd one is rounded down to whole words. Words are appended
    // to what the vector already holds, and nothing is added when no demux rasters.
    for (size_t n = most / 2; n > 0 && nextMapWord(r, &w); --n) {
        // Bitmap words are big-endian as stored.
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w));
        // Without this stop the next call of nextMapWord would start another map and join it to
        // this one.
        if (!r.transfer.active)
            break;   // one map per transfer
    }
}

bool rasterLoad(int demux, uint32_t word, uint32_t* value)
{
    // Returning false leaves *value untouched and means that this load is not one the raster
    // machines answer.
    if (word != kDmaData.word)
        return false;
    Raster& r = raster();
    // The XY stream comes before a map transfer or a counted DMA, so demux B's pending points
    // cannot mix with either.
    if (demux == kXyDemux && r.xy.pending()) {
        XyStream& x = r.xy;
        // An endless stream goes on with 0x0001 once its stored words are used up.
        const uint16_t w = x.next < x.words.size() ? x.words[x.next] : static_cast<uint16_t>(0x0001);
        ++x.next;
        if (!x.pending())
            publish(demux);
        *value = (demuxWordRead(demux, word) & ~kDmaData.mask()) | (static_cast<uint32_t>(w) << kDmaData.bit);
        return true;
    }
    // Here a load only continues a transfer already running. A negative demux is the broadcast
    // window, and demuxes taking part draw on the same position in the stream.
    if (r.transfer.active && (demux < 0 || (r.transfer.demuxMask & (1 << demux)))) {
        uint16_t w = 0;
        nextMapWord(r, &w);
        *value = (demuxWordRead(demux < 0 ? 0 : demux, word) & ~kDmaData.mask()) | (static_cast<uint32_t>(w) << kDmaData.bit);
        return true;
    }
    int k = demux;
    if (k < 0)   // the broadcast window reads the first demux delivering
        for (int j = 0; j < 4 && k < 0; ++j)
            if (r.m[j].mm == kDmaGoing && r.m[j].wordsLeft > 0)
                k = j;
    if (k < 0)
        return false;
    Machines& m = r.m[k];
    if (m.mm != kDmaGoing || m.wordsLeft <= 0)
        return false;
    // The test pattern follows the demux's running total, so it carries on across DMAs: after a
    // first one of 16 words, the next starts at 0xB010. It repeats after 4096 words.
    const uint32_t w = 0xB000u + static_cast<uint32_t>(m.wordsRead & 0xFFF);
    ++m.wordsRead;
    if (--m.wordsLeft == 0) {
        // The last word ends the DMA, and publishing lets the map state and request bit fall
        // before the next poll.
        m.mm = 0;
        m.requesting = false;
        publish(k);
    }
    *value = (demuxWordRead(k, word) & ~kDmaData.mask()) | (w << kDmaData.bit);
    return true;
}

}  // namespace acqboard

namespace {

template <typename F>
auto withRaster(F f)
{
    // Both installs run before the lock is taken, so the back door can be used before anything
    // else has touched the board. The result is returned by value, as a copy made under the lock.
    acqboardRegistersInstall();
    demuxDspSimInstall();
    Hold hold(lock());
    return f(raster());
}

bool validDemux(int demux) { return demux >= 0 && demux < 4; }

}  // namespace

void demuxRasterSimReset()
{
    withRaster([](Raster&) { acqboard::rasterReset(); });
}

void demuxRasterSimHold(int demux, RasterMachine machine, int32_t state)
{
    if (!validDemux(demux))
        return;
    withRaster([&](Raster& r) {
        // A negative state releases the hold, and the machine's own state then shows again.
        r.m[demux].hold[static_cast<int>(machine)] = state;
        publish(demux);
    });
}

void demuxRasterSimKeepRequesting(int demux, bool on)
{
    if (!validDemux(demux))
        return;
    withRaster([&](Raster& r) {
        r.m[demux].keepRequesting = on;
        publish(demux);
    });
}

void demuxRasterSimSetDmaWords(int32_t words)
{
    // At least one word, because a DMA begun with 0 would never reach the end test in rasterLoad
    // and would keep requesting.
    withRaster([&](Raster& r) { r.dmaWords = words > 0 ? words : 1; });
}

std::vector<RasterOpSeen> demuxRasterSimOps()
{
    return withRaster([](Raster& r) { return r.ops; });
}

int32_t demuxRasterSimKills(int demux)
{
    return validDemux(demux) ? withRaster([&](Raster& r) { return r.m[demux].kills; }) : 0;
}

int32_t demuxRasterSimDmaWordsRead(int demux)
{
    return validDemux(demux) ? withRaster([&](Raster& r) { return r.m[demux].wordsRead; }) : 0;
}

void demuxRasterSimForceBlank(int demux, bool on)
{
    if (validDemux(demux))
        withRaster([&](Raster& r) { r.map[demux].forceBlank = on; });
}

void demuxRasterSimForceHeader(int demux, uint16_t header)
{
    // A header of 0 brings the usual row header back.
    if (validDemux(demux))
        withRaster([&](Raster& r) { r.map[demux].forceHeader = header; });
}

std::vector<uint8_t> demuxRasterSimLastMap(int demux)
{
    if (!validDemux(demux))
        return {};
    // Empty until the demux has taken part in a transfer; after that it is the most recently built
    // map, which may still be on its way.
    return withRaster([&](Raster& r) { return r.map[demux].lastMap; });
}

int32_t demuxRasterSimMapsSent()
{
    return withRaster([](Raster& r) { return r.mapsSent; });
}

void demuxRasterSimSetAcqRate(double perSecond)
{
    withRaster([&](Raster& r) {
        for (int k = 0; k < 4; ++k) {
            // Elapsed time is booked at the old rate before the new one is set, otherwise it would
            // be counted again at the new rate. Two seconds at 100000 stay 200000 acquisitions.
            r.map[k].counted = acquisitions(r, k);
            r.map[k].since = Clock::now();
        }
        r.acqPerSecond = perSecond > 0.0 ? perSecond : 0.0;
    });
}

void demuxRasterSimAddAcquisitions(int demux, int64_t n)
{
    if (validDemux(demux))
        withRaster([&](Raster& r) { r.map[demux].counted += n; });
}

namespace {

// Shell forms of the back door: machine 0 raster, 1 map, 2 acquisition.
void rasterSimHold(int demux, int machine, int state)
{
    // Checked before the cast, because the machine number later indexes the three holds.
    if (machine >= 0 && machine <= 2)
        demuxRasterSimHold(demux, static_cast<RasterMachine>(machine), state);
}
void rasterSimKeepRequesting(int demux, int on) { demuxRasterSimKeepRequesting(demux, on != 0); }
void rasterSimForceBlank(int demux, int on) { demuxRasterSimForceBlank(demux, on != 0); }
void rasterSimForceHeader(int demux, int header) { demuxRasterSimForceHeader(demux, static_cast<uint16_t>(header)); }
// Intensity of a pixel (column, row) of the demux's last map; -1 outside it.
int rasterSimMapPixel(int demux, int column, int row)
{
    const std::vector<uint8_t> map = demuxRasterSimLastMap(demux);
    // The coordinates are checked separately, since a column of 500 would otherwise fall on the
    // first pixel of the next row.
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows || map.empty())
        return -1;
    return map[static_cast<size_t>(row * kColumns + column)];
}

}  // namespace

SHELL_FUNC(demuxRasterSimReset);
SHELL_FUNC(rasterSimHold);
SHELL_FUNC(rasterSimKeepRequesting);
SHELL_FUNC(demuxRasterSimSetDmaWords);
SHELL_FUNC(rasterSimForceBlank);
SHELL_FUNC(rasterSimForceHeader);
SHELL_FUNC(rasterSimMapPixel);
SHELL_FUNC(demuxRasterSimMapsSent);

void demuxRasterSimSetXyFault(int kind, int count)
{
    Hold hold(lock());
    // Read when the next stream starts; words already queued are unaffected. A raster reset clears
    // the fault, so it has to be set after the reset.
    raster().xy.faultKind = kind;
    raster().xy.faultCount = count;
}

int demuxRasterSimXyWordsLeft()
{
    Hold hold(lock());
    const XyStream& x = raster().xy;
    // Returns -1 for an endless stream. Bounding next by the size keeps the unsigned subtraction
    // from wrapping.
    return x.endless ? -1 : static_cast<int>(x.words.size() - std::min(x.next, x.words.size()));
}
