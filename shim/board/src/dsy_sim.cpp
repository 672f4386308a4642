// The simulated display controller (dsy_sim.h): its register file on the bus, the
// thread that carries out the vertical interval at each kernel tick and finishes the
// clear/copy/decay engine, and the back door. Lock order: the bus, the PAI, then
// this controller; the PAI learns of a changed interrupt line only after this
// controller's lock is released.
#include "dsy_sim.h"
#include "run_once.h"

#include <algorithm>
#include <thread>

#include "acqboard_internal.h"
#include "boardsim.h"
#include "dsy_sim_internal.h"
#include "intLib.h"
#include "tickLib.h"
#include "vxsim.h"
#include "vxsimBoardTime.h"

namespace dsysim {

namespace {

constexpr UINT16 kFifoEmpty = 1u << 5;
constexpr size_t kUnconsumedLimit = 32u << 20;   // keep the newest bytes only
constexpr size_t kRunLimit = 1u << 16;            // pixel-port runs kept, the newest

bool readOnly(int word)
{
    switch (word) {
    case kStatus: case 0x22: case 0x23: case 0x24: case 0x25:
    case 0x37: case 0x38: case 0x39: case 0x3A:
    case kScRowCur: case kScColCur: case kScData: case kCrcData: case kMaskId:
        return true;
    default:
        return false;
    }
}

UINT16 statusWord(const Controller& c)
{
    UINT16 busy = 0;
    if (c.job.command == 1)
        busy |= kBusyCopy;
    else if (c.job.command == 2)
        busy |= kBusyClear;
    else if (c.job.command == 4)
        busy |= kBusyDecay;
    if (c.trace.active)
        busy |= 1u << 1;   // PTASTTrace
    busy |= static_cast<UINT16>((c.unsimulatedBusy & 0x3F) << 1);
    busy |= blitBusy(c) ? kBusyBlit : 0;
    return busy | (c.displayed == DSY_SIM_WFM1 ? kActivePlaneBit : 0);
}

// The value a processor read returns; reads of the data ports move their engines.
UINT16 loadWord(Controller& c, int word)
{
    switch (word) {
    case kPortControl: return c.regs[word] | kFifoEmpty;
    case kInterrupt: return static_cast<UINT16>(c.pending << 8 | c.mask);
    case kStatus: return statusWord(c);
    case kClearCopy: return static_cast<UINT16>((c.regs[word] & ~(7u << 6)) | c.job.command << 6);
    case kScRowCur: return static_cast<UINT16>(c.scRow & 0x1FF);
    case kScColCur: return static_cast<UINT16>(c.scColumn & 0x3FF);
    case kScData: return screenCopyRead(c);
    case kPxaRowCur: return static_cast<UINT16>(c.pxaRow & 0x1FF);
    case kPxaColCur: return static_cast<UINT16>(c.pxaColumn & 0x3FF);
    case kPxaData: return pixelRead(c);
    case kCrcStart: return c.crcBusy ? 1 : 0;
    case kMaskId: return c.maskId;
    case 0xCA: return diagDataRead(c);   // DGData
    default: return c.regs[word];
    }
}

// What the processor asked of the next vertical interval: the plane swap and the
// window registers. On the board the handler serves an interval at once, the
// processor held meanwhile, so a request made after an interval never meets that
// interval's handler. Here the handler runs on its own thread: it may take an
// interval late, or still be at work on it when the processor asks. Seeing the
// request it gives the frame back, so that interval carries the request out: at
// its take, or at once while the routine that took it still runs.
void carryOutAtVti(Controller& c)
{
    UINT16& at = c.regs[kAtVti];
    if (at & (1u << 2)) {   // DSSwAtVTI: show the plane DSSelAtVTI names
        switch (at & 3) {
        case 0: c.displayed = DSY_SIM_WFM0; break;
        case 1: c.displayed = DSY_SIM_WFM1; break;
        case 3: c.displayed = c.displayed == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0; break;
        default: break;
        }
        at &= ~(1u << 2);
    }
    if (at & (1u << 3)) {   // DSUpdAtVTI: the window registers take effect
        std::copy(c.regs + kWindowFirst, c.regs + kWindowLast + 1, c.appliedWindow);
        at &= ~(1u << 3);
    }
}

// Whether the interrupt routine that took the last interval is still at work while
// the processor writes.
bool intervalBeingServed(const Controller& c)
{
    return c.vtiTakenBy != 0 && !intContext() && vxsimInterruptRoutine() == c.vtiTakenBy;
}

// A processor write of the 16-bit word; true when the interrupt line may change.
bool storeWord(Controller& c, int word, UINT16 value)
{
    if (readOnly(word))
        return false;
    if (word == kPxaControl)
        c.pxaRunOpen = false;   // the next data write starts a new run
    switch (word) {
    case kInterrupt: {
        const UINT8 before = c.pending & ~c.mask;
        if (c.pending & (value >> 8) & DSY_SIM_VTI) {
            c.vtiTaken = true;
            c.vtiTakenBy = intContext() ? vxsimInterruptRoutine() : 0;
            carryOutAtVti(c);
        }
        c.pending = static_cast<UINT8>(c.pending & ~(value >> 8));
        c.mask = static_cast<UINT8>(value);
        return before != (c.pending & ~c.mask);
    }
    case kClearCopy: {
        // Only a change of the start field starts or aborts: a read-modify-write of
        // the selections writes back the running command.
        const int command = (value >> 6) & 7;
        c.regs[word] = value & ~(7u << 6);
        if (command != c.job.command) {
            if (command == 0)
                c.job.command = 0;   // abort: no completion
            else if (c.job.command == 0)
                startCcd(c, command);
        }
        return false;
    }
    case kSornelMapData: sornelMapWrite(c, value); return false;
    case kBlitStart: return blitStart(c, value);
    case kBlitData: return blitData(c, value);
    case kTileData: tileData(c, value); return false;
    case kSornelWeightData: sornelWeightWrite(c, value); return false;
    case kTraceCtrl: return traceControl(c, value);
    case kTraceData:
        c.regs[word] = value;
        if (c.trace.active)
            return traceWord(c, value);
        traceAfterEnd(c, value);
        c.unconsumed.push_back(static_cast<UINT8>(value));
        c.unconsumed.push_back(static_cast<UINT8>(value >> 8));
        return false;
    case kScRowStart: c.regs[word] = value; c.scRow = value & 0x1FF; return false;
    case kScColStart: c.regs[word] = value; c.scColumn = value & 0x3FF; return false;
    case kPxaRowStart: c.regs[word] = value; c.pxaRow = value & 0x1FF; return false;
    case kPxaColStart: c.regs[word] = value; c.pxaColumn = value & 0x3FF; return false;
    case kPxaRowCur: c.pxaRow = value & 0x1FF; return false;
    case kPxaColCur: c.pxaColumn = value & 0x3FF; return false;
    case kPxaData:
        if (!c.pxaRunOpen) {
            if (c.pxaRuns.size() >= kRunLimit)
                c.pxaRuns.erase(c.pxaRuns.begin(), c.pxaRuns.begin() + static_cast<std::ptrdiff_t>(kRunLimit / 2));
            c.pxaRuns.push_back(0);
            c.pxaRunOpen = true;
        }
        ++c.pxaRuns.back();
        pixelWrite(c, static_cast<UINT8>(value));
        return false;
    case kCrcStart:
        if (value & 1) {
            c.regs[kCrcData] = computeCrc(c, c.field(kCrcSelect, 0, 3));
            c.crcBusy = true;
        }
        return false;
    case kTftData: {
        const UINT16 index = c.regs[kTftIndex];
        if (index & (1u << 10)) {   // TFTUPAcc: processor access to the palette RAM
            c.palette[index & 0x3FF] = value & 0x3F;
            c.regs[kTftIndex] = static_cast<UINT16>((index & ~0x3FFu) | ((index + 1) & 0x3FF));
        }
        return false;
    }
    default:
        c.regs[word] = value;
        if (word == kAtVti && intervalBeingServed(c))
            carryOutAtVti(c);
        return rasterRegisterWritten(c, word);
    }
}

// Half a frame: a deferred interval never reaches a handler still serving the one
// before in the same run (the PAI switches a source off that keeps interrupting).
constexpr auto kVtiSpacing = std::chrono::milliseconds(8);

void verticalInterval(Controller& c, bool deferIfPending = false)
{
    ++c.vtis;
    carryOutAtVti(c);
    rasterAtVti(c);
    videoSourceInterval();
    c.crcBusy = false;
    if (deferIfPending && (c.pending & DSY_SIM_VTI)) {
        if (c.vtiTaken && !(c.mask & DSY_SIM_VTI))
            ++c.vtisOwed;
        return;
    }
    raise(c, DSY_SIM_VTI);
    c.lastVtiRaised = std::chrono::steady_clock::now();
}

// Under the lock: the oldest deferred interval is raised once its turn has come.
bool raiseOwedInterval(Controller& c)
{
    if (c.vtisOwed == 0 || (c.pending & DSY_SIM_VTI) || (c.lost & DSY_SIM_VTI))
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - c.lastVtiRaised < kVtiSpacing)
        return false;
    --c.vtisOwed;
    raise(c, DSY_SIM_VTI);
    c.lastVtiRaised = now;
    return true;
}

// Under the lock: when the thread has work again unless a write or the back door
// tells it sooner: the clear/copy/decay job's end, the next tick, the owed interval's
// turn. A write that acknowledges an interval or starts a job wakes it (registers).
std::chrono::steady_clock::time_point nextDue(const Controller& c)
{
    auto due = std::chrono::steady_clock::time_point::max();
    if (c.job.command != 0 && !c.stuck)
        due = c.job.due;
    if (!c.vtiRunning)
        return due;
    std::chrono::steady_clock::time_point tick;
    // The test clock moves without telling this thread: look at it every millisecond.
    if (!vxsimTickHostTime(c.lastTick + 1, &tick))
        tick = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    due = std::min(due, tick);
    if (c.vtisOwed != 0 && !(c.pending & DSY_SIM_VTI) && !(c.lost & DSY_SIM_VTI))
        due = std::min(due, c.lastVtiRaised + kVtiSpacing);
    return due;
}

[[noreturn]] void run()
{
    Controller& c = controller();
    std::unique_lock<std::mutex> lk(c.m);
    for (;;) {
        bool changed = false;
        if (c.job.command != 0 && !c.stuck && std::chrono::steady_clock::now() >= c.job.due) {
            finishCcd(c);
            changed = true;
        }
        if (c.vtiRunning) {
            const unsigned long now = tickGet();
            unsigned long due = now - c.lastTick;
            c.lastTick = now;
            for (unsigned long k = 0; k < std::min(due, 600ul); ++k)
                verticalInterval(c, true);
            c.vtisOwed = std::min(c.vtisOwed, 600u);
            changed = changed || due > 0;
            changed = raiseOwedInterval(c) || changed;
        }
        if (changed) {
            lk.unlock();
            lineChanged();
            lk.lock();
            continue;
        }
        const auto wakeAt = nextDue(c);
        if (wakeAt == std::chrono::steady_clock::time_point::max())
            c.wake.wait(lk);
        else
            c.wake.wait_until(lk, wakeAt);
    }
}

BoardsimDevice registers()
{
    return {[](uint32_t offset, int size) -> uint32_t {
                Controller& c = controller();
                std::lock_guard<std::mutex> hold(c.m);
                const int word = static_cast<int>(offset / 4);
                if (offset & 2)
                    return 0;   // the upper half of each slot is empty
                return acqboard::laneRead(loadWord(c, word), offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                Controller& c = controller();
                bool line = false;
                {
                    std::lock_guard<std::mutex> hold(c.m);
                    const int word = static_cast<int>(offset / 4);
                    if (offset & 2)
                        return;
                    // A byte store merges with the word as held (no read side effects).
                    UINT16 held = word == kInterrupt ? static_cast<UINT16>(c.mask) : c.regs[word];
                    const UINT16 merged = static_cast<UINT16>(acqboard::laneWrite(held, offset, size, value));
                    line = storeWord(c, word, merged);
                    // Only these change what the interval thread waits for.
                    if (word == kInterrupt || word == kClearCopy)
                        c.wake.notify_all();
                }
                if (line)
                    lineChanged();
            }};
}

boardsim::RunOnce installed;

template <typename F>
auto withController(F f)
{
    dsySimInstall();
    Controller& c = controller();
    std::lock_guard<std::mutex> hold(c.m);
    return f(c);
}

// Changes that may move the interrupt line, then tells the PAI.
template <typename F>
void changeController(F f)
{
    dsySimInstall();
    Controller& c = controller();
    {
        std::lock_guard<std::mutex> hold(c.m);
        f(c);
        c.wake.notify_all();
    }
    lineChanged();
}

}  // namespace

void Controller::powerOn()
{
    std::fill(std::begin(regs), std::end(regs), 0);
    const int sizes[DSY_SIM_PLANES][2] = {{kWfmColumns, kWfmRows}, {kWfmColumns, kWfmRows}, {kWfmColumns, kWfmRows},
                                          {kWfmColumns, kTemplateRows}, {kWfmColumns, kTemplateRows}, {kTextColumns, kTextRows},
                                          {kTextColumns, kTextRows}};
    for (int p = 0; p < DSY_SIM_PLANES; ++p) {
        planes[p].width = sizes[p][0];
        planes[p].height = sizes[p][1];
        planes[p].valueMask = p >= DSY_SIM_TEXT0 ? 0x0F : 0xFF;
        planes[p].pixels.assign(static_cast<size_t>(sizes[p][0]) * sizes[p][1], 0);
    }
    std::fill(std::begin(palette), std::end(palette), 0);
    std::fill(std::begin(appliedWindow), std::end(appliedWindow), 0);
    displayed = DSY_SIM_WFM0;
    pending = mask = lost = 0;
    pxaColumn = pxaRow = scColumn = scRow = 0;
    job = CcdJob{};
    stuck = false;
    unsimulatedBusy = 0;
    engineMicroseconds = 2000;
    crcBusy = false;
    vtis = completed = 0;
    vtiRunning = false;
    vtisOwed = 0;
    vtiTaken = false;
    vtiTakenBy = 0;
    maskId = kDefaultMaskId;
    templateHitPowerOn(*this);
    unconsumed.clear();
    pxaRuns.clear();
    pxaRunOpen = false;
    sornelPowerOn(*this);
    blitPowerOn(*this);
    tracePowerOn(*this);
    rasterPowerOn(*this);
}

Controller& controller()
{
    static auto* c = [] {   // outlives firmware tasks at exit
        auto* p = new Controller;
        p->powerOn();
        return p;
    }();
    return *c;
}

void raise(Controller& c, UINT8 sources)
{
    c.pending |= sources & ~c.lost;
}

void lineChanged()
{
    acqboard::paiDisplayLineChanged();
}

}  // namespace dsysim

