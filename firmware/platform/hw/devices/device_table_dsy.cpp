#include "platform/hw/device_table_dsy.h"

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

constexpr std::array<RaxRow, DSY_REGISTER_QTY> rows = {{
#define DSY_ROW(name, word, bit, width, members, slot, kind, attributes, initial, names)         \
    {#name, names, word, bit, width, members, slot, static_cast<uint16_t>(kind | attributes), \
     initial, nullptr, nullptr, 0, 0},
    ACQBOARD_DSY_REGISTERS(DSY_ROW)
#undef DSY_ROW
}};

static_assert(raxNamesSorted(rows), "Dsy registers must be in byte order of their names");
static_assert(raxCountRows(rows, 2) == 174 && raxCountRows(rows, 3) == 33 &&
              raxCountRows(rows, 1) == 35 && raxCountRows(rows, 5) == 10);
static_assert(raxCountAttribute(rows, RAX_HIDDEN) == 14);
static_assert(raxInitValueCount(rows) == 72 && raxInitZeroCount(rows) == 121);
static_assert(raxFieldsFit(rows, 16, DSY_SHADOW_QTY));

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint16_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint16_t shadows[DSY_SHADOW_QTY];
uint32_t control[kControlWords];

const RaxInstanceMap map[1] = {{ACQBOARD_DSY_BASE, shadows, control, nullptr}};

}  // namespace

extern const RaxDevice Dsy;
const std::array<RaxRegister, DSY_REGISTER_QTY> DsyRegisters = raxBuildRegisters(rows, &Dsy);

const RaxDevice Dsy = {
    "Dsy",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    DsyRegisters.data(),
    initValues.data(),
    DSY_SHADOW_QTY,
    DSY_REGISTER_QTY,
    1,
    1,
    2,
    0,
    &state,
    nullptr,
    nullptr,
};
