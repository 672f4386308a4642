#include "platform/hw/device_table_preamp.h"

#include "platform/hw/preamplifiers.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t GBW = raxAccess(3, 10, 0);
constexpr uint16_t OUTPUTS = raxAccess(3, 7, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t HIDDEN = RAX_HIDDEN;
constexpr uint16_t HIDDEN_INIT = RAX_HIDDEN | RAX_INIT;

constexpr std::array<RaxRow, PREAMP_REGISTER_QTY> rows = {{
#define PREAMP_ROW(name, address, bit, width, members, slot, kind, attributes, initial, names)   \
    {#name, names, address, bit, width, members, slot, static_cast<uint16_t>(kind | attributes), \
     initial, kind == GBW ? upd8GBW : upd8PreampOutputs, nullptr,                                \
     static_cast<uint16_t>(kind == GBW ? 0 : 1), static_cast<uint16_t>(kind == GBW ? 1 : 0)},
    PREAMP_REGISTERS(PREAMP_ROW)
#undef PREAMP_ROW
}};

static_assert(raxNamesSorted(rows), "Preamp registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 3);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint8_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint8_t shadows[PREAMP_SHADOW_QTY];
uint32_t control[kControlWords];
uint32_t dirty[2];   // commit units, then the member-dirt bits of the gain/bandwidth unit

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice Preamp;
const std::array<RaxRegister, PREAMP_REGISTER_QTY> PreampRegisters =
    raxBuildRegisters(rows, &Preamp);

const RaxDevice Preamp = {
    "Preamp",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    PreampRegisters.data(),
    initValues.data(),
    PREAMP_SHADOW_QTY,
    PREAMP_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    nullptr,
    nullptr,
};
