#include "platform/hw/device_table_dtc.h"

#include "platform/hw/rax_table.h"
#include "platform/hw/trigger_comparators.h"

namespace {

constexpr uint16_t SETTING = raxAccess(3, 7, 0);
constexpr uint16_t OUTPUT = raxAccess(8, 1, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr std::array<RaxRow, DTC_REGISTER_QTY> rows = {{
#define DTC_ROW(name, address, bit, width, members, slot, kind, attributes, names)              \
    {#name, names, address, bit, width, members, slot, static_cast<uint16_t>(kind | attributes), \
     0, kind == SETTING ? programDTCs : nullptr, kind == OUTPUT ? readDTCcomparators : nullptr, 0, 0},
    DTC_REGISTERS(DTC_ROW)
#undef DTC_ROW
}};

static_assert(raxNamesSorted(rows), "DTC registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 0);

constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint8_t shadows[8];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice DTC;
const std::array<RaxRegister, DTC_REGISTER_QTY> DTCRegisters = raxBuildRegisters(rows, &DTC);

const RaxDevice DTC = {
    "DTC",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    DTCRegisters.data(),
    nullptr,
    DTC_SHADOW_QTY,
    DTC_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    initDTC,
    nullptr,
};
