#include "vertical/vert_lut_source.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"
#include "platform/sys_task.h"
#include "semLib.h"
#include "shellSym.h"
#include "vertical/probe_monitor.h"
#include "vertical/vclut.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_channel_context.h"

namespace {

constexpr uint32_t kDefaultFlags = 0x01000000;
// Chain, lowest nibble first: bandwidth 1, coupling 2, termination 5, gain 3, offset 4.
constexpr uint32_t kDefaultChain = 0x43521;

constexpr uint32_t VERTac = 0x00418004, VERTdc = 0x00428004, VERTgnd = 0x00430004;
constexpr uint32_t VERT1Mohm = 0x00410004, VERT50ohm = 0x00414004;

std::atomic<uint32_t> pendingChannels{0};
std::atomic<uint32_t> batchesSent{0};
// Taken from the requests and not sent yet.
std::atomic<uint32_t> servingChannels{0};
SEM_ID wakeSender = nullptr;

// Builds the block word by word; tables are laid out in the order they are added.
class BlockWriter {
public:
    explicit BlockWriter(uint32_t header) { words.push_back(header); }
    struct Entry {
        uint32_t value;
        int16_t setting;
        uint16_t link;
    };
    uint16_t add(const std::vector<Entry>& entries)
    {
        const auto at = static_cast<uint16_t>(words.size());
        words.push_back(static_cast<uint32_t>(entries.size()));
        for (const Entry& e : entries) {
            words.push_back(e.value);
            words.push_back((static_cast<uint32_t>(static_cast<uint16_t>(e.setting)) << 16) | e.link);
        }
        return at;
    }
    // Offsets of tables added later are known only then.
    void link(uint16_t table, int32_t entry, uint16_t target)
    {
        uint32_t& w = words[table + 2 + 2 * entry];
        w = (w & 0xFFFF0000u) | target;
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        for (uint32_t w : words)
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<uint8_t>(w >> shift));
        return out;
    }
    std::vector<uint32_t> words;
};

uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void senderBody()
{
    // The first pass sends every channel.
    pendingChannels.fetch_or((1u << VERT_CHANNELS) - 1);
    for (;;) {
        vertServeLutRequests();
        semTake(wakeSender, WAIT_FOREVER);
    }
}

}  // namespace

float getWavelengthMultiplier(uint32_t, int32_t) { return 1.0f; }


std::vector<uint8_t> vertDefaultLutBlock(int32_t channel)
{
    SYS_ASSERT(0 <= channel && channel < VERT_CHANNELS);
    BlockWriter w(kDefaultFlags | kDefaultChain);
    // The first table of the chain comes right after the header; links are filled
    // in once their targets have their places.
    const uint16_t bandwidth =
        w.add({{bitsOf(20e6f), 2, 0}, {bitsOf(250e6f), 1, 0}, {bitsOf(500e6f), 0, 0}});
    const uint16_t coupling = w.add({{VERTac, 0, 0}, {VERTdc, 1, 0}, {VERTgnd, 2, 0}});
    const uint16_t termination = w.add({{VERT1Mohm, 0, 0}, {VERT50ohm, 1, 0}});
    // Volts per division; the last entry only caps the gain.
    const float gains[] = {1e-3f, 2e-3f, 5e-3f, 1e-2f, 2e-2f, 5e-2f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f};
    constexpr int32_t kGains = sizeof gains / sizeof gains[0];
    std::vector<BlockWriter::Entry> gainEntries;
    for (int32_t k = 0; k < kGains; ++k)
        gainEntries.push_back({bitsOf(gains[k]), static_cast<int16_t>(k), 0});
    const uint16_t gain = w.add(gainEntries);
    // Offset limits {lower factor, upper factor, zero threshold, lower, upper, sixth}.
    const uint16_t fineLimits = w.add({{bitsOf(-1.0f), 0, 0}, {bitsOf(1.0f), 0, 0}, {bitsOf(1e-4f), 0, 0},
                                       {bitsOf(-1.0f), 0, 0}, {bitsOf(1.0f), 0, 0}, {bitsOf(0.0f), 0, 0}});
    const uint16_t coarseLimits = w.add({{bitsOf(-10.0f), 0, 0}, {bitsOf(10.0f), 0, 0}, {bitsOf(1e-3f), 0, 0},
                                         {bitsOf(-10.0f), 0, 0}, {bitsOf(10.0f), 0, 0}, {bitsOf(0.0f), 0, 0}});
    for (int32_t i = 0; i < 3; ++i)
        w.link(bandwidth, i, coupling);
    for (int32_t i = 0; i < 3; ++i)
        w.link(coupling, i, termination);
    for (int32_t i = 0; i < 2; ++i)
        w.link(termination, i, gain);
    for (int32_t k = 0; k < kGains; ++k)
        w.link(gain, k, gains[k] < 0.1f ? fineLimits : coarseLimits);
    return w.bytes();
}

void vertSendDefaultLut(int32_t channel)
{
    const std::vector<uint8_t> bytes = vertDefaultLutBlock(channel);
    // The request message owns the copy from here and frees it with the batch.
    dbmsBlock block{static_cast<int32_t>(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.size()))};
    SYS_ASSERT(block.data != nullptr);
    std::memcpy(block.data, bytes.data(), bytes.size());
    openImmediateQ();
    mapperUpDataSenderSendData(UpMapperQueues[UPQ_IMMEDIATE], static_cast<int32_t>(signalPathMgr_verticalLUT_ID),
                               channel, sizeof block, &block);
    closeImmediateQ();
}

void vertQueueDefaultLut(int32_t channel)
{
    pendingChannels.fetch_or(1u << channel);
    if (wakeSender != nullptr)
        semGive(wakeSender);
}

int vertLutSourceStartup()
{
    if (wakeSender != nullptr)
        return 0;
    wakeSender = semBCreate(SEM_Q_PRIORITY, SEM_EMPTY);
    if (wakeSender == nullptr)
        return -1;
    return SYS_taskSpawn("tVertLut", 0, 0x4000, &senderBody) == -1 ? -1 : 0;
}

void vertServeLutRequests()
{
    // Marked as being served before they stop being asked for, so that a channel
    // never looks settled in between: only the requests marked are taken.
    uint32_t channels = pendingChannels.load();
    do
        servingChannels.fetch_or(channels);
    while (!pendingChannels.compare_exchange_weak(channels, 0));
    for (int32_t c = VERT_CHANNELS - 1; c >= 0; --c)
        if (channels & (1u << c)) {
            if (contexts[c] != nullptr && theVertAgent != nullptr)
                theVertAgent->installChannelLUT(c);
            else
                vertSendDefaultLut(c);
            batchesSent.fetch_add(1);
            servingChannels.fetch_and(~(1u << c));
        }
}

bool vertLutRebuildAhead(int32_t channel)
{
    // The requests first: the sender marks a channel served before it takes the request.
    const uint32_t asked = pendingChannels.load();
    const uint32_t serving = servingChannels.load();
    return ((asked | serving) >> channel & 1u) != 0;
}

uint32_t vertLutRequestsPending() { return pendingChannels.load(); }

uint32_t vertLutBatchesSent() { return batchesSent.load(); }

SHELL_FUNC(vertLutSourceStartup);
SHELL_FUNC(vertLutBatchesSent);
