// Register files of the bus-mapped acquisition-board devices, laid out by the rows
// that the firmware's device tables are built from.
#include "acqboard_registers.h"
#include "run_once.h"

#include <mutex>
#include <vector>

#include "acqboard.h"
#include "acqboard_btl_regs.h"
#include "acqboard_demux_regs.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_board.h"

namespace {

// One device's words in three parallel arrays: latch holds what was stored, status what the
// simulation reports, and statusMask picks the bits that read from status.
struct RegisterFile {
    uint32_t base;
    std::vector<uint32_t> latch, status, statusMask;
    explicit RegisterFile(uint32_t b, uint32_t words)
        : base(b), latch(words), status(words), statusMask(words)
    {
    }
    uint32_t read(uint32_t word) const
    {
        // With mask 0xFF00, latch 0x1234 and status 0xABCD this gives 0xAB34.
        return (latch[word] & ~statusMask[word]) | (status[word] & statusMask[word]);
    }
};

// Row flags for collecting the status bits: visible read-only registers only.
enum Kind { RO, DIRECT, FULL, SHADOWED };
enum Attributes { NONE, INIT, INIT0, HIDDEN };

struct Row {
    uint32_t word, bit, width, members;
    Kind kind;
    Attributes attributes;
};

// Drops the slot, initial value and names of each table row, which are not needed here.
#define ACQBOARD_ROW(name, word, bit, width, members, slot, kind, attributes, initial, names) \
    {word, bit, width, members, kind, attributes},
const Row demuxRows[] = {ACQBOARD_DEMUX_REGISTERS(ACQBOARD_ROW)};
const Row btlRows[] = {ACQBOARD_BTL_REGISTERS(ACQBOARD_ROW)};
#undef ACQBOARD_ROW

template <size_t N>
void markStatus(RegisterFile& file, const Row (&rows)[N])
{
    for (const Row& r : rows) {
        // Bits of skipped rows stay out of the mask and so read back what was stored.
        if (r.kind != RO || r.attributes == HIDDEN)
            continue;
        // A shift by 32 would be undefined, hence the separate case. Width 3 at bit 4 gives 0x70.
        uint32_t mask = (r.width >= 32 ? 0xFFFFFFFFu : (1u << r.width) - 1) << r.bit;
        for (uint32_t m = 0; m < r.members; ++m)
            file.statusMask[r.word + m] |= mask;
    }
}

// BTL, DIGA-DIGD; fixed once installed. Never destroyed: firmware tasks may
// still reach the registers while the process exits.
std::vector<RegisterFile>& files = *new std::vector<RegisterFile>;

// Index 0 is the BTL file and 1 to 4 are the digitizers, so the order in which the install routine
// adds the files must not change.
constexpr size_t kDiga = 1;

// Set while one store through the broadcast window reaches the four files (under the
// demux lock).
bool broadcasting = false;

// Finds the file and word behind a bus address; call it with the demux lock held. A broadcast
// address resolves to DIGA's file, so a caller that means all four must check for that itself. On
// a miss it returns null and leaves word unset.
RegisterFile* fileAt(uint32_t busAddress, uint32_t* word)
{
    for (RegisterFile& f : files) {
        if (busAddress >= f.base && busAddress < f.base + 4 * f.latch.size()) {
            *word = (busAddress - f.base) / 4;
            return &f;
        }
    }
    if (busAddress >= ACQBOARD_DEMUX_BROADCAST &&
        busAddress < ACQBOARD_DEMUX_BROADCAST + 4 * ACQBOARD_DEMUX_WORDS) {
        *word = (busAddress - ACQBOARD_DEMUX_BROADCAST) / 4;
        return &files[kDiga];
    }
    return nullptr;
}

// The files' words from firstWord on; `offset` counts from there.
// Index of a digitizer's file, or -1.
int demuxOf(size_t index) { return index >= kDiga && index < kDiga + 4 ? static_cast<int>(index - kDiga) : -1; }

// A digitizer word is offered to demuxLoad first and comes from the file only if that declines;
// diagRegisterRead then has the last say on the value. BTL words come straight from the file.
uint32_t loadWord(size_t index, uint32_t word)
{
    uint32_t value = 0;
    const int demux = demuxOf(index);
    if (demux < 0)
        return files[index].read(word);
    if (!acqboard::demuxLoad(demux, word, &value))
        value = files[index].read(word);
    return acqboard::diagRegisterRead(demux, word, value);
}

// Merges the written lanes into the latch, even where the bits read from status, then passes the
// old and new word to demuxStored so that it can tell what changed. The caller holds the demux
// lock.
void storeWord(size_t index, uint32_t word, uint32_t offset, int size, uint32_t value)
{
    uint32_t& w = files[index].latch[word];
    const uint32_t before = w;
    w = acqboard::laneWrite(w, offset, size, value);
    const int demux = demuxOf(index);
    if (demux >= 0)
        acqboard::demuxStored(demux, word, before, w);
}

}  // namespace

