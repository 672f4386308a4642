// The simulated acquisition co-processor behind the Super I/O UART (see
// acqproc_sim.h), and the routing of the system I/O chip's interrupt sources.
// The co-processor answers from the UART's line thread; a watcher thread follows its
// reset line and sends the power-up report. Neither calls into the kernel except to
// raise the UART's interrupt.
#include "acqproc_sim.h"
#include "run_once.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "board_regions.h"
#include "pc87560.h"
#include "shellSym.h"
#include "sysLib.h"
#include "uart16550.h"
#include "vxsim.h"

namespace {

constexpr int kSources = 16;
constexpr int kPorts = 4;
constexpr int kDacs = 16;
constexpr int kRomBytes = 8 * 256;
constexpr UINT32 kBoard55UartBase = 0xFFFEFF00;
constexpr auto kBootTime = std::chrono::milliseconds(3);

// Level + 1 of each routed source; 0 while not routed.
std::atomic<int> routes[kSources];

constexpr int kRomFirstDevice = 0x50;   // 7-bit addresses of 0xA0..0xAE
constexpr int kRomLastDevice = 0x57;
constexpr UINT8 kInterruptReport = 0x98;
constexpr int kProbeReportKind = 0;
constexpr int kNoProbeCode = 51;
constexpr UINT8 kBareInputCode = 15;   // an input without a probe reads as a 1X probe
constexpr UINT8 kReadFailStatus = 0x10;   // accepted without data: the read fails, no reboot

// Read by the front end for every sample: kept outside the co-processor's lock.
std::atomic<double> probeAttenuation[kPorts] = {1.0, 1.0, 1.0, 1.0};

bool isRomDevice(int device) { return device >= kRomFirstDevice && device <= kRomLastDevice; }

struct CoProcessor;
void updateAttenuation(CoProcessor& c, int port);

struct CoProcessor {
    std::mutex m;
    bool inReset = false;
    bool powerUpDue = false;
    std::chrono::steady_clock::time_point powerUpAt{};
    int boots = 0;
    int nudges = 0;
    UINT8 reportMask = 0;
    std::vector<UINT8> command;   // the command being framed
    std::vector<UINT8> received;
    std::vector<std::vector<UINT8>> commands;
    std::deque<std::vector<UINT8>> held;
    int holdCount = 0;
    std::map<int, std::pair<UINT8, int>> statusAnswers;   // command -> status, times
    std::optional<std::vector<UINT8>> replacement;
    bool silent = false;
    int powerUpStatus = 0;
    std::array<std::vector<UINT8>, kPorts> roms;
    std::array<UINT8, kPorts> codes{};
    std::array<UINT8, kPorts> busBytes{};
    std::array<std::vector<UINT8>, kPorts> busWrites;
    std::array<int, kDacs> dac{};
    int cvrAtten = -1;   // the last byte of command 2, -1 before one came
    std::array<std::map<int, UINT8>, kPorts> iicBytes;     // register devices by 7-bit address
    std::array<std::map<int, UINT8>, kPorts> iicWritten;
    UINT8 interruptWord = 0;
    std::array<int, kPorts> failReads{};
    std::array<int, kPorts> unstableReads{};

