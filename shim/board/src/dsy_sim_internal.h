// State of the simulated display controller shared by its register file, its engines
// and its screen writer (dsy_sim.h). One lock guards it; the controller never calls
// the PAI while holding it.
#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <cstdint>
#include <mutex>
#include <vector>

#include "dsy_sim.h"

namespace dsysim {

constexpr int kWfmColumns = 500, kWfmRows = 405;
// A template's bottom row (template row 0) is plane row 405: its memory has one row more.
constexpr int kTemplateRows = kWfmRows + 1;
constexpr int kTextColumns = 640, kTextRows = 480;
constexpr int kPaletteWords = 1024;
constexpr UINT16 kDefaultMaskId = 0x0003;
constexpr int kSornelMapHalves = 30;   // 15 break points, upper half first
constexpr int kSornelWeights = 256;    // one per slew
constexpr UINT32 kSornelCountMax = 0x7FFFF;

// Register words the engines give meaning to.
enum Word : int {
    kPortControl = 0x00,
    kDmaCountHi = 0x01,
    kDmaCountLo = 0x02,
    kInterrupt = 0x03,
    kStatus = 0x04,
    kClearCopy = 0x30,
    kPixelValues = 0x31,
    kTemplatePixels = 0x32,
    kDecay = 0x35,
    kAtVti = 0x3B,
    kWfmPosition = 0x3C,
    kWindowFirst = 0x3E,
    kWindowLast = 0x48,
    kTextControl = 0x49,
    kVgaFirst = 0x50,
    kVgaLast = 0x58,
    kSornelMinUpper = 0x22,
    kSornelMinLower = 0x23,
    kSornelMaxUpper = 0x24,
    kSornelMaxLower = 0x25,
    kSornelMapIndex = 0x26,
    kSornelMapData = 0x27,
    kSornelWeightIndex = 0x28,
    kSornelWeightData = 0x29,
    kTraceCtrl = 0x75,
    kTraceData = 0x76,
    kScControl = 0xA0,
    kScRowStart = 0xA1,
    kScRowCur = 0xA2,
    kScRowCount = 0xA3,
    kScColStart = 0xA4,
    kScColCur = 0xA5,
    kScColCount = 0xA6,
    kScData = 0xA7,
    kPxaControl = 0xB0,
    kPxaRowStart = 0xB1,
    kPxaRowCur = 0xB2,
    kPxaRowCount = 0xB3,
    kPxaColStart = 0xB4,
    kPxaColCur = 0xB5,
    kPxaColCount = 0xB6,
    kPxaData = 0xB7,
    kCrcSelect = 0xC0,
    kCrcStart = 0xC1,
    kCrcData = 0xC2,
    kEcho = 0xC3,
    kMaskId = 0xC4,
    kTftFirst = 0xD0,
    kTftLast = 0xD3,
    kTftIndex = 0xD4,
    kTftData = 0xD5,
};

// Block transfer (0x80-0x8B) and pattern tiles (0x90-0x92).
enum BlitWord : int {
    kBlitRasOps = 0x80,
    kBlitLines = 0x81,
    kBlitPixels = 0x82,
    kBlitDestRow = 0x83,
    kBlitDestCol = 0x84,
    kBlitControl = 0x85,
    kBlitVRep = 0x86,
    kBlitSrcRow = 0x87,
    kBlitSrcCol = 0x88,
    kBlitSkew = 0x89,
    kBlitStart = 0x8A,
    kBlitData = 0x8B,
    kTileSelect = 0x90,
    kTileIndex = 0x91,
    kTileData = 0x92,
};
constexpr int kTiles = 4, kTileRows = 16;

// The block transfer in progress: a HOST transfer waits for its data words.
struct BlitJob {
    bool waiting = false;
    int column = 0, row = 0;     // next destination pixel, relative to the start
    int bitsLeft = 0;            // bits of the current word not yet used
    UINT32 window = 0;           // data bits, the next one in bit 31
    unsigned words = 0;          // words taken by this transfer
};

// PTASTWfmActive busy bits in the status word (field value bit k is word bit k + 1).
constexpr UINT16 kBusyBlit = 1u << 0;   // PTASTBlit: a HOST transfer waits for data
constexpr UINT16 kBusyCopy = 1u << 4, kBusyClear = 1u << 5, kBusyDecay = 1u << 6;
constexpr UINT16 kActivePlaneBit = 1u << 7;

struct Plane {
    int width = 0, height = 0;
    UINT8 valueMask = 0xFF;   // 4-bit text planes keep the low nibble
    std::vector<UINT8> pixels;

