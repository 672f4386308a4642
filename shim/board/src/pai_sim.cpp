// The simulated PAI chip (see pai_sim.h): a register file, a DMA engine thread that
// moves the bytes of both channels, and the merged interrupt. One lock guards the
// chip; memory is copied and the interrupt raised without it.
#include "pai_sim.h"
#include "run_once.h"

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "acqboard_internal.h"
#include "boardsim.h"
#include "dsy_sim.h"
#include "vMemLib.h"

namespace {

constexpr int kWords = 256;
constexpr UINT32 kGlobalEnable = 1u << 1;
constexpr UINT32 kAcqBoardBit = 1u << 22;
constexpr UINT32 kDisplayBit = 1u << 24;
constexpr UINT32 kDmaADone = 1u << 27;
constexpr UINT32 kDmaBDone = 1u << 28;
constexpr UINT32 kMasterAbortBit = 1u << 31;
constexpr UINT32 kSourceBits = 0xD9400000u;
constexpr UINT32 kDemuxLatch = 1u << 26;
constexpr UINT32 kDisplayLatch = 1u << 27;
constexpr UINT32 kRun = 1u << 0, kReset = 1u << 1, kLinked = 1u << 2, kTee = 1u << 7;
constexpr UINT32 kPgAborted = 1u << 12, kAborted = 1u << 13;
constexpr UINT32 kCountMask = 0x0FFFFFFFu;
constexpr UINT32 kDimNoStop = 1u << 15;   // channel A control: the display-image mode
constexpr UINT8 kDsyImageDone = 0x04;     // display source: an image transfer ended
constexpr UINT32 kChunk = 0x10000;
constexpr int kEnableWord = 0, kCalibWord = 1, kPageSizeWord = 6, kReadbackWord = 240;

struct Channel {
    int control;        // word of the control register
    int first;          // word of the transfer count; pointer, table, page words follow
    UINT32 doneBit;
    UINT32 unit;        // bytes per count
    bool active = false;
    bool held = false;
    UINT32 left = 0;    // bytes still to move
    UINT32 pointer = 0;
    UINT32 pageLeft = 0;   // linked: bytes left in the current page
    int entry = 0;         // linked: next descriptor table entry
};

struct Chip {
    std::mutex m;
    std::condition_variable cv;
    UINT32 regs[kWords] = {};
    UINT32 pending = 0;   // sources pending (bits of word 0 / 240)
    UINT8 status = 0xF5;
    UINT32 asserted = 0;
    int raised = 0;
    Channel ch[2] = {{4, 16, kDmaADone, 2}, {5, 20, kDmaBDone, 4}};
    std::vector<UINT8> acqData;
    size_t acqPos = 0;
    bool imageDoneRaised = false;   // for the channel B transfer that ended last
    bool overloadLine = false;      // the 50-ohm overload line (status bit 0, active low)

    // The acquisition board's pending bit and status byte with the overload line.
    UINT32 pendingNow() const { return overloadLine ? pending | kAcqBoardBit : pending; }
    UINT8 statusNow() const { return overloadLine ? static_cast<UINT8>(status & ~1u) : status; }

