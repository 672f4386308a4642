// The fast raster machines of the demultiplexers (demux_raster_sim.h). Everything runs
// under the demux lock, called from the register files' store and load hooks.
#include "demux_raster_sim.h"

#include "acqboard_registers.h"
#include "demux_board.h"
#include "demux_dsp_sim.h"
#include "shellSym.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr FieldPlace kRastEventW = demuxField("RASTEVENTW");
constexpr FieldPlace kRastEventR = demuxField("RASTEVENTR");
constexpr FieldPlace kRequesting{kRastEventR.word, 6, 1, 1};
constexpr FieldPlace kGssActive = demuxField("GSSACTIVE");
constexpr FieldPlace kRastKill = demuxField("RASTKILL");
constexpr FieldPlace kRmState = demuxField("RMSTATE");
constexpr FieldPlace kMmState = demuxField("MMSTATE");
constexpr FieldPlace kAmState = demuxField("AMSTATE");
constexpr FieldPlace kGssCtrl = demuxField("GSSCTRL");
constexpr FieldPlace kDmaData = demuxField("DMADATA");

constexpr int32_t kDmaGoing = 7;

struct Machines {
    int32_t rm = 0, mm = 0, am = 0;
    bool gss = false;
    bool requesting = false;
    int32_t wordsLeft = 0;
    int32_t hold[3] = {-1, -1, -1};
    bool keepRequesting = false;
    int32_t kills = 0;
    int32_t wordsRead = 0;
};

struct Raster {
    Machines m[4];
    int32_t dmaWords = 16;
    std::vector<RasterOpSeen> ops;
};

Raster& raster()
{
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

// Makes the status fields show the machines (and the back door's holds).
void publish(int k)
{
    const Machines& m = raster().m[k];
    const int32_t mm = shown(m, RasterMachine::Map, m.mm);
    acqboard::demuxFieldSet(k, kRmState, static_cast<uint32_t>(shown(m, RasterMachine::Raster, m.rm)));
    acqboard::demuxFieldSet(k, kMmState, static_cast<uint32_t>(mm));
    acqboard::demuxFieldSet(k, kAmState, static_cast<uint32_t>(shown(m, RasterMachine::Acquisition, m.am)));
    acqboard::demuxFieldSet(k, kGssActive, m.gss ? 1u : 0u);
    acqboard::demuxFieldSet(k, kRequesting, (m.requesting || m.keepRequesting) ? 1u : 0u);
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
        if (m.rm != 0 || m.gss) {
            m.mm = kDmaGoing;
            m.requesting = true;
            m.wordsLeft = raster().dmaWords;
        }
        break;
    case 0x0100:
        m.gss = true;
        if (acqboard::demuxFieldGet(k, kGssCtrl) & (1u << 13))
            m.am = 1;
        else
            m.rm = 2;
        break;
    case 0x0400:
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
    r = Raster{};
    for (int k = 0; k < 4; ++k)
        publish(k);
}

void rasterStored(int k, uint32_t word, uint32_t before, uint32_t after)
{
    Raster& r = raster();
    if (word == kRastEventW.word) {
        const uint16_t code = static_cast<uint16_t>((after & kRastEventW.mask()) >> kRastEventW.bit);
        if (!demuxStoreIsBroadcast())
            r.ops.push_back({k + 1, code});
        else if (k == 0)
            r.ops.push_back({0, code});
        operate(k, code);
    }
    if (word == kRastKill.word && (after & kRastKill.mask()) && !(before & kRastKill.mask())) {
        Machines& m = r.m[k];
        m.rm = m.mm = m.am = 0;
        m.gss = m.requesting = false;
        m.wordsLeft = 0;
        ++m.kills;
        publish(k);
    }
}

bool rasterLoad(int demux, uint32_t word, uint32_t* value)
{
    if (word != kDmaData.word)
        return false;
    Raster& r = raster();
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
    const uint32_t w = 0xB000u + static_cast<uint32_t>(m.wordsRead & 0xFFF);
    ++m.wordsRead;
    if (--m.wordsLeft == 0) {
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

namespace {

// Shell forms of the back door: machine 0 raster, 1 map, 2 acquisition.
void rasterSimHold(int demux, int machine, int state)
{
    if (machine >= 0 && machine <= 2)
        demuxRasterSimHold(demux, static_cast<RasterMachine>(machine), state);
}
void rasterSimKeepRequesting(int demux, int on) { demuxRasterSimKeepRequesting(demux, on != 0); }

}  // namespace

SHELL_FUNC(demuxRasterSimReset);
SHELL_FUNC(rasterSimHold);
SHELL_FUNC(rasterSimKeepRequesting);
SHELL_FUNC(demuxRasterSimSetDmaWords);