    bool inside(int column, int row) const { return column >= 0 && row >= 0 && column < width && row < height; }
    UINT8 get(int column, int row) const { return inside(column, row) ? pixels[row * width + column] : 0; }
    void set(int column, int row, UINT8 value)
    {
        if (inside(column, row))
            pixels[row * width + column] = value & valueMask;
    }
    void fill(UINT8 value) { pixels.assign(pixels.size(), value & valueMask); }
};

// A clear, copy or decay copy as the engine took it at its start.
struct CcdJob {
    int command = 0;   // 0 idle, 1 copy, 2 clear, 4 decay copy
    int clearSelect = 0, copySelect = 0;
    UINT8 clearPixel = 0;
    UINT16 decaySelect = 0;
    int decayAmount = 0;
    int update = DSY_SIM_WFM1, active = DSY_SIM_WFM0;
    std::chrono::steady_clock::time_point due;
};

// The trace engine's run (dsy_sim_trace.cpp): started by TRTraceCtrl, it takes its
// expected words; words after its end are counted with it until the next start (and
// kept for the engines not simulated here, as words without a trace are).
struct TraceRun {
    bool active = false, finished = false;
    UINT32 expected = 0;
    std::vector<UINT16> words;      // this trace's words
    std::vector<UINT16> received;   // every word since the start (dsySimTraceWords)
    int oddByte = -1;               // a DMA byte waiting for its upper half
    int stickCount = 0;             // traces that stay active after their last word
    unsigned drawn = 0, stopped = 0;
};

// Template-hit detection (dsy_sim_tmpl_hit.cpp): per template, whether the pass
// in progress has reported its first hit.
struct TemplateHits {
    bool reported[2] = {false, false};
};

struct Controller {
    std::mutex m;
    std::condition_variable wake;
    UINT16 regs[DSY_SIM_WORDS] = {};
    Plane planes[DSY_SIM_PLANES];
    UINT16 palette[kPaletteWords] = {};
    UINT16 appliedWindow[kWindowLast - kWindowFirst + 1] = {};
    int displayed = DSY_SIM_WFM0;
    UINT8 pending = 0, mask = 0, lost = 0;
    int pxaColumn = 0, pxaRow = 0, scColumn = 0, scRow = 0;
    CcdJob job;
    bool stuck = false;
    UINT16 unsimulatedBusy = 0;   // PTASTWfmActive bits of engines not simulated here
    int engineMicroseconds = 2000;
    bool crcBusy = false;
    unsigned vtis = 0, completed = 0;
    bool vtiRunning = false;
    unsigned long lastTick = 0;
    // Clock-driven intervals that fell due while the last one was still pending: the
    // board's interrupt level never misses one, the host's may lag, so each is raised
    // once the one before was taken, no sooner than kVtiSpacing after it.
    // Owed only to a handler that takes them: until the first take since the run
    // started, and while VTI is masked, nobody serves them, so as on the chip a due
    // interval merges into the pending one (a backlog from the boot would otherwise be
    // paid out, two a tick, long after the handler came).
    unsigned vtisOwed = 0;
    bool vtiTaken = false;
    uint64_t vtiTakenBy = 0;   // the interrupt routine that took the last interval
    std::chrono::steady_clock::time_point lastVtiRaised{};
    UINT16 maskId = kDefaultMaskId;
    TemplateHits templateHits;
    std::vector<UINT8> unconsumed;   // bridge bytes no simulated engine takes
    std::vector<unsigned> pxaRuns;   // pixel-port writes per run (dsySimTakePixelPortRuns)
    bool pxaRunOpen = false;
    // Intensity accumulation: map table halves, weight table, hit counts of the
    // pass in progress (one per waveform-plane pixel) and the pixels it hit, so that
    // the end of a pass visits those only.
    UINT16 sornelMap[kSornelMapHalves] = {};
    UINT8 sornelWeights[kSornelWeights] = {};
    std::vector<UINT32> sornelCounts;
    std::vector<UINT32> sornelHits;   // indices into sornelCounts, each once
    // Block transfer: tile registers, the HOST transfer in progress, the log.
    UINT16 tiles[kTiles][kTileRows] = {};
    BlitJob blit;
    std::vector<DsySimBlit> blits;
    TraceRun trace;

