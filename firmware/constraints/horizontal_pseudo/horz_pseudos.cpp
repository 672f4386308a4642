#include "constraints/horizontal_pseudo/horz_pseudos.h"

#include <cmath>
#include <cstring>

#include "constraints/horizontal/horz_cons_utility.h"
#include "constraints/horizontal/horz_srd_cons_utility.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/timebase/timebase_constraints.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "platform/dbg_hdpd.h"

namespace {

constexpr uint32_t kAcqRt = 0x006C0004u;
constexpr uint32_t acqMgr_repet = 0x0000C270u;
constexpr uint32_t acqMgr_additionalQueDuration = 0x01C980E0u;
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260u;

constexpr int kLastRow = HC_MAX_TDIV_SETTINGS - 1;
constexpr int kLastNode = HC_MAX_RLEN_SETTINGS - 1;

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

// The bound units string into a units output: its counted characters, then a zero.
void copyUnits(void* out, const void* string)
{
    const auto* s = static_cast<const dbmsNString*>(string);
    char* units = static_cast<char*>(out);
    std::memset(units, 0, DBMS_UNITS_LEN + 1);
    const int32_t n = s->numChars < 0 ? 0 : s->numChars > DBMS_UNITS_LEN ? DBMS_UNITS_LEN : s->numChars;
    std::memcpy(units, s->chars, static_cast<size_t>(n));
}

struct Block {
    int32_t chanComb, row, node;
    int32_t options;
};

// The node block's bytes, with the options mask as the working repetitive mode makes it.
Block blockOf(const void* p)
{
    const int64_t b = *static_cast<const int64_t*>(p);
    int32_t options = static_cast<int32_t>(horzNodeBlockByte(b, 1));
    if (dbDirty->getEnum(acqMgr_repet, dbErrorAssert, kAcqRt) != kAcqRt)
        options |= HC_OPT_ET;
    return Block{static_cast<int32_t>(horzNodeBlockByte(b, 3)), static_cast<int32_t>(horzNodeBlockByte(b, 5)),
                 static_cast<int32_t>(horzNodeBlockByte(b, 7)), options};
}

// The node in use kept within the acceptable nodes.
int32_t clampNode(int32_t node, int32_t first, int32_t last)
{
    if (last < first)
        last = first;
    return node < first ? first : node < last ? node : last;
}

template <typename List, typename Value>
void fillLists(List& list, List& companion, int32_t count, int32_t start, int32_t end, const Value* entries)
{
    list.numValues = companion.numValues = count;
    list.valueRangeStart = companion.valueRangeStart = start;
    list.valueRangeEnd = companion.valueRangeEnd = end;
    for (int32_t i = 0; i < count; ++i) {
        list.values[i] = entries[i];
        companion.values[i] = static_cast<Value>(-1);
    }
}

int32_t countUpToZero(const int32_t* lengths)
{
    int32_t n = 0;
    while (n < HC_MAX_RLEN_SETTINGS && lengths[n] != 0)
        ++n;
    return n;
}

double effectiveInterval(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh)
{
    HorzNode n;
    horzNode(&n, chanComb, row, node, zvh);
    return horzSIval(n.si) / (static_cast<double>(n.ilv) * n.etr);
}

bool notOffered(int32_t chanComb, int32_t row, int32_t node, uint32_t zvh)
{
    const uint8_t key = horzKey(chanComb, row, node, zvh);
    return key == HC_KEY_NONE || (key & HC_KEY_ET_NOT_OFFERED) != 0;
}

struct SpectralNodes {
    double divisions[HC_MAX_RLEN_SETTINGS];
    int32_t lengths[HC_MAX_RLEN_SETTINGS];
    double timeDivs[HC_MAX_RLEN_SETTINGS];
    int32_t first, last;
};

SpectralNodes spectralNodes(const Block& b, int32_t maxLength, uint32_t zvh)
{
    SpectralNodes s;
    horzSRdLengthList(b.chanComb, b.row, b.node, b.options, s.divisions, s.lengths, s.timeDivs, &s.first, &s.last,
                      maxLength, zvh);
    if (s.last < s.first)
        s.last = s.first;
    return s;
}

}  // namespace