    void powerOn()
    {
        std::memset(regs, 0, sizeof regs);
        pending = 0;
        status = 0xF5;
        asserted = 0;
        raised = 0;
        for (Channel& c : ch) {
            c.active = c.held = false;
            c.left = c.pointer = c.pageLeft = 0;
            c.entry = 0;
        }
        acqData.clear();
        acqPos = 0;
        imageDoneRaised = false;
        overloadLine = false;
    }
};

std::function<void(std::vector<UINT8>&, size_t)>& channelASource()
{
    static auto* source = new std::function<void(std::vector<UINT8>&, size_t)>;
    return *source;
}

Chip& chip()
{
    static auto* c = [] {
        auto* p = new Chip;
        p->powerOn();
        return p;
    }();
    return *c;
}

// Under the lock: whether an enabled source newly became pending.
bool interruptRises(Chip& c)
{
    // In the display-image mode the display reports the end of the transfer to it,
    // once per transfer, also when the mode is set after the transfer ended.
    const bool bEnded = (c.pending & kDmaBDone) && !c.ch[1].active;
    const bool aEnded = (c.pending & kDmaADone) && !c.ch[0].active;
    if ((c.regs[4] & kDimNoStop) && (bEnded || aEnded) && !c.imageDoneRaised) {
        acqboard::dsyRaiseFromBridge(kDsyImageDone);
        c.imageDoneRaised = true;
    }
    if (acqboard::dsyInterruptLine())
        c.pending |= kDisplayBit;
    else
        c.pending &= ~kDisplayBit;
    UINT32 now = (c.regs[kEnableWord] & kGlobalEnable) ? c.pendingNow() & c.regs[kEnableWord] & kSourceBits : 0;
    bool rises = (now & ~c.asserted) != 0;
    c.asserted = now;
    if (rises)
        ++c.raised;
    return rises;
}

void raise(bool rises)
{
    if (rises)
        boardsimRaisePciInterrupt(PAI_SIM_PCI_PIN);
}

void stopChannel(Chip& c, Channel& k)
{
    k.active = false;
    c.regs[k.control] &= ~kRun;
}

void finish(Chip& c, Channel& k)
{
    stopChannel(c, k);
    c.pending |= k.doneBit;
}

void masterAbort(Chip& c, Channel& k, UINT32 bit)
{
    stopChannel(c, k);
    c.regs[k.control] |= bit;
    c.pending |= kMasterAbortBit;
}

void startChannel(Chip& c, Channel& k)
{
    UINT32 control = c.regs[k.control];
    k.left = (c.regs[k.first] & kCountMask) * k.unit;
    k.pointer = c.regs[k.first + 1];
    k.entry = 0;
    k.pageLeft = (c.regs[k.first + 3] & 0xFFFF) * 4;
    if ((control & kLinked) && k.pageLeft == 0)
        k.pageLeft = (c.regs[kPageSizeWord] & 0xFFFF) * 4;
    c.pending &= ~k.doneBit;
    c.imageDoneRaised = false;
    k.active = true;
    if (&k == &c.ch[0] && (control & kTee))
        acqboard::dsyTeeStart();
    if (k.left == 0)
        finish(c, k);
}

void writeRegister(Chip& c, int word, UINT32 value)
{
    if (word == kReadbackWord)
        return;
    if (word == kCalibWord) {
        UINT32 latches = c.regs[word] & (kDemuxLatch | kDisplayLatch);
        latches &= ~(value & (kDemuxLatch | kDisplayLatch));   // writing 1 clears
        c.regs[word] = (value & ~(kDemuxLatch | kDisplayLatch)) | latches;
        return;
    }
    for (Channel& k : c.ch) {
        if (word != k.control)
            continue;
        UINT32 old = c.regs[word];
        UINT32 status = old & (kPgAborted | kAborted);
        c.regs[word] = (value & ~(kPgAborted | kAborted)) | status;
        if (value & kReset) {
            k.active = false;
            c.regs[word] &= ~(kRun | kPgAborted | kAborted);
            c.pending &= ~k.doneBit;
        } else if ((value & kRun) && !(old & kRun)) {
            startChannel(c, k);
        } else if (!(value & kRun) && k.active) {
            k.active = false;   // stopped by the processor
        }
        return;
    }
    c.regs[word] = value;
}

UINT32 readRegister(Chip& c, int word)
{
    if (word == kReadbackWord)
        return c.pendingNow() | c.statusNow();
    return c.regs[word];
}

// Under the lock: the next run of bytes channel k can move now, and where; false
// when it cannot move (held, no data, or it aborted on a bad address).
bool nextPiece(Chip& c, Channel& k, UINT32* bytes)
{
    bool linked = c.regs[k.control] & kLinked;
    if (linked && k.pageLeft == 0) {
        auto* entry = static_cast<UINT8*>(vMemPhysToVirt(c.regs[k.first + 2] + 4 * k.entry, 4));
        if (!entry) {
            masterAbort(c, k, kPgAborted);
            return false;
        }
        k.pointer = static_cast<UINT32>(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24);
        ++k.entry;
        k.pageLeft = (c.regs[kPageSizeWord] & 0xFFFF) * 4;
        if (k.pageLeft == 0)
            k.pageLeft = VMEM_PAGE_SIZE;
    }
    UINT32 n = k.left < kChunk ? k.left : kChunk;
    if (linked && k.pageLeft < n)
        n = k.pageLeft;
    if (&k == &c.ch[0]) {
        size_t have = c.acqData.size() - c.acqPos;
        if (have < n && channelASource()) {
            // The back door's bytes first, then the demultiplexers' DMA window.
            c.acqData.erase(c.acqData.begin(), c.acqData.begin() + static_cast<std::ptrdiff_t>(c.acqPos));
            c.acqPos = 0;
            channelASource()(c.acqData, n - have);
            have = c.acqData.size();
        }
        if (have < n)
            n = static_cast<UINT32>(have);
    }
    *bytes = n;
    return n > 0;
}

// One step of every running channel; true when something moved.
bool step(Chip& c, bool* rises)
{
    bool moved = false;
    for (int n = 0; n < 2; ++n) {
        Channel& k = c.ch[n];
        if (!k.active || k.held)
            continue;
        UINT32 bytes = 0;
        if (!nextPiece(c, k, &bytes))
            continue;
        auto* memory = static_cast<UINT8*>(vMemPhysToVirt(k.pointer, bytes));
        if (!memory) {
            masterAbort(c, k, kAborted);
            continue;
        }
        if (n == 0) {
            std::memcpy(memory, c.acqData.data() + c.acqPos, bytes);
            if (c.regs[k.control] & kTee) {
                acqboard::dsyTeeInput(memory, bytes);
                c.regs[kCalibWord] |= kDisplayLatch;
            }
            c.acqPos += bytes;
            c.regs[kCalibWord] |= kDemuxLatch;
        } else {
            acqboard::dsyDmaInput(memory, bytes);
            c.regs[kCalibWord] |= kDisplayLatch;
        }
        moved = true;
        k.left -= bytes;
        k.pointer += bytes;
        if (k.pageLeft >= bytes)
            k.pageLeft -= bytes;
        c.regs[k.first] = (c.regs[k.first] & ~kCountMask) | (k.left / k.unit);
        c.regs[k.first + 1] = k.pointer;
        c.regs[k.first + 3] = (c.regs[k.first + 3] & ~0xFFFFu) | ((k.pageLeft / 4) & 0xFFFF);
        if (k.left < k.unit)
            finish(c, k);
    }
    *rises = interruptRises(c);
    return moved;
}

// Memory is copied under the chip's lock: transfers are short and the processor
// never waits for this lock while it holds its own.
[[noreturn]] void engine()
{
    Chip& c = chip();
    std::unique_lock<std::mutex> lk(c.m);
    for (;;) {
        bool rises = false;
        bool moved = step(c, &rises);
        if (rises) {
            lk.unlock();
            raise(true);
            lk.lock();
        }
        if (!moved)
            c.cv.wait(lk);
    }
}

BoardsimDevice registers()
{
    return {[](uint32_t offset, int size) -> uint32_t {
                Chip& c = chip();
                std::lock_guard<std::mutex> hold(c.m);
                UINT32 word = readRegister(c, static_cast<int>(offset / 4));
                return (word >> (8 * (offset & 3))) & (0xFFFFFFFFu >> (32 - 8 * size));
            },
            [](uint32_t offset, int size, uint32_t value) {
                Chip& c = chip();
                bool rises;
                {
                    std::lock_guard<std::mutex> hold(c.m);
                    int word = static_cast<int>(offset / 4);
                    UINT32 shift = 8 * (offset & 3);
                    UINT32 mask = (0xFFFFFFFFu >> (32 - 8 * size)) << shift;
                    UINT32 old = readRegister(c, word);
                    writeRegister(c, word, (old & ~mask) | ((value << shift) & mask));
                    rises = interruptRises(c);
                }
                c.cv.notify_all();
                raise(rises);
            }};
}

boardsim::RunOnce installed;

// Under the lock: whether the engine has a channel it may move now. Only then can a
// change wake it to any purpose; the status and interrupt lines change at every
// start of acquisition, far too often for a thread hand-off each.
bool engineMayMove(const Chip& c)
{
    for (const Channel& k : c.ch)
        if (k.active && !k.held)
            return true;
    return false;
}

template <typename F>
auto withChip(F f)
{
    paiSimInstall();
    Chip& c = chip();
    bool rises = false, wake = false;
    {
        std::lock_guard<std::mutex> hold(c.m);
        f(c);
        rises = interruptRises(c);
        wake = engineMayMove(c);
    }
    if (wake)
        c.cv.notify_all();
    raise(rises);
}

}  // namespace