using dsysim::Controller;

void dsySimInstall()
{
    dsysim::installed([] {
        dsysim::controller();
        boardsimAttachDevice(DSY_SIM_BASE, 4 * DSY_SIM_WORDS, dsysim::registers());
        std::thread(dsysim::run).detach();
        dsysim::videoSourceFromSetting();
    });
}

void dsySimReset()
{
    dsysim::changeController([](Controller& c) { c.powerOn(); });
}

UINT16 dsySimRegister(int word)
{
    return dsysim::withController([=](Controller& c) -> UINT16 {
        if (word < 0 || word >= DSY_SIM_WORDS)
            return 0;
        switch (word) {   // the values a read would return, without moving an engine
        case dsysim::kScData: case dsysim::kPxaData: return 0;
        case dsysim::kInterrupt: return static_cast<UINT16>(c.pending << 8 | c.mask);
        case dsysim::kStatus: return dsysim::statusWord(c);
        case dsysim::kClearCopy: return static_cast<UINT16>((c.regs[word] & ~(7u << 6)) | c.job.command << 6);
        case dsysim::kCrcStart: return c.crcBusy ? 1 : 0;
        case dsysim::kMaskId: return c.maskId;
        case dsysim::kPxaRowCur: return static_cast<UINT16>(c.pxaRow & 0x1FF);
        case dsysim::kPxaColCur: return static_cast<UINT16>(c.pxaColumn & 0x3FF);
        case dsysim::kScRowCur: return static_cast<UINT16>(c.scRow & 0x1FF);
        case dsysim::kScColCur: return static_cast<UINT16>(c.scColumn & 0x3FF);
        default: return c.regs[word];
        }
    });
}

