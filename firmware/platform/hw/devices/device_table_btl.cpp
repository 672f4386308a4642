#include "platform/hw/device_table_btl.h"

#include "platform/hw/rax_table.h"
#include "platform/hw/rax_table_counts.h"

namespace {

constexpr uint16_t RO = raxAccess(1, 1, 0);
constexpr uint16_t DIRECT = raxAccess(1, 2, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr std::array<RaxRow, BTL_REGISTER_QTY> rows = {{
#define BTL_ROW(name, word, bit, width, members, slot, kind, attributes, initial, names)         \
    {#name, names, word, bit, width, members, slot, static_cast<uint16_t>(kind | attributes), \
     initial, nullptr, nullptr, 0, 0},
    ACQBOARD_BTL_REGISTERS(BTL_ROW)
#undef BTL_ROW
}};

static_assert(raxNamesSorted(rows), "BTL registers must be in byte order of their names");
static_assert(raxCountRows(rows, 2) == 67 && raxCountRows(rows, 1) == 13);
static_assert(raxCountAttribute(rows, RAX_HIDDEN) == 1);
static_assert(raxInitValueCount(rows) == 6 && raxInitZeroCount(rows) == 59);
static_assert(raxFieldsFit(rows, 8, 0));

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint8_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
uint32_t control[kControlWords];

const RaxInstanceMap map[1] = {{ACQBOARD_BTL_BASE, nullptr, control, nullptr}};

}  // namespace

extern const RaxDevice BTL;
const std::array<RaxRegister, BTL_REGISTER_QTY> BTLRegisters = raxBuildRegisters(rows, &BTL);

const RaxDevice BTL = {
    "BTL",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    BTLRegisters.data(),
    initValues.data(),
    0,
    BTL_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    nullptr,
    nullptr,
};