    void powerOn();
    UINT16 field(int word, int bit, int width) const { return (regs[word] >> bit) & ((1u << width) - 1); }
};

Controller& controller();

// Under the lock: sources become pending unless lost; true when the line may change.
void raise(Controller& c, UINT8 sources);
// Tells the PAI that the display's line may have changed; never under the lock.
void lineChanged();

// Engines (dsy_sim_engines.cpp), all under the lock.
UINT8 pixelRead(Controller& c);
void pixelWrite(Controller& c, UINT8 value);
UINT8 screenCopyRead(Controller& c);
void startCcd(Controller& c, int command);
void finishCcd(Controller& c);
UINT16 computeCrc(const Controller& c, int source);
int composeIndex(const Controller& c, int column, int row, const int* textOrder, int textCount, bool withWfm);
std::vector<UINT8> screenIndices(const Controller& c);
// The video output (dsy_video_source.cpp): the screen's place in the video field,
// the interval's notice (under the controller's lock) and the start-up setting.
constexpr int kVideoColumnShift = 48, kVideoRowShift = 33;
void videoSourceInterval();
void videoSourceFromSetting();
void paletteRgb(const Controller& c, int index, UINT8* red, UINT8* green, UINT8* blue);
UINT16 crc16Arc(UINT16 crc, UINT8 byte);
// Template-hit detection (dsy_sim_tmpl_hit.cpp), under the lock. A pass (a trace,
// a raster) arms it; a pixel drawn at (column, plane row) is tested against the
// templates in `templates` (bit 0 template 0, bit 1 template 1) by their senses;
// the pass's first hit of a template latches the limit row and column and raises
// 0x01 or 0x02, every hit sets the fail bit of channel 0-3 (another channel: none).
// True when a source was raised.
void templateHitPowerOn(Controller& c);
void templateArm(Controller& c);
bool templateTest(Controller& c, int templates, int column, int row, int channel);
// The templates the trace engine's destination tests (TCHK0, TCHK1, TCHKS01), or 0.
int traceTemplateChecks(const Controller& c);
// Intensity accumulation (dsy_sim_sornel.cpp), under the lock.
void sornelPowerOn(Controller& c);
void sornelMapWrite(Controller& c, UINT16 value);
void sornelWeightWrite(Controller& c, UINT16 value);
// Block transfer (dsy_sim_blit.cpp), under the lock; true when the line may change.
void blitPowerOn(Controller& c);
bool blitStart(Controller& c, UINT16 value);
bool blitData(Controller& c, UINT16 value);
void tileData(Controller& c, UINT16 value);
bool blitBusy(const Controller& c);
int sornelStep(const Controller& c, UINT32 count);
// The map table's 15 break points, read once for a whole pass and kept in ascending
// order: the number a count reaches does not depend on the table's order.
struct SornelSteps {
    UINT32 points[kSornelMapHalves / 2];
    explicit SornelSteps(const Controller& c);
    // The number of break points the count reaches.
    int of(UINT32 count) const
    {
        return static_cast<int>(std::upper_bound(std::begin(points), std::end(points), count) - std::begin(points));
    }
};
void sornelLoadCounts(Controller& c, UINT32 lowest, UINT32 highest);
// One hit of the pass in progress at a waveform-plane pixel (index row x 500 + column).
inline void sornelAdd(Controller& c, size_t pixel, int slew)
{
    UINT32& count = c.sornelCounts[pixel];
    const UINT8 weight = c.sornelWeights[slew & 0xFF];
    if (count == 0 && weight != 0)
        c.sornelHits.push_back(static_cast<UINT32>(pixel));
    count = std::min(kSornelCountMax, count + weight);
}
// Ends the pass: each hit pixel's step (break points as the map holds them now)
// goes to `put(column, row, step)`, its count back to 0, and the minimum and maximum
// count of the hit pixels (0, 0 when none) into SORNELMin/Max.
template <typename Put>
void sornelEndPass(Controller& c, Put put)
{
    const SornelSteps steps(c);
    UINT32 lowest = kSornelCountMax, highest = 0;
    for (UINT32 k : c.sornelHits) {
        UINT32& count = c.sornelCounts[k];
        lowest = std::min(lowest, count);
        highest = std::max(highest, count);
        put(static_cast<int>(k % kWfmColumns), static_cast<int>(k / kWfmColumns), steps.of(count));
        count = 0;
    }
    sornelLoadCounts(c, c.sornelHits.empty() ? 0 : lowest, highest);
    c.sornelHits.clear();
}
// Trace engine (dsy_sim_trace.cpp), under the lock; true when the line may change.
void tracePowerOn(Controller& c);
bool traceControl(Controller& c, UINT16 value);
bool traceWord(Controller& c, UINT16 word);
void traceAfterEnd(Controller& c, UINT16 word);   // counted with the ended trace
void traceBytes(Controller& c, const UINT8* bytes, size_t count);
// Raster engine and scan line (dsy_sim_raster.cpp), under the lock; the bools say
// the line may change.
void rasterPowerOn(Controller& c);
bool rasterInput(Controller& c, const UINT8* bytes, size_t count);
bool rasterRegisterWritten(Controller& c, int word);
void rasterAtVti(Controller& c);   // a split transfer end's 0x10 becomes pending
UINT16 diagDataRead(const Controller& c);

}  // namespace dsysim
