#include "platform/hw/device_table_gtl.h"

#include "platform/hw/acq_proc_link.h"
#include "platform/hw/cvr_atten.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t RO = raxAccess(1, 1, 0);
constexpr uint16_t DIRECT = raxAccess(1, 2, 0);
constexpr uint16_t FULL = raxAccess(1, 3, 0);
constexpr uint16_t SHADOWED = raxAccess(3, 4, 0);
constexpr uint16_t CVR = raxAccess(3, 7, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr RaxCommitFn commitOf(uint16_t kind) { return kind == CVR ? setCVRAtten : nullptr; }

constexpr std::array<RaxRow, GTL_REGISTER_QTY> rows = {{
#define GTL_ROW(name, word, bit, width, members, slot, kind, attributes, initial, names)     \
    {#name, names, word, bit, width, members, slot, static_cast<uint16_t>(kind | attributes), \
     initial, commitOf(kind), nullptr, 0, 0},
    GTL_REGISTERS(GTL_ROW)
#undef GTL_ROW
}};

static_assert(raxNamesSorted(rows), "GTL registers must be in byte order of their names");
static_assert(raxCountRows(rows, 2) == 77 && raxCountRows(rows, 3) == 23 &&
              raxCountRows(rows, 1) == 62 && raxCountRows(rows, 4) == 17 &&
              raxCountRows(rows, 7) == 2);
// The trigger map gives COUNTEREN no power-on value: 16 from the list.
static_assert(raxInitValueCount(rows) == 16);
static_assert(raxCountRows(rows, 2, RAX_INIT | RAX_INIT_ZERO, RAX_INIT | RAX_INIT_ZERO) +
                  raxCountRows(rows, 3, RAX_INIT | RAX_INIT_ZERO, RAX_INIT | RAX_INIT_ZERO) +
                  raxCountRows(rows, 7, RAX_INIT | RAX_INIT_ZERO, RAX_INIT | RAX_INIT_ZERO) ==
              24);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint8_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint8_t shadows[(GTL_SHADOW_QTY + 3) / 4 * 4];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{GTL_BUS_BASE, shadows, control, dirty}};

}  // namespace

extern const RaxDevice GTL;
constinit const std::array<RaxRegister, GTL_REGISTER_QTY> GTLRegisters =
    raxBuildRegisters(rows, &GTL);

constinit const RaxDevice GTL = {
    "GTL",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    GTLRegisters.data(),
    initValues.data(),
    GTL_SHADOW_QTY,
    GTL_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    acqProcChannelInstall,
    registerCVRrestoration,
};
