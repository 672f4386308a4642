#include "platform/hw/device_table_pll.h"

#include "platform/hw/pll_atod_chain.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t LATCH = raxAccess(5, 9, 0);
constexpr uint16_t TWEAK = raxAccess(10, 9, 0);
constexpr uint16_t DIAG = raxAccess(15, 17, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN_PACKED = RAX_HIDDEN | RAX_PACKED;

constexpr RaxCommitFn commitOf(uint16_t kind)
{
    return kind == LATCH ? commitPll : kind == TWEAK ? setMainSampleRate : diagFacade;
}

constexpr std::array<RaxRow, PLL_REGISTER_QTY> rows = {{
#define PLL_ROW(name, address, bit, width, members, slot, kind, unit, attributes, initial, names) \
    {#name, names, address, bit, width, members, slot, static_cast<uint16_t>(kind | attributes),   \
     initial, commitOf(kind), nullptr, unit, 0},
    PLL_REGISTERS(PLL_ROW)
#undef PLL_ROW
}};

static_assert(raxNamesSorted(rows), "PLL registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 7);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint32_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
uint32_t shadows[PLL_SHADOW_QTY];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice PLL;
const std::array<RaxRegister, PLL_REGISTER_QTY> PLLRegisters = raxBuildRegisters(rows, &PLL);

const RaxDevice PLL = {
    "PLL",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    PLLRegisters.data(),
    initValues.data(),
    PLL_SHADOW_QTY,
    PLL_REGISTER_QTY,
    1,
    2,
    4,
    0,
    &state,
    initializePLL,
    finalizePLL,
};