// Outputs: value, list, companion. Inputs: one long not read, node block, maximum
// record length, fast-raster state, one double not read.
int32_t horzCmdrMainRecLenGetAllPseudo(int32_t, void** args)
{
    const Block b = blockOf(args[4]);
    const uint32_t zvh = arg<uint32_t>(args, 6);
    int32_t lengths[HC_MAX_RLEN_SETTINGS];
    int32_t first = 0, last = 0;
    horzLengthList(b.chanComb, b.row, b.node, arg<int32_t>(args, 5), b.options, lengths, &first, &last,
                   dbDirty->getDouble(acqMgr_additionalQueDuration, dbErrorAssert, 0.0), zvh);
    arg<int32_t>(args, 0) = horzLength(b.chanComb, b.row, clampNode(b.node, first, last), zvh);
    fillLists(arg<dbmsLongList>(args, 1), arg<dbmsLongList>(args, 2), countUpToZero(lengths), first, last, lengths);
    return 0;
}

// Output: the stored record length. Inputs: the written value, node block (not read).
int32_t horzCmdrMainRecLenSetPseudo(int32_t, void** args)
{
    int32_t& stored = arg<int32_t>(args, 0);
    const int32_t written = arg<int32_t>(args, 1);
    if (written != stored) {
        stored = written;
        rlTrigger = 1;
    }
    return 0;
}

// Outputs: value, list, companion, units. Inputs: stored time/div, units, multiplier.
int32_t horzCmdrMainTPDGetPseudo(int32_t, void** args)
{
    const double multiplier = arg<double>(args, 6);
    arg<double>(args, 0) = arg<double>(args, 4) * multiplier;
    double steps[HC_MAX_TDIV_SETTINGS];
    for (int i = 0; i <= kLastRow; ++i)
        steps[i] = horzTDiv(static_cast<uint32_t>(i)) * multiplier;
    fillLists(arg<dbmsDoubleList>(args, 1), arg<dbmsDoubleList>(args, 2), HC_MAX_TDIV_SETTINGS, 0, kLastRow, steps);
    copyUnits(args[3], args[5]);
    return 0;
}

// Output: stored time/div. Inputs: written value, multiplier.
int32_t horzCmdrMainTPDSetPseudo(int32_t, void** args)
{
    arg<double>(args, 0) = arg<double>(args, 1) / arg<double>(args, 2);
    tdTrigger = 1;
    return 0;
}

// Outputs: value, units. Inputs: stored position, units, multiplier, offset.
int32_t horzCmdrMainTrigPosGetPseudo(int32_t, void** args)
{
    arg<double>(args, 0) = arg<double>(args, 2) * arg<double>(args, 4) + arg<double>(args, 5);
    copyUnits(args[1], args[3]);
    return 0;
}

int32_t horzCmdrMainTrigDPosGetPseudo(int32_t argCount, void** args)
{
    return horzCmdrMainTrigPosGetPseudo(argCount, args);
}

// Output: stored position. Inputs: written value, multiplier, offset.
int32_t horzCmdrMainTrigPosSetPseudo(int32_t, void** args)
{
    arg<double>(args, 0) = (arg<double>(args, 1) - arg<double>(args, 3)) / arg<double>(args, 2);
    return 0;
}

// Output: stored delay position. Inputs: written value, multiplier, offset, one
// double not read. A knob step moves it by a tenth of a division (HorizDelayPosDivisor
// steps per division), a fine step by a hundredth.
int32_t horzCmdrMainTrigDPosSetPseudo(int32_t, void** args)
{
    double& stored = arg<double>(args, 0);
    const int32_t clicks = DBMS_PSEUDO_SETREL_CLICKS;
    switch (cfPendingStep()) {
    case cfStepDirect:
        stored = (arg<double>(args, 1) - arg<double>(args, 3)) / arg<double>(args, 2);
        return 0;
    case cfStepCoarse:
        stored += clicks * (dbDirty->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0.0) / HorizDelayPosDivisor);
        return 0;
    case cfStepFine:
        stored += clicks * (dbDirty->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0.0) / HorizDelayPosDivisor / 10);
        return 0;
    case cfStepUnhandled:
        break;
    }
    return 1;
}