int dsySimPlaneWidth(int plane)
{
    return plane >= 0 && plane < DSY_SIM_PLANES ? (plane >= DSY_SIM_TEXT0 ? dsysim::kTextColumns : dsysim::kWfmColumns) : 0;
}

int dsySimPlaneHeight(int plane)
{
    return plane >= 0 && plane < DSY_SIM_PLANES
               ? (plane >= DSY_SIM_TEXT0 ? dsysim::kTextRows
                  : plane >= DSY_SIM_TMPL0 ? dsysim::kTemplateRows : dsysim::kWfmRows)
               : 0;
}

UINT8 dsySimPixel(int plane, int column, int row)
{
    return dsysim::withController([=](Controller& c) -> UINT8 {
        return plane >= 0 && plane < DSY_SIM_PLANES ? c.planes[plane].get(column, row) : 0;
    });
}

void dsySimSetPixel(int plane, int column, int row, UINT8 value)
{
    dsysim::withController([=](Controller& c) {
        if (plane >= 0 && plane < DSY_SIM_PLANES)
            c.planes[plane].set(column, row, value);
    });
}

void dsySimFillPlane(int plane, UINT8 value)
{
    dsysim::withController([=](Controller& c) {
        if (plane >= 0 && plane < DSY_SIM_PLANES)
            c.planes[plane].fill(value);
    });
}

