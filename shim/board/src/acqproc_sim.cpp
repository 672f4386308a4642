// The simulated acquisition co-processor behind the Super I/O UART (see
// acqproc_sim.h), and the routing of the system I/O chip's interrupt sources.
// The co-processor answers from the UART's line thread; a watcher thread follows its
// reset line and sends the power-up report. Neither calls into the kernel except to
// raise the UART's interrupt.
#include "acqproc_sim.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "acqboard.h"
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

    void powerOn()
    {
        for (auto& r : roms)
            r.assign(kRomBytes, 0xFF);
        codes.fill(51);
        busBytes.fill(0xFF);
        for (auto& w : busWrites)
            w.clear();
        dac.fill(-1);
        cvrAtten = -1;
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
        reply.push_back(at < kRomBytes ? c.roms[port][at] : 0xFF);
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
        return queryReply(c, 4, {0xE4, 0x00});
    case 5:
        return queryReply(c, 5, {0xF1, c.busBytes[port]});
    case 6:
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

// Under no lock: follows the reset line. Called by the co-processor's own clock and
// whenever the processor touches the UART, so that a reset pulse the firmware gives
// around its UART set-up is never missed.
void followReset()
{
    bool reset = acqboardCoprocessorInReset();
    CoProcessor& c = coproc();
    std::lock_guard<std::mutex> hold(c.m);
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
    }
}

// The co-processor's clock: the reset line every millisecond, the power-up report
// once it has booted.
[[noreturn]] void watchReset()
{
    for (;;) {
        followReset();
        std::vector<UINT8> out;
        {
            CoProcessor& c = coproc();
            std::lock_guard<std::mutex> hold(c.m);
            if (c.powerUpDue && std::chrono::steady_clock::now() >= c.powerUpAt) {
                c.powerUpDue = false;
                if (!c.silent)
                    out.push_back(static_cast<UINT8>(0x80 | (c.powerUpStatus & 15)));
            }
        }
        if (!out.empty())
            uart->send(out.data(), out.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

std::once_flag installed;

}  // namespace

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
    std::call_once(installed, [] {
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
    });
}

void acqprocSimSetProbeCode(int port, UINT8 code)
{
    withCoproc([&](CoProcessor& c) { c.codes[port & 3] = code; });
}

void acqprocSimSetProbeBusByte(int port, UINT8 value)
{
    withCoproc([&](CoProcessor& c) { c.busBytes[port & 3] = value; });
}

SHELL_FUNC(acqprocSimReportReference);
