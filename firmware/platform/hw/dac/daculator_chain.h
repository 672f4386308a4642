// DAC chains: serially loaded 12-bit DAC chips (16 channels each) that share one
// shift-register port and one load strobe. Writes store the new value and mark the
// channel; a commit shifts one word per chip, at most one changed channel per chip,
// so channels that share a chip go out in consecutive loads at least 400 us apart.
#pragma once
#include <cstdint>

#include "platform/access_mutex.h"
#include "platform/hw/dac_values.h"
#include "platform/hw/rax_types.h"
#include "platform/number_set.h"
#include "vxWorks.h"

struct DacChainSpec {
    uint32_t dataPort;     // bus address of the shift-register port
    uint32_t strobePort;   // bus address of the strobe word
    uint16_t strobeBit;
    uint16_t chipQty;
};

// The board's one chain: GTL word 204 (DACDAT), strobe bit 6 of word 192, 4 chips.
extern const DacChainSpec theChains[1];

constexpr int MAX_CHAINS = 15;
constexpr int DAC_CHANNELS_PER_CHIP = 16;

// The channels whose value changed and has not been sent yet.
class SmudgeSet : public NumberSet {
public:
    explicit SmudgeSet(uint32_t size) : NumberSet(size), size_(size) {}
    uint32_t size() const { return size_; }

private:
    uint32_t size_;
};

class DaculatorChain {
public:
    explicit DaculatorChain(const DacChainSpec& wiring);
    ~DaculatorChain();
    DaculatorChain(const DaculatorChain&) = delete;
    DaculatorChain& operator=(const DaculatorChain&) = delete;

    void enqueueValue(uint32_t indexInChain, uint32_t value);
    uint32_t getValue(uint32_t indexInChain) const;   // 12 bits
    // Load word: channel within the chip in bits 15-12, the chip code in bits 11-0.
    uint16_t getCommand(uint32_t indexInChain) const;
    // 0 nothing to send, 1 not ready yet (nothing sent), -1 one load sent.
    int commit();
    void send(uint32_t word);
    // Sends the channel-0 load word of chip chipPlusOne - 1.
    void sendNop(uint32_t chipPlusOne);

    const DacChainSpec& wiring;
    SmudgeSet smudges;
    uint16_t* shadows;
    UINT64 readyTime;   // time tag before which the chain must not be loaded again
};

// Chip code of a 12-bit value: sign and magnitude around mid-scale 0x800 (0 counts as 1).
uint32_t dacChipCode(uint32_t value);

// Chain table, null-terminated, and the lock of chain commits.
extern DaculatorChain* daculatorChains[MAX_CHAINS];
extern AccessMutex* DaculatorAMX;

// Creates the chains (last chain first) and pulses each strobe; needs the GTL device.
void initDaculator(const DacChainSpec* specs, int specQty);
// Commit function of the chain registers: loads every changed channel of every chain.
void commitDaculator(const RaxRegister* reg, int instance);