// Outputs: value, list, companion. Inputs: node block, maximum record length,
// fast-raster state.
int32_t horzCmdrSpecRecLenGetPseudo(int32_t, void** args)
{
    const Block b = blockOf(args[3]);
    const uint32_t zvh = arg<uint32_t>(args, 5);
    const SpectralNodes s = spectralNodes(b, arg<int32_t>(args, 4), zvh);
    arg<int32_t>(args, 0) = horzLength(b.chanComb, b.row, b.node, zvh);
    fillLists(arg<dbmsLongList>(args, 1), arg<dbmsLongList>(args, 2), countUpToZero(s.lengths), s.first, s.last,
              s.lengths);
    return 0;
}

// Outputs: record length, time/div. Inputs: written value, node block, maximum
// record length, fast-raster state.
int32_t horzCmdrSpecRecLenSetPseudo(int32_t, void** args)
{
    const int32_t written = arg<int32_t>(args, 2);
    const SpectralNodes s = spectralNodes(blockOf(args[3]), arg<int32_t>(args, 4), arg<uint32_t>(args, 5));
    if (s.first < 0)
        return 0;
    int32_t node = s.first;
    while (node < s.last && s.lengths[node] < written)
        ++node;
    if (node > s.first && s.lengths[node] >= written &&
        written - s.lengths[node - 1] < s.lengths[node] - written)
        --node;
    arg<int32_t>(args, 0) = s.lengths[node];
    arg<double>(args, 1) = s.timeDivs[node];
    rlTrigger = 1;
    tdTrigger = 1;
    return 0;
}

// Outputs: value, list, companion, units. Inputs: multiplier, units, node block,
// maximum record length, fast-raster state.
int32_t horzCmdrMainSpecDurGetPsd(int32_t, void** args)
{
    const double multiplier = arg<double>(args, 4);
    const Block b = blockOf(args[6]);
    const SpectralNodes s = spectralNodes(b, arg<int32_t>(args, 7), arg<uint32_t>(args, 8));
    const int32_t count = countUpToZero(s.lengths);
    double durations[HC_MAX_RLEN_SETTINGS];
    for (int32_t i = 0; i < count; ++i)
        durations[i] = s.timeDivs[i] * s.divisions[i] * multiplier;
    fillLists(arg<dbmsDoubleList>(args, 1), arg<dbmsDoubleList>(args, 2), count, s.first, s.last, durations);
    const int32_t node = clampNode(b.node, s.first, s.last);
    arg<double>(args, 0) = node >= 0 && node < count ? durations[node] : 0.0;
    copyUnits(args[3], args[5]);
    return 0;
}

// Outputs: record length, time/div. Inputs: written duration, multiplier, node
// block, maximum record length, fast-raster state.
int32_t horzCmdrMainSpecDurSetPsd(int32_t, void** args)
{
    const double written = arg<double>(args, 2);
    const double multiplier = arg<double>(args, 3);
    const SpectralNodes s = spectralNodes(blockOf(args[4]), arg<int32_t>(args, 5), arg<uint32_t>(args, 6));
    if (s.first < 0)
        return 0;
    auto duration = [&](int32_t i) { return s.timeDivs[i] * s.divisions[i] * multiplier; };
    int32_t node = s.first;
    while (node < s.last && duration(node + 1) <= written)
        ++node;
    // node: the last not above (or the first); the one after it is the first above.
    if (duration(node) <= written && node < s.last && duration(node + 1) - written <= written - duration(node))
        ++node;
    arg<int32_t>(args, 0) = s.lengths[node];
    arg<double>(args, 1) = s.timeDivs[node];
    tdTrigger = 1;
    rlTrigger = 1;
    return 0;
}

