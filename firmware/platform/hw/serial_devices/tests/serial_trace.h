// Test helpers: the register layer ready on the simulated board, and what the serial
// ports of the board recorded, read as words and strobe edges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/time_tag.h"
#include "serial_ports.h"
#include "tickLib.h"

namespace hwtest {

inline void prepareBoard()
{
    ppcTixPerSec = TIME_BASE_HZ;   // the rate the measurement finds on this board
    static bool once = [] {
        raxInit();
        initSysWaiter();
        return true;
    }();
    (void)once;
    acqboardSerialReset();
}

// Splits a run of bits into words of `bits` bits, the first shifted bit most significant.
inline std::vector<uint32_t> words(const std::vector<UINT8>& run, size_t bits)
{
    std::vector<uint32_t> out;
    for (size_t k = 0; k + bits <= run.size(); k += bits) {
        uint32_t v = 0;
        for (size_t b = 0; b < bits; ++b)
            v = (v << 1) | run[k + b];
        out.push_back(v);
    }
    return out;
}

// The trace as text: "P<word>:<bits>" for a port run, "S<word>=<hex>" for a store.
inline std::vector<std::string> outline(const std::vector<AcqboardSerialEvent>& trace)
{
    std::vector<std::string> out;
    char text[32];
    for (const AcqboardSerialEvent& e : trace) {
        if (e.isPort())
            std::snprintf(text, sizeof text, "P%u:%zu", e.word, e.bits.size());
        else
            std::snprintf(text, sizeof text, "S%u=%x", e.word, e.value);
        out.push_back(text);
    }
    return out;
}

// Port runs of one word, in order.
inline std::vector<AcqboardSerialEvent> runsOf(const std::vector<AcqboardSerialEvent>& trace,
                                               UINT32 word)
{
    std::vector<AcqboardSerialEvent> out;
    for (const AcqboardSerialEvent& e : trace)
        if (e.word == word)
            out.push_back(e);
    return out;
}

}  // namespace hwtest
