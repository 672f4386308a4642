/*
 * Reads pass through to real memory unless the word's address sits in a small table of stuck
 * words, whose stored value then replaces what was read. Writes still reach memory, so clearing
 * the table uncovers the last value written.
 */
#include "dram_faults_sim.h"

#include <atomic>

namespace {

constexpr int kSlots = 8;
struct Stuck {
    std::atomic<uintptr_t> address{0};   // 0: free
    std::atomic<uint32_t> value{0};
};
Stuck stuck[kSlots];
std::atomic<int> stuckQty{0};

}  // namespace

uint32_t boardsimMemRead32(const volatile uint32_t* word)
{
    const uint32_t value = *word;
    if (stuckQty.load(std::memory_order_relaxed) == 0)
        return value;
    const auto at = reinterpret_cast<uintptr_t>(word);
    for (const Stuck& s : stuck)
        if (s.address.load() == at)
            return s.value.load();
    return value;
}

void boardsimMemWrite32(volatile uint32_t* word, uint32_t value) { *word = value; }

int boardsimSetStuckWord(uintptr_t address, uint32_t value)
{
    for (Stuck& s : stuck)
        if (s.address.load() == address) {
            s.value = value;
            return 0;
        }
    for (Stuck& s : stuck)
        if (s.address.load() == 0) {
            // The value goes in before the address, since a reader that matches the address
            // returns the value at once.
            s.value = value;
            s.address = address;
            ++stuckQty;
            return 0;
        }
    // All eight slots hold other addresses; nothing was changed.
    return -1;
}

void boardsimClearStuckWords()
{
    for (Stuck& s : stuck)
        s.address = 0;
    stuckQty = 0;
}
