// A probe port on the simulated co-processor: memory images built by hand, the
// port's code set through the probe monitor, and the link to reach them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acqproc_sim.h"
#include "platform/hw/acq_proc_driver.h"
#include "platform/hw/acq_proc_link.h"
#include "vertical/probe_monitor.h"

namespace probetest {

using Bytes = std::vector<uint8_t>;

// Once per test program: the co-processor link and a probe monitor whose
// codes the accessories read.
inline void installLink()
{
    acqprocSimInstall();
    acqprocSimReset();
    acqProcInstall();
    if (acqProcDriver == nullptr)
        makeAcqProcObject();
    if (theProbeMonitor == nullptr)
        theProbeMonitor = new ProbeMonitor;
}

// The port's memory (the rest erased) and the code the monitor holds for it.
inline void plug(int port, const Bytes& memory, int code)
{
    Bytes rom(2048, 0xFF);
    std::copy(memory.begin(), memory.end(), rom.begin());
    acqprocSimSetProbeRom(port, rom);
    theProbeMonitor->detectProbecode(port, code);
}

inline uint8_t rotl(uint8_t s) { return static_cast<uint8_t>((s << 1) | (s >> 7)); }

// Appends the byte that brings the running checksum of the bytes to target.
inline void closeChecksum(Bytes& bytes, uint8_t target)
{
    uint8_t s = 0;
    for (uint8_t b : bytes)
        s = static_cast<uint8_t>(b + rotl(s));
    bytes.push_back(static_cast<uint8_t>(target - rotl(s)));
}

inline void putFloat(Bytes& bytes, size_t at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}

struct Level2 {
    uint8_t flags = 0x40;
    float scale = 0.1f;
    float offsetScale = 0.0f;
    float inputR = 1.0e6f;
    float range = 8.0f;
    std::string units = "V";
    std::string model = "P6139";
    std::string serial = "B010203";
    int length = 0;   // 0: just long enough (at least 29)
};

// A level-2 record whose bytes sum (with the rotating checksum) to 0.
inline Bytes level2Record(const Level2& r)
{
    Bytes out(22, 0);
    out[1] = r.flags;
    putFloat(out, 2, r.scale);
    putFloat(out, 6, r.offsetScale);
    putFloat(out, 10, r.inputR);
    putFloat(out, 14, r.range);
    for (const std::string* s : {&r.units, &r.model, &r.serial}) {
        out.insert(out.end(), s->begin(), s->end());
        out.push_back(0);
    }
    size_t length = r.length != 0 ? static_cast<size_t>(r.length) : std::max<size_t>(29, out.size() + 1);
    out.resize(length - 1, 0);
    out[0] = static_cast<uint8_t>(length);
    closeChecksum(out, 0);
    return out;
}

// Runs fn with no probe monitor to post attach problems to: posting one waits
// for a user interface, which no unit test has. The port codes read 51 then.
template <typename Fn>
void withoutProblemPosting(Fn fn)
{
    ProbeMonitor* monitor = theProbeMonitor;
    theProbeMonitor = nullptr;
    fn();
    theProbeMonitor = monitor;
}

// The "invalidated because" lines of printed text.
inline std::string invalidationLines(const std::string& printed)
{
    std::string out;
    size_t at = 0;
    while ((at = printed.find("Channel ", at)) != std::string::npos) {
        const size_t end = printed.find('\n', at);
        const std::string line = printed.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (line.find(" invalidated because ") != std::string::npos)
            out += line;
        at += line.size();
    }
    return out;
}

}  // namespace probetest