void paiSimInstall()
{
    installed([] {
        chip();
        dsySimInstall();
        boardsimAttachDevice(PAI_SIM_BASE, 4 * kWords, registers());
        std::thread(engine).detach();
    });
}

void paiSimReset()
{
    withChip([](Chip& c) {
        c.powerOn();
        acqboard::dsyResetBridgeSide();
    });
}

const std::vector<PaiSimField>& paiSimFields()
{
    static const std::vector<PaiSimField> fields = {
        {"General", 0, 0, 32},          {"GlobalIntEnable", 0, 1, 1},
        {"AcqBdIntEnable", 0, 22, 1},   {"DsyIntEnable", 0, 24, 1},
        {"DmaAIntEnable", 0, 27, 1},    {"DmaBIntEnable", 0, 28, 1},
        {"TargetIntEnable", 0, 30, 1},  {"MasterIntEnable", 0, 31, 1},
        {"CalibReg", 1, 0, 28},         {"MasterAControl", 4, 0, 32},
        {"MaRun", 4, 0, 1},             {"MaReset", 4, 1, 1},
        {"MaLinked", 4, 2, 1},          {"TeeOn", 4, 7, 1},
        {"MaPgAborted", 4, 12, 1},      {"MaAborted", 4, 13, 1},
        {"MasterBControl", 5, 0, 32},   {"MbRun", 5, 0, 1},
        {"MbReset", 5, 1, 1},           {"MbLinked", 5, 2, 1},
        {"MbPgAborted", 5, 12, 1},      {"MbAborted", 5, 13, 1},
        {"MabPgSize", 6, 0, 16},        {"MaXfrCnt", 16, 0, 28},
        {"MaPointer", 17, 0, 32},       {"MaDscrTable", 18, 0, 32},
        {"MaPgCnt", 19, 0, 16},         {"MbXfrCnt", 20, 0, 28},
        {"MbPointer", 21, 0, 32},       {"MbDscrTable", 22, 0, 32},
        {"MbPgCnt", 23, 0, 16},         {"InterruptReadback", 240, 0, 32},
        {"AqBdIntReadback", 240, 0, 8}, {"AcqBdInt", 240, 22, 1},
        {"DsyInt", 240, 24, 1},         {"DmaADone", 240, 27, 1},
        {"DmaBDone", 240, 28, 1},       {"TargetAbort", 240, 30, 1},
        {"MasterAbort", 240, 31, 1},
    };
    return fields;
}