std::vector<UINT8> dsySimPlanePixels(int plane)
{
    return dsysim::withController([=](Controller& c) {
        return plane >= 0 && plane < DSY_SIM_PLANES ? c.planes[plane].pixels : std::vector<UINT8>{};
    });
}

int dsySimDisplayedPlane()
{
    return dsysim::withController([](Controller& c) { return c.displayed; });
}

UINT16 dsySimPaletteEntry(int index)
{
    return dsysim::withController([=](Controller& c) -> UINT16 {
        return index >= 0 && index < dsysim::kPaletteWords ? c.palette[index] : 0;
    });
}

void dsySimPaletteRgb(int index, UINT8* red, UINT8* green, UINT8* blue)
{
    dsysim::withController([=](Controller& c) { dsysim::paletteRgb(c, index & 0xFF, red, green, blue); });
}

unsigned dsySimVerticalIntervals()
{
    return dsysim::withController([](Controller& c) { return c.vtis; });
}

void dsySimVerticalInterval()
{
    dsysim::changeController([](Controller& c) { dsysim::verticalInterval(c); });
}

void dsySimRunVerticalInterval(bool running)
{
    dsysim::changeController([=](Controller& c) {
        c.vtiRunning = running;
        c.lastTick = tickGet();
        c.vtisOwed = 0;
        c.vtiTaken = false;
    });
}

