#include "platform/hw/device_table_dac.h"

#include "platform/hw/acvs.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/dac_device.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t CHAIN = raxAccess(21, 18, RAX_INIT);
constexpr uint16_t ACVS = raxAccess(4, 13, RAX_INIT);
constexpr uint16_t DIAG = raxAccess(4, 8, 0);

constexpr RaxCommitFn commitOf(uint16_t kind)
{
    return kind == CHAIN ? commitDaculator : kind == ACVS ? raxWait4DacValue : specialDiagCommitter;
}
constexpr uint16_t unitOf(uint16_t kind) { return kind == CHAIN ? 0 : kind == ACVS ? 1 : 2; }

constexpr std::array<RaxRow, DAC_REGISTER_QTY> rows = {{
#define DAC_ROW(name, address, members, slot, kind, initial)                               \
    {#name, "", address, 0, 12, members, slot, kind, initial, commitOf(kind), nullptr,      \
     unitOf(kind), 0},
    DAC_REGISTERS(DAC_ROW)
#undef DAC_ROW
}};

static_assert(raxNamesSorted(rows), "DAC registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 22);

constexpr bool addressesFollowMembers()
{
    unsigned next = 0;
    for (const RaxRow& r : rows) {
        if (r.address != next)
            return false;
        next += r.members;
    }
    return next == DAC_CHANNEL_TABLE_SIZE;
}
static_assert(addressesFollowMembers());

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint16_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint16_t shadows[DAC_SHADOW_QTY];
uint32_t control[kControlWords];
uint32_t dirty[1];

}  // namespace

// Channel indices of chain 0 in the chip order of the board; ACVS numbers 0-8.
alignas(4) constexpr uint16_t dacLogicalToPhysicalMap[DAC_CHANNEL_TABLE_SIZE] = {
    15,                              // AuxBias
    60, 56, 52, 48,                  // Balance
    0,                               // CVR (ACVS)
    1, 2, 3, 4,                      // CoarseOffset (ACVS)
    0,                               // DIAGTESTREG (none)
    37, 39,                          // DelayTrigHysteresis
    13, 12,                          // DigHFTrim
    16, 18, 20, 22, 0, 2, 4, 6,      // DigOffset
    24, 25, 27, 26, 8, 9, 11, 10,    // DigPhase
    30, 14,                          // DigRank
    17, 19, 21, 23, 1, 3, 5, 7,      // DigReference
    42, 40,                          // ETLFast
    43, 41,                          // ETLSlow
    61, 57, 53, 49,                  // FineOffset
    62, 58, 54, 50,                  // HFAdjust
    36, 38,                          // MainTrigHysteresis
    31,                              // OscAdjust
    5, 6, 7, 8,                      // ProbeOffset (ACVS)
    46, 44,                          // TIFastRamp
    47, 45,                          // TISlowRamp
    33, 35,                          // TrigDelayLevel
    32, 34, 28, 29,                  // TrigLevel
    63, 59, 55, 51,                  // Varigain
};

namespace {

// Each of the 64 chain channels belongs to exactly one register member.
constexpr bool everyChainChannelOnce()
{
    unsigned seen[64] = {};
    for (const RaxRow& r : rows)
        if (r.access == CHAIN)
            for (unsigned m = 0; m < r.members; ++m) {
                unsigned c = dacLogicalToPhysicalMap[r.address + m];
                if (c >= 64 || seen[c]++)
                    return false;
            }
    for (unsigned c : seen)
        if (c != 1)
            return false;
    return true;
}
static_assert(everyChainChannelOnce());

// The table is named by a 32-bit address, like the board's memory.
const RaxInstanceMap map[1] = {
    {busMapHostMemory(const_cast<uint16_t*>(dacLogicalToPhysicalMap), sizeof dacLogicalToPhysicalMap),
     shadows, control, dirty}};

}  // namespace

extern const RaxDevice DAC;
const std::array<RaxRegister, DAC_REGISTER_QTY> DACRegisters = raxBuildRegisters(rows, &DAC);

const RaxDevice DAC = {
    "DAC",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    DACRegisters.data(),
    initValues.data(),
    DAC_SHADOW_QTY,
    DAC_REGISTER_QTY,
    1,
    1,
    2,
    0,
    &state,
    initDacDevice,
    registerACVSrestoration,
};
