/*
 * Routes input channels to the track/hold multiplexers and loads the calibration that belongs to
 * the routing. A channel mask and an interleave mode select a connection key from 0 to 24, and
 * that key indexes the multiplexer, digitizer-order and calibration tables alike, so their rows
 * must stay in the same order. Setting a mode writes the multiplexers first, then the DACs, and
 * then records the key as current. The digitizer order of a connection is worked out from the
 * tables alone, without touching hardware.
 */
#include "digitizer/track_hold.h"

#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"

namespace {

constexpr int32_t CONN_ONE_WAY = 0;
constexpr int32_t MAX_CONNECT_KEYS = 25;
constexpr int32_t MAXACQWFM = 4;

// Per connection mode the channel (0-3) each track/hold multiplexer samples: the
// A/D converter element 0's MUXA..MUXD, then element 1's.
struct ThControl {
    int32_t mux[2][4];
};

// Each converter element samples a single channel, a on element 0 and b on element 1; with a equal
// to b both elements share one channel.
constexpr ThControl pairOf(int32_t a, int32_t b) { return {{{a, a, a, a}, {b, b, b, b}}}; }
constexpr ThControl fourWay(int32_t c) { return pairOf(c, c); }

// The pair order here must match the offsets in thOffsetTwoWay: 2+3 is the fourth pair of its
// block and has offset 3.
constexpr ThControl thControlG9AWind[MAX_CONNECT_KEYS] = {
    {{{0, 0, 2, 2}, {1, 1, 3, 3}}},
    // pairs, address interleave: 1+2, 1+3, 1+4, 2+3, 3+4, 2+4
    pairOf(0, 1), pairOf(0, 2), pairOf(0, 3), pairOf(1, 2), pairOf(2, 3), pairOf(1, 3),
    // four-way, address interleave
    fourWay(0), fourWay(1), fourWay(2), fourWay(3),
    // pairs, decimation interleave
    pairOf(0, 1), pairOf(0, 2), pairOf(0, 3), pairOf(1, 2), pairOf(2, 3), pairOf(1, 3),
    // four-way, decimation interleave
    fourWay(0), fourWay(1), fourWay(2), fourWay(3),
    // four-way, decimation by 2 and address by 2
    fourWay(0), fourWay(1), fourWay(2), fourWay(3),
};

// Per connection mode: the channels served (bit n = channel n + 1), digitizers per
// channel and the order of the four digitizer identifiers.
struct ThDigOrder {
    int32_t chanMask;
    int32_t perChannel;
    int32_t order[4];
};

// In the order lists neighbouring entries go to the same channel: two(0x3) gives channel 1
// identifiers 2 and 1, and channel 2 identifiers 8 and 4.
constexpr ThDigOrder one(int32_t mask) { return {mask, 1, {2, 8, 1, 4}}; }
constexpr ThDigOrder two(int32_t mask) { return {mask, 2, {2, 1, 8, 4}}; }
constexpr ThDigOrder four(int32_t mask) { return {mask, 4, {2, 8, 1, 4}}; }

constexpr ThDigOrder thDigOrder[MAX_CONNECT_KEYS] = {
    one(0xF),
    two(0x3), two(0x5), two(0x9), two(0x6), two(0xC), two(0xA),
    four(0x1), four(0x2), four(0x4), four(0x8),
    two(0x3), two(0x5), two(0x9), two(0x6), two(0xC), two(0xA),
    four(0x1), four(0x2), four(0x4), four(0x8),
    four(0x1), four(0x2), four(0x4), four(0x8),
};

struct ThOffset {
    int32_t chanMask;
    int32_t offset;
};

// A single channel is served by a pair that contains it: masks 1 and 2 use 1+2, mask 4 uses 1+3
// and mask 8 uses 1+4. Masks of three or four channels have no entry.
constexpr ThOffset thOffsetTwoWay[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1},  {5, 1},
                                       {8, 2}, {9, 2}, {6, 3}, {12, 4}, {10, 5}};
constexpr ThOffset thOffsetFourWay[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}};

enum OffsetList { NO_OFFSETS, TWO_WAY, FOUR_WAY };

struct ThConnect {
    int32_t key;
    int32_t base;
    OffsetList list;
};

constexpr int kIlvModes = 6;
// Each row sits at the index equal to its key, and base is the first connection of that mode's
// block in the tables above.
constexpr ThConnect thConnect[kIlvModes] = {
    {0, 0, NO_OFFSETS}, {1, 11, TWO_WAY}, {2, 1, TWO_WAY},
    {3, 17, FOUR_WAY},  {4, 21, FOUR_WAY}, {5, 7, FOUR_WAY},
};

const AtodRegisterIndex kMuxes[4] = {ATOD_MUXA, ATOD_MUXB, ATOD_MUXC, ATOD_MUXD};

int32_t currentConnection = CONN_ONE_WAY;

bool validKey(int32_t key) { return key >= CONN_ONE_WAY && key < MAX_CONNECT_KEYS; }

}  // namespace