    void powerOn()
    {
        for (auto& r : roms)
            r.assign(kRomBytes, 0xFF);
        codes.fill(kBareInputCode);
        busBytes.fill(0xFF);
        for (auto& w : busWrites)
            w.clear();
        dac.fill(-1);
        cvrAtten = -1;
        for (auto& m : iicBytes)
            m.clear();
        for (auto& m : iicWritten)
            m.clear();
        interruptWord = 0;
        failReads.fill(0);
        unstableReads.fill(0);
        for (auto& a : probeAttenuation)
            a = 1.0;
        received.clear();
        commands.clear();
        command.clear();
        held.clear();
        holdCount = 0;
        statusAnswers.clear();
        replacement.reset();
        silent = false;
        powerUpStatus = 0;
        nudges = 0;
        boots = 0;
        reportMask = 0;
    }
};

CoProcessor& coproc()
{
    static auto* c = [] {
        auto* p = new CoProcessor;
        p->powerOn();
        return p;
    }();
    return *c;
}

size_t commandLength(const std::vector<UINT8>& cmd)
{
    switch (cmd[0] >> 4) {
    case 1: return 3;
    case 2: return 2;
    case 4: return cmd.size() < 3 ? 3 : 3 + cmd[2];
    case 5: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Under the co-processor's lock: a query's answer after the fault settings.
std::vector<UINT8> queryReply(CoProcessor& c, int command, std::vector<UINT8> reply)
{
    auto s = c.statusAnswers.find(command);
    if (s != c.statusAnswers.end() && s->second.second > 0) {
        reply = {static_cast<UINT8>(0xE0 | command), s->second.first};
        --s->second.second;
    } else if (c.replacement) {
        reply = *c.replacement;
        c.replacement.reset();
    }
    if (c.holdCount > 0) {
        --c.holdCount;
        c.held.push_back(reply);
        return {};
    }
    return reply;
}

std::vector<UINT8> romReply(CoProcessor& c, const std::vector<UINT8>& cmd)
{
    int port = cmd[0] & 3;
    int count = cmd[3];
    if (count == 0)
        return {0xE6, 0x00};
    std::vector<UINT8> reply;
    if (count <= 15)
        reply.push_back(static_cast<UINT8>(0xF0 | count));
    else
        reply = {0xF0, static_cast<UINT8>(count)};
    int start = (cmd[1] & 7) * 256 + cmd[2];
    for (int k = 0; k < count; ++k) {
        int at = start + k;
        UINT8 b = at < kRomBytes ? c.roms[port][at] : 0xFF;
        // An unsettled memory answers its first byte differently at every read.
        if (at == 0 && c.unstableReads[port] > 0)
            b = static_cast<UINT8>(b + c.unstableReads[port]--);
        reply.push_back(b);
    }
    return reply;
}

// Under the co-processor's lock: what it says to a complete command.
std::vector<UINT8> answer(CoProcessor& c, const std::vector<UINT8>& cmd)
{
    int number = cmd[0] >> 4;
    int port = cmd[0] & 3;
    if (c.silent)
        return {};
    switch (number) {
    case 1:
        c.dac[cmd[1] % kDacs] = cmd[2] << 4 | (cmd[0] & 15);
        return (c.reportMask & 4) ? std::vector<UINT8>{0xD0} : std::vector<UINT8>{};
    case 2:
        c.cvrAtten = cmd[1];
        return {};
    case 4:
        c.busWrites[port].insert(c.busWrites[port].end(), cmd.begin() + 3, cmd.end());
        // A register device keeps the last byte; the memory is never written.
        if (cmd.size() > 3 && !isRomDevice(cmd[1])) {
            c.iicBytes[port][cmd[1]] = cmd.back();
            c.iicWritten[port][cmd[1]] = cmd.back();
        }
        return queryReply(c, 4, {0xE4, 0x00});
    case 5: {
        if (c.failReads[port] > 0) {
            --c.failReads[port];
            return queryReply(c, 5, {0xE5, kReadFailStatus});
        }
        UINT8 b = c.busBytes[port];
        if (isRomDevice(cmd[1])) {
            b = c.roms[port][(cmd[1] & 7) * 256];
        } else if (auto it = c.iicBytes[port].find(cmd[1]); it != c.iicBytes[port].end()) {
            b = it->second;
        }
        return queryReply(c, 5, {0xF1, b});
    }
    case 6:
        if (c.failReads[port] > 0) {
            --c.failReads[port];
            return queryReply(c, 6, {0xE6, kReadFailStatus});
        }
        return queryReply(c, 6, romReply(c, cmd));
    case 7: {
        int kind = (cmd[0] >> 1) & 7;
        if (cmd[0] & 1)
            c.reportMask = static_cast<UINT8>(c.reportMask | 1 << kind);
        else
            c.reportMask = static_cast<UINT8>(c.reportMask & ~(1 << kind));
        return {};
    }
    case 10:
        return queryReply(c, 10, {0xF1, 0x59});
    case 14:
        return {static_cast<UINT8>(0x90 | port), c.codes[port]};
    case 15:
        if (cmd[0] == 0xF0) {
            ++c.nudges;
            if (!c.held.empty()) {
                std::vector<UINT8> r = c.held.front();
                c.held.pop_front();
                return r;
            }
        }
        return {};
    default:
        return {};
    }
}

Uart16550* uart = nullptr;

void receiveByte(UINT8 byte)
{
    std::vector<UINT8> out;
    {
        CoProcessor& c = coproc();
        std::lock_guard<std::mutex> hold(c.m);
        if (c.inReset)
            return;
        c.received.push_back(byte);
        c.command.push_back(byte);
        if (c.command.size() < commandLength(c.command))
            return;
        c.commands.push_back(c.command);
        out = answer(c, c.command);
        c.command.clear();
    }
    if (!out.empty())
        uart->send(out.data(), out.size());
}

void raiseUartInterrupt()
{
    int vector = pc87560SourceVector(1);
    if (vector >= 0)
        vxsimRaiseInterrupt(vector);
}

// What wakes the co-processor's clock: a move of the reset line or of its boot.
struct ResetWatch {
    std::mutex m;
    std::condition_variable cv;
    uint64_t moves = 0;
};

ResetWatch& resetWatch()
{
    static auto* w = new ResetWatch;   // outlives the clock's thread
    return *w;
}

void resetLineMoved()
{
    ResetWatch& w = resetWatch();
    {
        std::lock_guard<std::mutex> hold(w.m);
        ++w.moves;
    }
    w.cv.notify_all();
}

// Follows the reset line. Called by the co-processor's own clock and whenever the
// processor touches the UART, so that a reset pulse the firmware gives around its
// UART set-up is never missed. The line is read under the co-processor's lock: a
// caller that read it before a move and applied it after one that saw the move would
// put the booted co-processor back into reset and boot it again.
void followReset()
{
    CoProcessor& c = coproc();
    std::lock_guard<std::mutex> hold(c.m);
    const bool reset = acqboardCoprocessorInReset();
    if (reset && !c.inReset) {
        c.inReset = true;
        c.powerUpDue = false;
        c.command.clear();
        c.held.clear();
        c.reportMask = 0;
        c.dac.fill(-1);
        uart->dropUnsent();
    } else if (!reset && c.inReset) {
        c.inReset = false;
        ++c.boots;
        c.powerUpDue = true;
        c.powerUpAt = std::chrono::steady_clock::now() + kBootTime;
        resetLineMoved();   // the clock reports the boot when it is due
    }
}

// The co-processor's clock: follows the reset line whenever it moves, and sends the
// power-up report once it has booted.
[[noreturn]] void watchReset()
{
    ResetWatch& w = resetWatch();
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> hold(w.m);
            seen = w.moves;
        }
        followReset();
        std::vector<UINT8> out;
        std::optional<std::chrono::steady_clock::time_point> due;
        {
            CoProcessor& c = coproc();
            std::lock_guard<std::mutex> hold(c.m);
            if (c.powerUpDue && std::chrono::steady_clock::now() >= c.powerUpAt) {
                c.powerUpDue = false;
                if (!c.silent)
                    out.push_back(static_cast<UINT8>(0x80 | (c.powerUpStatus & 15)));
            }
            if (c.powerUpDue)
                due = c.powerUpAt;
        }
        if (!out.empty())
            uart->send(out.data(), out.size());
        std::unique_lock<std::mutex> lk(w.m);
        if (due)
            w.cv.wait_until(lk, *due, [&] { return w.moves != seen; });
        else
            w.cv.wait(lk, [&] { return w.moves != seen; });
    }
}

BoardsimDevice uartRegisters()
{
    return {[](uint32_t offset, int size) -> uint32_t {
                followReset();
                return size == 1 ? uart->read(static_cast<int>(offset)) : 0xFFFFFFFFu >> (32 - 8 * size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                followReset();
                if (size == 1)
                    uart->write(static_cast<int>(offset), static_cast<UINT8>(value));
            }};
}

boardsim::RunOnce installed;

}  // namespace

void acqboard::coprocessorResetLineMoved() { resetLineMoved(); }

STATUS pc87560IntRoute(int source, int level, int enable)
{
    if (source < 0 || source >= kSources || level < 0)
        return ERROR;
    routes[source] = enable ? level + 1 : 0;
    return OK;
}

int pc87560SourceVector(int source)
{
    if (source < 0 || source >= kSources)
        return -1;
    int level = routes[source] - 1;
    if (level < 0)
        return -1;
    return sysBoardIdGet() == 0x55 ? 0x20 + level : level;
}

void acqprocSimInstall()
{
    installed([] {
        coproc();
        uart = new Uart16550(receiveByte);   // lives as long as the board
        uart->setInterrupt(raiseUartInterrupt);
        boardsimAttachDevice(boardsim::kSuperIoUartBase, 8, uartRegisters());
        boardsimAttachDevice(kBoard55UartBase, 8, uartRegisters());
        std::thread(watchReset).detach();
    });
}

Uart16550& acqprocSimUart()
{
    acqprocSimInstall();
    return *uart;
}

void acqprocSimReset()
{
    acqprocSimInstall();
    CoProcessor& c = coproc();
    std::lock_guard<std::mutex> hold(c.m);
    bool inReset = c.inReset;
    c.powerOn();
    c.inReset = inReset;
}

namespace {
template <typename F>
auto withCoproc(F f)
{
    acqprocSimInstall();
    CoProcessor& c = coproc();
    std::lock_guard<std::mutex> hold(c.m);
    return f(c);
}
}  // namespace

std::vector<UINT8> acqprocSimReceived()
{
    return withCoproc([](CoProcessor& c) { return c.received; });
}

std::vector<std::vector<UINT8>> acqprocSimCommands()
{
    return withCoproc([](CoProcessor& c) { return c.commands; });
}

int acqprocSimNudges()
{
    return withCoproc([](CoProcessor& c) { return c.nudges; });
}

int acqprocSimBoots()
{
    return withCoproc([](CoProcessor& c) { return c.boots; });
}

UINT8 acqprocSimReportMask()
{
    return withCoproc([](CoProcessor& c) { return c.reportMask; });
}

std::vector<UINT8> acqprocSimProbeBusWrites(int port)
{
    return withCoproc([port](CoProcessor& c) { return c.busWrites[port & 3]; });
}

int acqprocSimDacValue(int dac)
{
    return withCoproc([dac](CoProcessor& c) { return dac >= 0 && dac < kDacs ? c.dac[dac] : -1; });
}

int acqprocSimCvrAttenByte()
{
    return withCoproc([](CoProcessor& c) { return c.cvrAtten; });
}

void acqprocSimSend(const std::vector<UINT8>& bytes)
{
    acqprocSimInstall();
    uart->send(bytes.data(), bytes.size());
}

int acqprocSimReportReference(int locked)
{
    const bool on = withCoproc([](CoProcessor& c) { return (c.reportMask & 2) && !c.silent && !c.inReset; });
    if (!on)
        return 0;
    acqprocSimSend({static_cast<UINT8>(locked ? 0xC1 : 0xC0)});
    return 1;
}

void acqprocSimAnswerWithStatus(int command, UINT8 status, int times)
{
    withCoproc([&](CoProcessor& c) { c.statusAnswers[command & 15] = {status, times}; });
}

void acqprocSimReplaceNextReply(const std::vector<UINT8>& bytes)
{
    withCoproc([&](CoProcessor& c) { c.replacement = bytes; });
}

void acqprocSimHoldReplies(int count)
{
    withCoproc([count](CoProcessor& c) { c.holdCount = count; });
}

void acqprocSimSetSilent(bool silent)
{
    withCoproc([silent](CoProcessor& c) { c.silent = silent; });
}

void acqprocSimSetPowerUpStatus(int status)
{
    withCoproc([status](CoProcessor& c) { c.powerUpStatus = status; });
}

void acqprocSimSetProbeRom(int port, const std::vector<UINT8>& rom)
{
    withCoproc([&](CoProcessor& c) {
        auto& r = c.roms[port & 3];
        r.assign(kRomBytes, 0xFF);
        for (size_t k = 0; k < rom.size() && k < r.size(); ++k)
            r[k] = rom[k];
        updateAttenuation(c, port & 3);
    });
}

void acqprocSimSetProbeCode(int port, UINT8 code)
{
    withCoproc([&](CoProcessor& c) {
        c.codes[port & 3] = code;
        updateAttenuation(c, port & 3);
    });
}

void acqprocSimSetProbeBusByte(int port, UINT8 value)
{
    withCoproc([&](CoProcessor& c) { c.busBytes[port & 3] = value; });
}

SHELL_FUNC(acqprocSimReportReference);

namespace {

// Output/input ratios of the level-1 probe codes 3..15 (0 for the level-2 code 12,
// whose memory tells).
constexpr double kLevel1Gains[16] = {0, 0, 0, 100, 10, 0.001, 0.002, 0.005, 0.02, 0.05, 0.2, 0.5, 0, 0.01, 0.1, 1};

float littleEndianFloat(const std::vector<UINT8>& rom, size_t at)
{
    uint32_t bits = 0;
    for (int k = 3; k >= 0; --k)
        bits = bits << 8 | (at + k < rom.size() ? rom[at + k] : 0);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int varint(const std::vector<UINT8>& rom, size_t* at)
{
    int value = 0;
    for (int shift = 0; *at < rom.size() && shift < 32; shift += 7) {
        UINT8 b = rom[(*at)++];
        value |= (b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    return value;
}

// The scale the memory states: the last block's top-level scale record of a
// description, else a level-2 record's scale; 0 when it states none.
double memoryScale(const std::vector<UINT8>& rom)
{
    if (rom.empty())
        return 0;
    size_t at = 0;
    int first = rom[0];
    if (first >= 27 && first <= 46 && rom.size() > static_cast<size_t>(first) + 4) {
        size_t sep = static_cast<size_t>(first);
        if (rom[sep] == 0)
            ++sep;
        if (rom[sep] == 0xA5 && rom[sep + 1] == 0x5A && rom[sep + 2] == 0x3C) {
            at = sep + 3;
            first = rom[at];
        }
    }
    if ((first >= 4 && first <= 26) || (first >= 47 && first <= 124)) {
        double scale = 0;
        while (at < rom.size() && rom[at] != 0) {
            const size_t start = at;
            const size_t end = start + static_cast<size_t>(varint(rom, &at));
            if (end <= start || end > rom.size())
                break;
            double blockScale = 0;
            while (at + 1 < end) {
                const size_t record = at;
                const int length = varint(rom, &at);
                const int tag = varint(rom, &at);
                if (length <= 0)
                    break;
                if (tag == 16)
                    blockScale = littleEndianFloat(rom, at);
                at = record + static_cast<size_t>(length);
            }
            scale = blockScale;
            at = end;
        }
        return scale;
    }
    if (rom[0] >= 29 && rom[0] <= 47)
        return littleEndianFloat(rom, 2);
    return 0;
}

// Under the co-processor's lock: what the plugged probe divides the input by.
void updateAttenuation(CoProcessor& c, int port)
{
    const int code = c.codes[port];
    double gain = 0;
    if (code == kNoProbeCode) {
        gain = 1;
    } else if (code >= 3 && code <= 15) {
        gain = memoryScale(c.roms[port]);
        if (gain <= 0)
            gain = kLevel1Gains[code];
    } else {
        return;   // identify codes: the probe stays what it was
    }
    probeAttenuation[port] = gain > 0 ? 1.0 / gain : 1.0;
}

bool probeReportsOn(CoProcessor& c) { return (c.reportMask & (1 << kProbeReportKind)) && !c.silent && !c.inReset; }

}  // namespace

int acqprocSimLoadProbeImage(int port, const char* path)
{
    if (path == nullptr)
        return -1;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return -1;
    std::vector<UINT8> image(kRomBytes);
    const size_t n = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    image.resize(n);
    acqprocSimSetProbeRom(port, image);
    return static_cast<int>(n);
}

void acqprocSimPlugCode(int port, int code)
{
    const bool report = withCoproc([&](CoProcessor& c) {
        c.codes[port & 3] = static_cast<UINT8>(code);
        updateAttenuation(c, port & 3);
        return probeReportsOn(c);
    });
    if (report)
        acqprocSimSend({static_cast<UINT8>(0x90 | (port & 3)), static_cast<UINT8>(code)});
}

void acqprocSimSetProbeInterrupt(int port, int high)
{
    UINT8 word = 0;
    const bool report = withCoproc([&](CoProcessor& c) {
        const UINT8 bit = static_cast<UINT8>(1 << ((port & 3) + 4));
        const UINT8 before = c.interruptWord;
        c.interruptWord = static_cast<UINT8>(high ? before | bit : before & ~bit);
        word = c.interruptWord;
        return word != before && probeReportsOn(c);
    });
    if (report)
        acqprocSimSend({kInterruptReport, word});
}

void acqprocSimToggleProbeInterrupt(int port)
{
    const int high = withCoproc([port](CoProcessor& c) { return (c.interruptWord >> ((port & 3) + 4)) & 1; });
    acqprocSimSetProbeInterrupt(port, !high);
}

int acqprocSimProbeInterruptWord()
{
    return withCoproc([](CoProcessor& c) { return static_cast<int>(c.interruptWord); });
}

void acqprocSimSetIicByte(int port, int device, int value)
{
    withCoproc([&](CoProcessor& c) { c.iicBytes[port & 3][(device >> 1) & 0x7F] = static_cast<UINT8>(value); });
}

int acqprocSimIicWritten(int port, int device)
{
    return withCoproc([&](CoProcessor& c) {
        auto& m = c.iicWritten[port & 3];
        auto it = m.find((device >> 1) & 0x7F);
        return it == m.end() ? -1 : static_cast<int>(it->second);
    });
}

void acqprocSimFailProbeReads(int port, int count)
{
    withCoproc([&](CoProcessor& c) { c.failReads[port & 3] = count; });
}

void acqprocSimUnstableFirstByte(int port, int count)
{
    withCoproc([&](CoProcessor& c) { c.unstableReads[port & 3] = count; });
}

double acqprocSimProbeAttenuation(int port) { return probeAttenuation[port & 3]; }

void acqprocSimSetProbeAttenuation(int port, double attenuation)
{
    probeAttenuation[port & 3] = attenuation > 0 ? attenuation : 1.0;
}

SHELL_FUNC(acqprocSimLoadProbeImage);
SHELL_FUNC(acqprocSimPlugCode);
SHELL_FUNC(acqprocSimSetProbeInterrupt);
SHELL_FUNC(acqprocSimToggleProbeInterrupt);
SHELL_FUNC(acqprocSimProbeInterruptWord);
SHELL_FUNC(acqprocSimSetIicByte);
SHELL_FUNC(acqprocSimIicWritten);
SHELL_FUNC(acqprocSimFailProbeReads);
SHELL_FUNC(acqprocSimUnstableFirstByte);
SHELL_FUNC(acqprocSimProbeAttenuation);