// Outputs: value, list, companion, units. Inputs: multiplier, units, node block,
// maximum record length, fast-raster state.
int32_t horzCmdrMainSpecResGetPsd(int32_t, void** args)
{
    const double multiplier = arg<double>(args, 4);
    const Block b = blockOf(args[6]);
    const uint32_t zvh = arg<uint32_t>(args, 8);
    int32_t lengths[HC_MAX_RLEN_SETTINGS];
    int32_t first = 0, last = 0;
    horzLengthList(b.chanComb, b.row, b.node, arg<int32_t>(args, 7), b.options, lengths, &first, &last,
                   dbDirty->getDouble(acqMgr_additionalQueDuration, dbErrorAssert, 0.0), zvh);
    if (last < first)
        last = first;
    double entries[HC_MAX_RLEN_SETTINGS];
    int32_t count = 0;
    for (int32_t node = last; node >= first && count < HC_MAX_RLEN_SETTINGS; --node)
        entries[count++] = effectiveInterval(b.chanComb, b.row, node, zvh) * multiplier;
    fillLists(arg<dbmsDoubleList>(args, 1), arg<dbmsDoubleList>(args, 2), count, 0, count - 1, entries);
    arg<double>(args, 0) = count > 0 ? entries[last - clampNode(b.node, first, last)] : 0.0;
    copyUnits(args[3], args[5]);
    return 0;
}

// Output: record length. Inputs: written resolution, multiplier, node block,
// maximum record length, fast-raster state.
int32_t horzCmdrMainSpecResSetPsd(int32_t, void** args)
{
    const double written = arg<double>(args, 1);
    const double multiplier = arg<double>(args, 2);
    const Block b = blockOf(args[3]);
    const uint32_t zvh = arg<uint32_t>(args, 5);
    int32_t lengths[HC_MAX_RLEN_SETTINGS];
    int32_t first = 0, last = 0;
    horzLengthList(b.chanComb, b.row, b.node, arg<int32_t>(args, 4), b.options, lengths, &first, &last,
                   dbDirty->getDouble(acqMgr_additionalQueDuration, dbErrorAssert, 0.0), zvh);
    if (first < 0)
        return 0;
    if (last < first)
        last = first;
    const int32_t end = last < kLastNode ? last : kLastNode;
    auto entry = [&](int32_t node) { return effectiveInterval(b.chanComb, b.row, node, zvh) * multiplier; };
    int32_t node = first;
    while (node < end && entry(node) >= written)
        ++node;
    // node: the first below the request (or the last); the one before it is not below.
    if (node > first && entry(node) < written && entry(node - 1) - written < written - entry(node))
        --node;
    arg<int32_t>(args, 0) = horzLength(b.chanComb, b.row, node, zvh);
    rlTrigger = 1;
    return 0;
}

// Outputs: value, list, companion, units. Inputs: scale, units, node block,
// fast-raster state.
int32_t horzCmdrMainSpecSmplRtGetPsd(int32_t, void** args)
{
    const double scale = arg<double>(args, 4);
    const Block b = blockOf(args[6]);
    const uint32_t zvh = arg<uint32_t>(args, 7);
    double rates[HC_MAX_TDIV_SETTINGS];
    int32_t count = 0;
    for (int row = kLastRow; row >= 0; --row) {
        if (notOffered(b.chanComb, row, b.node, zvh))
            break;
        rates[count++] = 1.0 / (effectiveInterval(b.chanComb, row, b.node, zvh) * scale);
    }
    fillLists(arg<dbmsDoubleList>(args, 1), arg<dbmsDoubleList>(args, 2), count, 0, count - 1, rates);
    const int32_t index = kLastRow - b.row;
    arg<double>(args, 0) = index < count ? rates[index] : 1.0 / (effectiveInterval(b.chanComb, b.row, b.node, zvh) * scale);
    copyUnits(args[3], args[5]);
    return 0;
}

// Output: time/div. Inputs: written rate, scale, node block, fast-raster state.
int32_t horzCmdrMainSpecSmplRtSetPsd(int32_t, void** args)
{
    const double target = arg<double>(args, 2) / arg<double>(args, 1);
    const Block b = blockOf(args[3]);
    const uint32_t zvh = arg<uint32_t>(args, 4);
    int32_t row = kLastRow;
    for (; row >= 0; --row) {
        if (notOffered(b.chanComb, row, b.node, zvh)) {
            ++row;
            break;
        }
        const double interval = effectiveInterval(b.chanComb, row, b.node, zvh);
        if (interval <= target) {
            if (row < kLastRow &&
                effectiveInterval(b.chanComb, row + 1, b.node, zvh) - target < target - interval)
                ++row;
            break;
        }
    }
    row = row < 0 ? 0 : row > kLastRow ? kLastRow : row;
    arg<double>(args, 0) = horzTDiv(static_cast<uint32_t>(row));
    tdTrigger = 1;
    return 0;
}