UINT8 dsySimPendingSources()
{
    return dsysim::withController([](Controller& c) { return c.pending; });
}

void dsySimRaiseSources(UINT8 sources)
{
    dsysim::changeController([=](Controller& c) { dsysim::raise(c, sources); });
}

void dsySimWithdrawSources(UINT8 sources)
{
    dsysim::changeController([=](Controller& c) { c.pending = static_cast<UINT8>(c.pending & ~sources); });
}

void dsySimSetEngineTime(int microseconds)
{
    dsysim::withController([=](Controller& c) { c.engineMicroseconds = std::max(0, microseconds); });
}

void dsySimStickEngine(bool stuck)
{
    dsysim::changeController([=](Controller& c) { c.stuck = stuck; });
}

void dsySimLoseInterrupts(UINT8 sources)
{
    dsysim::withController([=](Controller& c) { c.lost = sources; });
}

void dsySimSetMaskId(UINT16 id)
{
    dsysim::withController([=](Controller& c) { c.maskId = id; });
}

void dsySimSetUnsimulatedBusy(UINT16 bits)
{
    dsysim::withController([=](Controller& c) { c.unsimulatedBusy = bits & 0x3F; });
}

std::vector<unsigned> dsySimTakePixelPortRuns()
{
    return dsysim::withController([](Controller& c) {
        std::vector<unsigned> runs;
        runs.swap(c.pxaRuns);
        c.pxaRunOpen = false;
        return runs;
    });
}

