#include "platform/hw/device_table_pai.h"

#include "sysLib.h"

#include "platform/hw/rax_table.h"

namespace {

// The DIP switches come from the board support, not from a bus word.
int32_t dipSwitchDriver(const RaxRegister*, int, int) { return sysCtrlDipSwitchGet(); }

constexpr uint16_t DIRECT = raxAccess(1, 2, 0);
constexpr uint16_t FULL = raxAccess(1, 3, 0);
constexpr uint16_t DIP = raxAccess(8, 1, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr RaxDriverFn driverOf(uint16_t kind) { return kind == DIP ? dipSwitchDriver : nullptr; }

constexpr std::array<RaxRow, PAIBASE_REGISTER_QTY> rows = {{
#define PAIBASE_ROW(name, word, bit, width, kind, attributes, initial, names)               \
    {#name, names, word, bit, width, 1, -1, static_cast<uint16_t>(kind | attributes), initial, \
     nullptr, driverOf(kind), 0, 0},
    PAIBASE_REGISTERS(PAIBASE_ROW)
#undef PAIBASE_ROW
}};

static_assert(PAIBASE_REGISTER_QTY == 88);
static_assert(raxNamesSorted(rows), "PaiBase registers must be in byte order of their names");
static_assert(raxCountRows(rows, 2) == 78 && raxCountRows(rows, 3) == 9 && raxCountRows(rows, 1) == 1);
static_assert(raxCountRows(rows, 3, RAX_HIDDEN, RAX_HIDDEN) == 1);
static_assert(raxInitValueCount(rows) == 4);
static_assert(raxCountRows(rows, 2, RAX_INIT | RAX_INIT_ZERO, RAX_INIT | RAX_INIT_ZERO) == 11);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint32_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
uint32_t control[kControlWords];

const RaxInstanceMap map[1] = {{PAIBASE_BUS_BASE, nullptr, control, nullptr}};

}  // namespace

extern const RaxDevice PaiBase;
constinit const std::array<RaxRegister, PAIBASE_REGISTER_QTY> PaiBaseRegisters =
    raxBuildRegisters(rows, &PaiBase);

constinit const RaxDevice PaiBase = {
    "PaiBase",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    PaiBaseRegisters.data(),
    initValues.data(),
    0,
    PAIBASE_REGISTER_QTY,
    1,
    2,
    4,
    0,
    &state,
    nullptr,
    nullptr,
};
