#include "platform/hw/device_table_softswitches.h"

#include <atomic>

#include "platform/hw/bus_access.h"
#include "platform/hw/rax_table.h"

alignas(4) uint32_t softSwitchWord = 0;

namespace {

constexpr uint16_t BIT = raxAccess(1, 2, 0);
constexpr uint16_t FIELD = raxAccess(11, 14, RAX_PACKED);

constexpr std::array<RaxRow, SOFTSWITCHES_REGISTER_QTY> rows = {{
#define SOFTSWITCHES_ROW(name, bit, width, members, kind, names) \
    {#name, names, 0, bit, width, members, -1, kind, 0, nullptr, nullptr, 0, 0},
    SOFTSWITCHES_REGISTERS(SOFTSWITCHES_ROW)
#undef SOFTSWITCHES_ROW
}};

static_assert(raxNamesSorted(rows), "SoftSwitches registers must be in byte order of their names");
static_assert(raxCountRows(rows, 2) == 13 && raxCountRows(rows, 14) == 2);

constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
uint32_t control[kControlWords];

// The word is named by a 32-bit address, like the board's registers.
const RaxInstanceMap map[1] = {
    {busMapHostMemory(&softSwitchWord, sizeof softSwitchWord), nullptr, control, nullptr}};

}  // namespace

extern const RaxDevice SoftSwitches;
const std::array<RaxRegister, SOFTSWITCHES_REGISTER_QTY> SoftSwitchesRegisters =
    raxBuildRegisters(rows, &SoftSwitches);

const RaxDevice SoftSwitches = {
    "SoftSwitches",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    SoftSwitchesRegisters.data(),
    nullptr,
    0,
    SOFTSWITCHES_REGISTER_QTY,
    1,
    2,
    4,
    0,
    &state,
    clearAllSwitches,
    nullptr,
};

void clearAllSwitches() { std::atomic_ref<uint32_t>(softSwitchWord).store(0); }
