#include "platform/hw/device_table_demux.h"

#include "platform/hw/demux_reset.h"
#include "platform/hw/rax_table.h"
#include "platform/hw/rax_table_counts.h"

namespace {

constexpr uint16_t RO = raxAccess(1, 1, 0);
constexpr uint16_t DIRECT = raxAccess(1, 2, 0);
constexpr uint16_t FULL = raxAccess(1, 3, 0);
constexpr uint16_t SHADOWED = raxAccess(4, 5, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr std::array<RaxRow, DEMUX_REGISTER_QTY> rows = {{
#define DEMUX_ROW(name, word, bit, width, members, slot, kind, attributes, initial, names)       \
    {#name, names, word, bit, width, members, slot, static_cast<uint16_t>(kind | attributes), \
     initial, nullptr, nullptr, 0, 0},
    ACQBOARD_DEMUX_REGISTERS(DEMUX_ROW)
#undef DEMUX_ROW
}};

static_assert(raxNamesSorted(rows), "DEMUX registers must be in byte order of their names");
static_assert(raxCountRows(rows, 2) == 238 && raxCountRows(rows, 3) == 51 &&
              raxCountRows(rows, 1) == 123 && raxCountRows(rows, 5) == 17);
static_assert(raxCountAttribute(rows, RAX_HIDDEN) == 0);
static_assert(raxInitValueCount(rows) == 9 && raxInitZeroCount(rows) == 69);
static_assert(raxFieldsFit(rows, 16, DEMUX_SHADOW_QTY));

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint16_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;
constexpr int kInstances = 5;

uint32_t state = 0;
alignas(4) uint16_t shadows[kInstances][DEMUX_SHADOW_QTY];
uint32_t control[kInstances][kControlWords];

// Instance 0 is the broadcast window; 1-4 are DIGA-DIGD.
const RaxInstanceMap map[kInstances] = {
    {ACQBOARD_DEMUX_BROADCAST, shadows[0], control[0], nullptr},
    {ACQBOARD_DIGA_BASE, shadows[1], control[1], nullptr},
    {ACQBOARD_DIGA_BASE + 0x1000, shadows[2], control[2], nullptr},
    {ACQBOARD_DIGA_BASE + 0x2000, shadows[3], control[3], nullptr},
    {ACQBOARD_DIGA_BASE + 0x3000, shadows[4], control[4], nullptr},
};

const char* const instanceNames[] = {"DIGA", "DIGALL", "DIGB", "DIGC", "DIGD"};
const uint16_t nameLUT[] = {1, 0, 2, 3, 4};
const uint32_t initExclusions[1] = {1u << 0};   // the broadcast instance

}  // namespace

extern const RaxDevice DEMUX;
const std::array<RaxRegister, DEMUX_REGISTER_QTY> DEMUXRegisters = raxBuildRegisters(rows, &DEMUX);

const RaxDevice DEMUX = {
    "DEMUX",
    instanceNames,
    5,
    initExclusions,
    map,
    nameLUT,
    DEMUXRegisters.data(),
    initValues.data(),
    DEMUX_SHADOW_QTY,
    DEMUX_REGISTER_QTY,
    kInstances,
    1,
    2,
    0,
    &state,
    pulseDemuxReset,
    nullptr,
};
