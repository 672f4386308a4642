#include "platform/hw/device_table_iic.h"

#include "platform/hw/io_expanders.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t PORT = raxAccess(3, 7, 0);
constexpr uint16_t NONE = 0;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr std::array<RaxRow, IIC_REGISTER_QTY> rows = {{
#define IIC_ROW(name, address, bit, width, slot, unit, attributes, initial, names)                \
    {#name, names, address, bit, width, 1, slot, static_cast<uint16_t>(PORT | attributes), initial, \
     updatePCF8754A, nullptr, unit, 0},
    IIC_REGISTERS(IIC_ROW)
#undef IIC_ROW
}};

static_assert(raxNamesSorted(rows), "IIC registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 2);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint8_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint8_t shadows[4];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice IIC;
const std::array<RaxRegister, IIC_REGISTER_QTY> IICRegisters = raxBuildRegisters(rows, &IIC);

const RaxDevice IIC = {
    "IIC",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    IICRegisters.data(),
    initValues.data(),
    IIC_SHADOW_QTY,
    IIC_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    raxSetIICShadows,
    nullptr,
};