bool acqboard::demuxStoreIsBroadcast() { return broadcasting; }

namespace {

BoardsimDevice fileDevice(size_t index, uint32_t firstWord)
{
    return {[index, firstWord](uint32_t offset, int size) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                return acqboard::laneRead(loadWord(index, firstWord + offset / 4), offset, size);
            },
            [index, firstWord](uint32_t offset, int size, uint32_t value) {
                {
                    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                    storeWord(index, firstWord + offset / 4, offset, size, value);
                }
                // Runs after the block above has given up its hold on the demux lock, and for
                // digitizer stores only.
                if (demuxOf(index) >= 0)
                    acqboard::afterDemuxStore();
            }};
}

// A store goes to all four digitizer files under a single hold of the lock, so no other access
// sees only some of them written, and afterDemuxStore follows once rather than four times. A load
// passes -1 instead of a digitizer number and falls back to DIGA's file.
BoardsimDevice broadcastDevice(uint32_t firstWord)
{
    return {[firstWord](uint32_t offset, int size) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                uint32_t value = 0;
                if (!acqboard::demuxLoad(-1, firstWord + offset / 4, &value))
                    value = files[kDiga].read(firstWord + offset / 4);
                return acqboard::laneRead(value, offset, size);
            },
            [firstWord](uint32_t offset, int size, uint32_t value) {
                {
                    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                    // Lets code called from storeWord learn through demuxStoreIsBroadcast that the
                    // store is one of four.
                    broadcasting = true;
                    for (size_t k = kDiga; k < kDiga + 4; ++k)
                        storeWord(k, firstWord + offset / 4, offset, size, value);
                    broadcasting = false;
                }
                acqboard::afterDemuxStore();
            }};
}

// Words that other simulated devices serve: the digitizers' DSP words.
bool servedElsewhere(uint32_t base, uint32_t word)
{
    // The range spans the four digitizer files, which lie 0x1000 apart.
    if (base == ACQBOARD_DEMUX_BROADCAST || (base >= ACQBOARD_DIGA_BASE && base < ACQBOARD_DIGA_BASE + 0x4000))
        return word >= ACQBOARD_DEMUX_DSP_FIRST_WORD &&
               word < ACQBOARD_DEMUX_DSP_FIRST_WORD + ACQBOARD_DEMUX_DSP_WORDS;
    return false;
}

// Attaches the runs of words not served elsewhere.
template <typename MakeDevice>
void attachRuns(uint32_t base, uint32_t words, MakeDevice make)
{
    // Splits the words around those served elsewhere. If words 40 to 59 of 100 were, this would
    // attach words 0 to 39 at base and words 60 to 99 at base + 240.
    uint32_t w = 0;
    while (w < words) {
        if (servedElsewhere(base, w)) {
            ++w;
            continue;
        }
        uint32_t first = w;
        while (w < words && !servedElsewhere(base, w))
            ++w;
        boardsimAttachDevice(base + 4 * first, 4 * (w - first), make(first));
    }
}

boardsim::RunOnce installed;

}  // namespace