UINT32 paiSimRegister(int word)
{
    paiSimInstall();
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return word >= 0 && word < kWords ? readRegister(c, word) : 0;
}

void paiSimSetAcqData(const std::vector<UINT8>& bytes)
{
    withChip([&](Chip& c) {
        c.acqData = bytes;
        c.acqPos = 0;
    });
}

size_t paiSimAcqDataLeft()
{
    paiSimInstall();
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return c.acqData.size() - c.acqPos;
}

std::vector<UINT8> paiSimDisplayData()
{
    paiSimInstall();
    return acqboard::dsyUnconsumedBytes();
}

void paiSimClearDisplayData()
{
    paiSimInstall();
    acqboard::dsyClearUnconsumedBytes();
}

void paiSimHoldRequests(int channel, bool hold)
{
    withChip([=](Chip& c) { c.ch[channel & 1].held = hold; });
}

void paiSimSetAcqBoardStatus(UINT8 status)
{
    // While the overload line is active, bit 0 read back is the line's: a
    // read-modify-write of the status must not latch it.
    withChip([=](Chip& c) { c.status = c.overloadLine ? static_cast<UINT8>(status | (c.status & 1u)) : status; });
}

void paiSimSetAcqBoardInterrupt(bool pending)
{
    withChip([=](Chip& c) { c.pending = pending ? c.pending | kAcqBoardBit : c.pending & ~kAcqBoardBit; });
}

void paiSimSetDisplayInterrupt(bool pending)
{
    paiSimInstall();
    if (pending)
        dsySimRaiseSources(DSY_SIM_VTI);
    else
        dsySimWithdrawSources(DSY_SIM_VTI);
}

int paiSimInterruptsRaised()
{
    paiSimInstall();
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return c.raised;
}

namespace acqboard {

void paiSetChannelASource(std::function<void(std::vector<UINT8>& bytes, size_t most)> source)
{
    withChip([&](Chip&) { channelASource() = std::move(source); });
}

void paiSetOverloadLine(bool active)
{
    withChip([=](Chip& c) { c.overloadLine = active; });
}

void paiWake()
{
    withChip([](Chip&) {});
}

void paiDisplayLineChanged()
{
    withChip([](Chip&) {});
}

}  // namespace acqboard