UINT16 dsySimBusy()
{
    return dsysim::withController([](Controller& c) {
        return static_cast<UINT16>((dsysim::statusWord(c) >> 1) & 0x3F);
    });
}

unsigned dsySimCompletedOperations()
{
    return dsysim::withController([](Controller& c) { return c.completed; });
}

std::vector<UINT8> dsySimScreenIndices()
{
    return dsysim::withController([](Controller& c) { return dsysim::screenIndices(c); });
}

namespace acqboard {

void dsyDmaInput(const UINT8* bytes, size_t count)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    // The count registers count the bytes the port takes (16-bit words for the
    // trace engine).
    if ((c.regs[dsysim::kPortControl] & 7) == 6) {   // PRELLUX_WT: the raster engine
        dsysim::rasterInput(c, bytes, count);
        return;
    }
    const bool trace = (c.regs[dsysim::kPortControl] & 7) == 5;
    UINT32 left = static_cast<UINT32>(c.regs[dsysim::kDmaCountHi]) << 16 | c.regs[dsysim::kDmaCountLo];
    left -= static_cast<UINT32>(std::min<size_t>(left, trace ? count / 2 : count));
    c.regs[dsysim::kDmaCountHi] = static_cast<UINT16>(left >> 16);
    c.regs[dsysim::kDmaCountLo] = static_cast<UINT16>(left);
    if ((c.regs[dsysim::kPortControl] & 7) == 1) {   // PIXACC_WT: one pixel per byte
        for (size_t k = 0; k < count; ++k)
            dsysim::pixelWrite(c, bytes[k]);
        return;
    }
    if (trace && c.trace.active) {
        dsysim::traceBytes(c, bytes, count);
        return;
    }
    if (trace)
        dsysim::traceBytes(c, bytes, count);   // counted with the ended trace, kept below
    if (c.unconsumed.size() + count > dsysim::kUnconsumedLimit)
        c.unconsumed.erase(c.unconsumed.begin(),
                           c.unconsumed.begin() + static_cast<std::ptrdiff_t>(c.unconsumed.size() / 2));
    c.unconsumed.insert(c.unconsumed.end(), bytes, bytes + count);
}

bool dsyInterruptLine()
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return (c.pending & ~c.mask) != 0;
}

void dsyRaiseFromBridge(UINT8 sources)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    dsysim::raise(c, sources);
}

std::vector<UINT8> dsyUnconsumedBytes()
{
    return dsysim::withController([](Controller& c) { return c.unconsumed; });
}

void dsyClearUnconsumedBytes()
{
    dsysim::withController([](Controller& c) { c.unconsumed.clear(); });
}

void dsyResetBridgeSide()
{
    dsysim::withController([](Controller& c) {
        c.pending = c.mask = 0;
        c.unconsumed.clear();
    });
}

}  // namespace acqboard
