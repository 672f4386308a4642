#include "platform/hw/device_table_attenuator.h"

#include "platform/hw/attenuator_relays.h"
#include "platform/hw/rax_table.h"

namespace {

constexpr uint16_t SHADOW = raxAccess(3, 7, 0);
constexpr uint16_t COILS = 0;
constexpr uint16_t LOGICAL = 1;
constexpr uint16_t INIT = RAX_INIT;
constexpr uint16_t INIT0 = RAX_INIT | RAX_INIT_ZERO;
constexpr uint16_t HIDDEN = RAX_HIDDEN;

constexpr std::array<RaxRow, ATTENUATOR_REGISTER_QTY> rows = {{
#define ATTENUATOR_ROW(name, address, bit, width, members, slot, kind, attributes, initial,     \
                       names)                                                                    \
    {#name, names, address, bit, width, members, slot, static_cast<uint16_t>(SHADOW | attributes), \
     initial, kind == COILS ? upd8Attenuators : upd8LogicalAttenuators, nullptr, kind, 0},
    ATTENUATOR_REGISTERS(ATTENUATOR_ROW)
#undef ATTENUATOR_ROW
}};

static_assert(raxNamesSorted(rows), "Attenuator registers must be in byte order of their names");
static_assert(raxInitValueCount(rows) == 2);

constexpr size_t kInitValueQty = raxInitValueCount(rows);
constexpr auto initValues = raxInitValues<uint8_t, kInitValueQty>(rows);
constexpr unsigned kControlWords = (raxControlEntries(rows) + 7) / 8;

uint32_t state = 0;
alignas(4) uint8_t shadows[ATTENUATOR_SHADOW_QTY];
uint32_t control[kControlWords];
uint32_t dirty[1];

const RaxInstanceMap map[1] = {{1, shadows, control, dirty}};

}  // namespace

extern const RaxDevice Attenuator;
const std::array<RaxRegister, ATTENUATOR_REGISTER_QTY> AttenuatorRegisters =
    raxBuildRegisters(rows, &Attenuator);

const RaxDevice Attenuator = {
    "Attenuator",
    nullptr,
    0,
    nullptr,
    map,
    nullptr,
    AttenuatorRegisters.data(),
    initValues.data(),
    ATTENUATOR_SHADOW_QTY,
    ATTENUATOR_REGISTER_QTY,
    1,
    0,
    1,
    0,
    &state,
    initAtten,
    nullptr,
};
