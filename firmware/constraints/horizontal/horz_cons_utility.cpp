/*
 * Answers which record lengths, sample intervals and acquisition nodes are available for a channel
 * combination and a time-per-division row. Nearly all of it reads hconConfig, whose first index
 * comes from horzInstConfig: the board ID, unless horzSPCcontext has set its flag, so that flag
 * must be set before the lookups it is meant to steer. With zvh equal to kOn, the key, length,
 * node, search and list functions hand over to the zvh library. horzFindNode turns a requested
 * node into a permitted one with the help of horzBurden and horzMaxAcqLenAvailable, and
 * horzLengthList repeats that search along a row.
 */
#include "constraints/horizontal/horz_cons_utility.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "constraints/horizontal/horz_lib_ids.h"
#include "constraints/horizontal/zvh_constraint_lib.h"
#include "constraints/hw_account/hw_account_pseudo.h"

using namespace horzlib;

// Shared by all callers: while it is nonzero, horzInstConfig returns 1 without asking for the
// board.
int32_t horzConsImInSPC = 0;
// Least burden for each unit of ilv, applied by horzBurden to durations above 2.5e-8.
const int32_t zapBurden = 640;
int32_t EnableTrevanishRollingBrusk = 1;

namespace {

const HorzRow& rowOf(int32_t chanComb, int32_t row)
{
    return hconConfig[horzInstConfig()][chanComb][row];
}

// Truncated toward zero into 32 bits, saturating; NaN gives 0.
int32_t saturate(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as it
    // is for values out of range.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t horzSPCcontext(int32_t inSPC)
{
    horzConsImInSPC = inSPC;
    return inSPC;
}

int32_t horzInstConfig()
{
    if (horzConsImInSPC != 0)
        return 1;
    int32_t board = 0;
    void* args[1] = {&board};
    hwAccountAcq_boardIDGet(1, args);
    switch (board) {
    case 5:
        return 0;
    case 7:
        return 1;
    default:
        return 2;
    }
}

// The index is not checked; it must be a table index such as horzSIidx returns.
float horzSIval(int32_t index)
{
    return validSampleIntervals[index];
}

// Searches the whole table: its callers hand in intervals of every row, up to
// 800 ms, and expect the entry within 1 %.
int32_t horzSIidx(double interval)
{
    // The search takes the first entry not more than 1 % below the interval, so it relies on the
    // table ascending. For 100 the target is 99, and the assertion then demands an entry below
    // 101.
    const double target = interval - interval / 100;
    int32_t index = 0;
    if (validSampleIntervals[0] < target) {
        index = HC_NUM_SAMPLE_INTERVALS - 1;
        for (int32_t i = 1; i < HC_NUM_SAMPLE_INTERVALS; ++i) {
            if (validSampleIntervals[i] >= target) {
                index = i;
                break;
            }
        }
    }
    HORZ_ASSERT(validSampleIntervals[index] < interval * 1.01,
                "validSampleIntervals[index] < (siVal * 1.01)", "../src/horzConsUtility.c, line 302");
    return index;
}

double horzTDiv(uint32_t row)
{
    HORZ_ASSERT(row < HC_MAX_TDIV_SETTINGS, "index >= 0 && index < HC_MAX_TDIV_SETTINGS",
                "../src/horzConsUtility.c, line 343");
    return timeDivs[row];
}

// Node 0 alone decides whether a row counts as real time. If no row qualifies, the result is one
// past the last row, which horzTDiv would reject.
int32_t horzMinTDivIdx(int32_t chanComb, int32_t etAllowed)
{
    if (etAllowed != 0)
        return 0;
    const HorzRow* table = hconConfig[horzInstConfig()][chanComb];
    for (int32_t row = 0; row < HC_MAX_TDIV_SETTINGS; ++row) {
        if (table[row].key[0] & HC_KEY_RT)
            return row;
    }
    return HC_MAX_TDIV_SETTINGS;
}

double horzQueSTrigDuration(uint32_t trigType, uint32_t code, double bitRate)
{
    if (trigType != kTrigSerial)
        return 0.0;
    int bits = 0;
    switch (code) {
    case kCodeAMI:
    case kCodeCMI:
    case kCodeMLT3:
    case kCodeManch:
    case kCodeNRZ:
        bits = 5;
        break;
    case kCodeB3ZS:
        bits = 9;
        break;
    case kCodeB8ZS:
        bits = 14;
        break;
    case kCodeB6ZS:
        bits = 12;
        break;
    default:
        return 0.0;
    }
    // Bits divided by bits per second give seconds: the 9 bits of B3ZS at 1e9 last 9 ns.
    return bits / bitRate;
}

uint8_t horzKey(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh)
{
    if (zvh == kOn)
        return zvhHorzKey(chanComb, row);
    return rowOf(chanComb, row).key[node];
}

int32_t horzLength(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh)
{
    if (zvh == kOn)
        return zvhHorzLength(chanComb, row, node);
    return rowOf(chanComb, row).lng[node];
}

void horzNode(HorzNode* out, int32_t chanComb, int32_t row, int32_t node, uint32_t zvh)
{
    if (zvh == kOn) {
        zvhHorzNode(out, chanComb, row, node, static_cast<int32_t>(zvh));
        return;
    }
    const HorzRow& r = rowOf(chanComb, row);
    out->lng = r.lng[node];
    out->key = r.key[node];
    out->etr = r.etr[node];
    out->ilv = r.ilv[node];
    out->div = r.div[node];
    out->si = r.si[node];
}

// Uses the last row of the table and its highest node in use; node 0 is the fallback and its key
// is not checked.
int32_t horzMaxAcqLenAvailable(int32_t config, int32_t chanComb)
{
    const HorzRow& last = hconConfig[config][chanComb][HC_MAX_TDIV_SETTINGS - 1];
    for (int32_t node = HC_MAX_RLEN_SETTINGS - 1; node > 0; --node) {
        if (last.key[node] != HC_KEY_NONE)
            return last.lng[node];
    }
    return last.lng[0];
}

int32_t horzMaxInterleave(int32_t chanComb)
{
    switch (chanComb) {
    case 0:
        return 4;
    case 1:
        return 2;
    default:
        return 1;
    }
}

// The duration in samples, times ilv. A duration of 100 sample intervals with ilv 2 gives 200,
// which is raised to 1280 if it exceeds 2.5e-8.
int32_t horzBurden(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh, double duration)
{
    HorzNode n;
    horzNode(&n, chanComb, row, node, zvh);
    int32_t burden = saturate(duration * n.ilv / validSampleIntervals[n.si]);
    if (duration > 2.5e-8 && burden < zapBurden * n.ilv)
        burden = zapBurden * n.ilv;
    return burden;
}

// Works in passes whose order matters: most only move down, one moves up, and the length limit has
// the last word. The result is 1 only when that limit lowered the node, not when an earlier pass
// did.
int32_t horzFindNode(uint32_t chanComb, uint32_t row, int32_t reqNode, int32_t maxLength,
                     int32_t options, uint32_t* outRow, int32_t* outNode, uint32_t zvh,
                     double duration)
{
    if (zvh == kOn)
        return zvhHorzFindNode(chanComb, row, static_cast<uint32_t>(reqNode), maxLength, options,
                               outRow, outNode);
    const int32_t config = horzInstConfig();
    HORZ_ASSERT(reqNode >= 0 && reqNode < HC_MAX_RLEN_SETTINGS,
                "reqRes >= 0 && reqRes < HC_MAX_RLEN_SETTINGS", "../src/horzConsUtility.c, line 894");
    HORZ_ASSERT(row < HC_MAX_TDIV_SETTINGS, "reqTdiv >= 0 && reqTdiv < HC_MAX_TDIV_SETTINGS",
                "../src/horzConsUtility.c, line 895");
    HORZ_ASSERT(config >= 0 && config < HC_INST_CONFIG, "config >= 0 && config < HC_INST_CONFIG",
                "../src/horzConsUtility.c, line 896");
    HORZ_ASSERT(chanComb < HC_CHANS_COMBINATIONS, "chAct >= 0 && chAct < HC_CHANS_COMBINATIONS",
                "../src/horzConsUtility.c, line 898");
    const HorzRow& r = hconConfig[config][chanComb][row];
    const int32_t comb = static_cast<int32_t>(chanComb);
    const int32_t rowIndex = static_cast<int32_t>(row);

    int32_t n = reqNode;
    while (n > 0 && r.key[n] == HC_KEY_NONE)
        --n;
    while (n > 0 && (r.key[n] & HC_KEY_ET_NOT_OFFERED))
        --n;
    const int64_t maxAcq = horzMaxAcqLenAvailable(config, comb);
    // The sum is taken in 64 bits because the burden can saturate at the 32-bit maximum. With room
    // for 10000, a length of 9500 and a burden of 640 do not fit, so the node drops.
    while (n > 0 && int64_t{r.lng[n]} + horzBurden(comb, rowIndex, n, zvh, duration) > maxAcq)
        --n;
    if (!(options & HC_OPT_ET)) {
        while (n > 0 && (r.key[n] & HC_KEY_ET))
            --n;
    }
    // The option bits share their positions with the key bits, so a node is skipped only for a
    // property the caller has set in options.
    while (n > 0 && (r.key[n] & (HC_KEY_LONG | HC_KEY_EXCL2) & options))
        --n;
    // The passes above may end on a real-time node without the full flag. Unless HC_OPT_SHORT_RT
    // allows that, the search climbs to the next ET or full node.
    if (!(r.key[n] & (HC_KEY_ET | HC_KEY_FULL_RT)) && !(options & HC_OPT_SHORT_RT)) {
        do {
            ++n;
            HORZ_ASSERT(n < HC_MAX_RLEN_SETTINGS, "reqRes < HC_MAX_RLEN_SETTINGS",
                        "../src/horzConsUtility.c, line 966");
        } while (!(r.key[n] & (HC_KEY_ET | HC_KEY_FULL_RT)));
    }
    int32_t lowered = 0;
    // Node 0 is accepted even if it is longer than maxLength. With lengths 500, 1000 and 2500 and
    // a limit of 2000, node 2 becomes node 1.
    while (n > 0 && maxLength < r.lng[n]) {
        --n;
        lowered = 1;
    }
    *outRow = row;
    *outNode = n;
    return lowered;
}

void horzLengthList(int32_t chanComb, int32_t row, int32_t reqNode, int32_t maxLength,
                    int32_t options, int32_t lengths[HC_MAX_RLEN_SETTINGS], int32_t* firstNode,
                    int32_t* lastNode, double duration, uint32_t zvh)
{
    if (zvh == kOn) {
        zvhHorzLengthList(chanComb, row, reqNode, maxLength, options, lengths, firstNode, lastNode);
        return;
    }
    const HorzRow& r = rowOf(chanComb, row);
    int32_t count = 0;
    while (count < HC_MAX_RLEN_SETTINGS && r.key[count] != HC_KEY_NONE)
        ++count;
    // Entries past the nodes in use are zeroed, so the caller gets a fully written array. A row
    // with no nodes leaves both ends at -1.
    for (int32_t i = 0; i < HC_MAX_RLEN_SETTINGS; ++i)
        lengths[i] = i < count ? r.lng[i] : 0;

    *firstNode = -1;
    *lastNode = -1;
    bool first = true;
    for (int32_t k = 0; k < count; ++k) {
        uint32_t foundRow = 0;
        int32_t found = 0;
        horzFindNode(static_cast<uint32_t>(chanComb), static_cast<uint32_t>(row), k, maxLength,
                     options, &foundRow, &found, kOff, duration);
        if (first) {
            first = false;
            *firstNode = found;
            // The search may have climbed, so the nodes below the one found are passed over: found
            // 2 for request 0 continues with request 3.
            k = found;
        } else if (found != k) {
            *lastNode = found;
            // The first request that cannot be met as asked ends the span.
            break;
        } else {
            *lastNode = k;
        }
        lengths[k] = horzLength(chanComb, row, found, kOff);
    }
}