// Builds the register files and attaches their devices on the first call. The functions below call
// it before they touch files, which is empty until then; later calls return at once.
void acqboardRegistersInstall()
{
    installed([] {
        {
            // All files are added before any device is attached, because the handlers index into
            // the vector and adding to it may move its elements. The lock is released before
            // attaching.
            std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
            files.emplace_back(ACQBOARD_BTL_BASE, ACQBOARD_BTL_WORDS);
            markStatus(files.back(), btlRows);
            // Transfers start in word mode (WORDEN's initial value, WORD).
            constexpr acqboard::FieldPlace wordEn = acqboard::demuxField("WORDEN");
            for (uint32_t k = 0; k < 4; ++k) {
                files.emplace_back(ACQBOARD_DIGA_BASE + 0x1000 * k, ACQBOARD_DEMUX_WORDS);
                markStatus(files.back(), demuxRows);
                // Stored in the latch, so firmware can overwrite it.
                files.back().latch[wordEn.word] |= wordEn.mask();
            }
        }
        for (size_t k = 0; k < files.size(); ++k)
            attachRuns(files[k].base, static_cast<uint32_t>(files[k].latch.size()),
                       [k](uint32_t first) { return fileDevice(k, first); });
        attachRuns(ACQBOARD_DEMUX_BROADCAST, ACQBOARD_DEMUX_WORDS, broadcastDevice);
    });
}

void acqboardRegistersSetStatus(UINT32 busAddress, UINT32 status)
{
    acqboardRegistersInstall();
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    uint32_t word = 0;
    if (RegisterFile* f = fileAt(busAddress, &word)) {
        // Both DIGA's own addresses and the broadcast window resolve to this file; the address
        // tells them apart, which relies on the window lying above DIGA's registers.
        if (f == &files[kDiga] && busAddress >= ACQBOARD_DEMUX_BROADCAST) {
            for (size_t k = kDiga; k < kDiga + 4; ++k)
                files[k].status[word] = status;
        } else {
            // The whole word is kept, but loads show only the bits in the status mask.
            f->status[word] = status;
        }
    }
}

UINT32 acqboardRegistersStatusMask(UINT32 busAddress)
{
    acqboardRegistersInstall();
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    uint32_t word = 0;
    RegisterFile* f = fileAt(busAddress, &word);
    // Addresses outside these files are answered from the GTL's mask.
    return f ? f->statusMask[word] : acqboard::gtlStatusMask(busAddress);
}

namespace acqboard {

// Recursive because the field functions below lock it themselves and may be called by a thread
// that already holds it.
std::recursive_mutex& demuxLock()
{
    static auto* lock = new std::recursive_mutex;   // outlives firmware tasks at exit
    return *lock;
}

// Reads the plain file word, without the demuxLoad and diagRegisterRead steps that a bus load goes
// through.
uint32_t demuxWordRead(int demux, uint32_t word)
{
    acqboardRegistersInstall();
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    return files[kDiga + (demux & 3)].read(word);
}

uint32_t demuxFieldGet(int demux, FieldPlace f, uint32_t member)
{
    return (demuxWordRead(demux, f.word + member) & f.mask()) >> f.bit;
}

// Sets a field from the simulation's side. Latch and status both get the value, so it reads back
// whatever the status mask says, and demuxStored is not called as it would be for a bus store.
void demuxFieldSet(int demux, FieldPlace f, uint32_t value, uint32_t member)
{
    acqboardRegistersInstall();
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    RegisterFile& file = files[kDiga + (demux & 3)];
    // Excess bits are cut off: 9 in a three-bit field at bit 4 is 0x90, masked with 0x70 to 0x10,
    // and reads back as 1.
    const uint32_t bits = (value << f.bit) & f.mask();
    file.latch[f.word + member] = (file.latch[f.word + member] & ~f.mask()) | bits;
    file.status[f.word + member] = (file.status[f.word + member] & ~f.mask()) | bits;
}

uint32_t btlFieldGet(FieldPlace f)
{
    acqboardRegistersInstall();
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    return (files[0].read(f.word) & f.mask()) >> f.bit;
}

// Writes latch and status alike, as demuxFieldSet does, but in the BTL file.
void btlFieldSet(FieldPlace f, uint32_t value)
{
    acqboardRegistersInstall();
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    RegisterFile& file = files[0];
    const uint32_t bits = (value << f.bit) & f.mask();
    file.latch[f.word] = (file.latch[f.word] & ~f.mask()) | bits;
    file.status[f.word] = (file.status[f.word] & ~f.mask()) | bits;
}

}  // namespace acqboard