// The connection is the mode's base plus the offset of the channel mask: mask 0x6 in mode 2 gives
// 1 + 3 = 4, the pair 2+3. Mode 0 has no offsets and yields connection 0 for any mask.
int32_t getConnection(int32_t chanMask, int32_t ilvMode)
{
    SYS_ASSERT(ilvMode >= 0 && ilvMode < kIlvModes);
    const ThConnect& row = thConnect[ilvMode];
    SYS_ASSERT(row.key == ilvMode);
    const ThOffset* list = nullptr;
    int length = 0;
    if (row.list == TWO_WAY) {
        list = thOffsetTwoWay;
        length = static_cast<int>(sizeof thOffsetTwoWay / sizeof *thOffsetTwoWay);
    } else if (row.list == FOUR_WAY) {
        list = thOffsetFourWay;
        length = static_cast<int>(sizeof thOffsetFourWay / sizeof *thOffsetFourWay);
    }
    int i = 0;
    while (i < length && list[i].chanMask != chanMask)
        ++i;
    // A mask that the mode's list lacks ends the search with i equal to length; an empty list is
    // valid and needs no match.
    SYS_ASSERT((length == 0) || (i < length));
    return length == 0 ? row.base : row.base + list[i].offset;
}

void setTrackHoldConnections(int32_t connection)
{
    SYS_ASSERT(validKey(connection));
    const ThControl& c = thControlG9AWind[connection];
    for (int element = 0; element < 2; ++element)
        for (int m = 0; m < 4; ++m)
            raxWrite(atodRegister(kMuxes[m]), 0, element, c.mux[element][m], nullptr);
}

int32_t hfTrimMap(int32_t connection) { return connection >= 7 && connection <= 10 ? 0 : 1; }

void setTrackHoldPhase(int32_t connection)
{
    SYS_ASSERT(validKey(connection));
    // Repeats the check so that a key outside the tables cannot index the calibration arrays if
    // SYS_ASSERT returns.
    if (!validKey(connection))
        return;
    // By name and element: the DAC table maps each onto its chain channel.
    for (int32_t i = 0; i < A2D_CAL_DIGITIZERS; ++i) {
        raxWrite(dacRegister(DAC_DigPhase), 0, i, cc_acqIlvCons[connection][i], nullptr);
        raxWrite(dacRegister(DAC_DigReference), 0, i, a2dGains[connection][i], nullptr);
        raxWrite(dacRegister(DAC_DigOffset), 0, i, a2dBalances[connection][i], nullptr);
    }
    const int32_t set = hfTrimMap(connection);
    for (int32_t i = 0; i < A2D_HF_TRIMS; ++i)
        raxWrite(dacRegister(DAC_DigHFTrim), 0, i, cc_acqA2DHfTrim[set][i], nullptr);
    // The only place the current connection changes, so returnConnectionMode reports the last key
    // whose DACs were loaded; setting the multiplexers alone does not alter it.
    currentConnection = connection;
}

void setTrackHoldMode(int32_t connection)
{
    setTrackHoldConnections(connection);
    setTrackHoldPhase(connection);
}

int32_t setConnection(int32_t chanMask, int32_t ilvMode)
{
    const int32_t connection = getConnection(chanMask, ilvMode);
    setTrackHoldMode(connection);
    return connection;
}

int32_t returnConnectionMode() { return currentConnection; }

// connB decides which identifiers each channel takes, connA the order in which they are listed.
// With mask 0x1, connA 1 and connB 7, channel 1 takes all four and they are listed as 2, 1, 8, 4.
void returnDigOrder(int32_t chanMask, int32_t connA, int32_t connB, int32_t ids[4][4])
{
    SYS_ASSERT(validKey(connA) && validKey(connB));
    const ThDigOrder& order = thDigOrder[connA];
    const ThDigOrder& count = thDigOrder[connB];
    // Every requested channel must be one that connA serves.
    SYS_ASSERT((chanMask & ~order.chanMask) == 0);
    if (!ids)
        return;
    int32_t sets[4] = {0, 0, 0, 0};   // per channel: the identifiers it takes, or-ed
    for (int n = 0, g = 0; n < 4; ++n) {
        const int32_t bit = 1 << n;
        if (chanMask & bit) {
            for (int j = 0; j < count.perChannel && g < 4; ++j)
                sets[n] |= count.order[g++];
        } else if (count.chanMask & bit) {
            // A served channel that was not asked for still uses up its identifiers, so the later
            // channels keep theirs: connection 1 with mask 0x2 gives channel 2 identifiers 8 and
            // 4, not 2 and 1.
            g += count.perChannel;
        }
    }
    for (int n = 0; n < 4; ++n) {
        // Unused places stay 0, packed at the end, so a channel without identifiers gets four
        // zeros.
        for (int j = 0; j < 4; ++j)
            ids[n][j] = 0;
        int position = 0;
        for (int j = 0; j < 4; ++j)
            if (sets[n] & order.order[j])
                ids[n][position++] = order.order[j];
    }
}

// Takes the row of one channel, counted from 0, out of the connection's complete mapping. A
// channel the connection does not serve yields zeros.
void genDigMapping(int32_t connection, int32_t channel, int32_t ids[4])
{
    SYS_ASSERT(channel >= 0 && channel < MAXACQWFM);
    SYS_ASSERT(connection >= 0 && connection < MAX_CONNECT_KEYS);
    int32_t all[4][4];
    returnDigOrder(thDigOrder[connection].chanMask, connection, connection, all);
    for (int j = 0; ids && j < 4; ++j)
        ids[j] = all[channel][j];
}

// Mode 0 ignores the mask, so this sets connection 0, with all four channels served.
void setupConnectorHwSupervisor() { setConnection(1, 0); }

SHELL_FUNC(getConnection);
SHELL_FUNC(setConnection);
SHELL_FUNC(setTrackHoldMode);
SHELL_FUNC(setTrackHoldConnections);
SHELL_FUNC(setTrackHoldPhase);
SHELL_FUNC(returnConnectionMode);
SHELL_FUNC(returnDigOrder);
SHELL_FUNC(genDigMapping);
SHELL_FUNC(setupConnectorHwSupervisor);
SHELL_FUNC(hfTrimMap);
