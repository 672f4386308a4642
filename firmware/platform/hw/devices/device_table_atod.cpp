#include "platform/hw/device_table_atod.h"

#include "platform/hw/pll_atod_chain.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t WORD = raxAccess(5, 9, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;

constexpr std::array<RaxRow, ATOD_REGISTER_QTY> rows = {{
#define ATOD_ROW(name, bit, width, attributes, initial, names)                                 \
    {#name, names, 0, bit, width, 2, 0, static_cast<uint16_t>(WORD | attributes), initial,     \
     commitVandro, nullptr, 0, 0},
    ATOD_REGISTERS(ATOD_ROW)
#undef ATOD_ROW
}};

static_assert(raxNamesSorted(rows), "ATOD registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 1);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint32_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
uint32_t shadows[ATOD_SHADOW_QTY];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice ATOD;
const std::array<RaxRegister, ATOD_REGISTER_QTY> ATODRegisters = raxBuildRegisters(rows, &ATOD);

const RaxDevice ATOD = {
    "ATOD",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    ATODRegisters.data(),
    initValues.data(),
    ATOD_SHADOW_QTY,
    ATOD_REGISTER_QTY,
    1,
    2,
    4,
    0,
    &state,
    initA2D,
    finalizeA2D,
};
