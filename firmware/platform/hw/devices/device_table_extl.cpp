#include "platform/hw/device_table_extl.h"

#include "platform/hw/rax_table.h"

namespace {

constexpr std::array<RaxRow, EXTL_REGISTER_QTY> rows = {{
    {"ExtendedTriggerLogic", "", 0, 0, 8, 8, 0, raxAccess(3, 7, RAX_INIT | RAX_INIT_ZERO), 0,
     fillExtlControl, nullptr, 0, 0},
}};

constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint8_t shadows[EXTL_SHADOW_QTY];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice EXTL;
const std::array<RaxRegister, EXTL_REGISTER_QTY> EXTLRegisters = raxBuildRegisters(rows, &EXTL);

const RaxDevice EXTL = {
    "EXTL",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    EXTLRegisters.data(),
    nullptr,
    EXTL_SHADOW_QTY,
    EXTL_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    nullptr,
    nullptr,
};
