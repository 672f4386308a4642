// Two small devices for testing the register layer on its own: a serially loaded
// one reached only through commit functions, and a bus-mapped one with five
// instances (instance 0 excluded from initialisation) in an unused part of the
// acquisition-board window. Commits are recorded with the shadow at commit time.
#pragma once
#include <string>
#include <vector>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/rax_table.h"

namespace raxtest {

struct Commit {
    std::string reg;
    int instance;
    uint32_t shadow0;      // slot 0 of the instance's shadows when committed
    uint32_t memberDirt;   // member-dirt word 0 (read and cleared by the commit)
};
inline std::vector<Commit> commits;
inline int serInitializeCalls = 0;

inline void record(const RaxRegister* reg, int instance)
{
    const RaxInstanceMap& m = raxMapOf(reg, instance);
    uint32_t slot0 = raxLoadSlot(m.shadows, 0, reg->device->shadowBytes);
    uint32_t dirt = reg->memberDirtWord ? raxGetMemberDirtWord(reg, instance, 0) : 0;
    commits.push_back({reg->name, instance, slot0, dirt});
}

inline void serInitialize() { ++serInitializeCalls; }

// Serial device "SER": one-byte slots. Commit units: 0 = FieldA, FieldB and Keep
// (slot 0), 1 = Other (slot 1), 2 = PerMember (slots 2-3, member-dirt word 1).
enum SerReg { SER_FieldA, SER_FieldB, SER_Keep, SER_Other, SER_PerMember, SER_ReadOnly, SER_QTY };
// Bus device "BUS": 32-bit words from kBusBase + 0x1000 x instance.
enum BusReg { BUS_Full, BUS_Packed, BUS_Signed3, BUS_Unit, BUS_QTY };
constexpr uint32_t kBusBase = 0x80180000;

// name, names, address, bit, width, members, slot, access, initial, commit, driver,
// dirty unit, member-dirt word
constexpr std::array<RaxRow, SER_QTY> serTable = {{
    {"FieldA", "ZERO,ONE,,THREE", 0, 0, 2, 1, 0, raxAccess(3, 7, RAX_INIT), 2, record, nullptr, 0, 0},
    {"FieldB", "", 0, 2, 3, 1, 0, raxAccess(6, 7, RAX_INIT | RAX_INIT_ZERO), 0, record, nullptr, 0, 0},
    {"Keep", "", 0, 5, 3, 1, 0, raxAccess(3, 7, RAX_INIT | RAX_KEEP_ON_FORCE), 6, record, nullptr, 0, 0},
    {"Other", "", 1, 0, 8, 1, 1, raxAccess(3, 7, RAX_INIT), 0x5A, record, nullptr, 1, 0},
    {"PerMember", "", 2, 0, 8, 2, 2, raxAccess(3, 10, 0), 0, record, nullptr, 2, 1},
    {"ReadOnly", "", 3, 0, 8, 1, -1, raxAccess(1, 1, 0), 0, nullptr, nullptr, 0, 0},
}};
constexpr std::array<RaxRow, BUS_QTY> busTable = {{
    {"Full", "", 0, 0, 32, 2, -1, raxAccess(1, 3, 0), 0, nullptr, nullptr, 0, 0},
    {"Packed", "", 4, 13, 1, 40, -1, raxAccess(11, 14, RAX_PACKED), 0, nullptr, nullptr, 0, 0},
    {"Signed3", "", 8, 4, 3, 1, -1, raxAccess(2, 2, RAX_INIT), 5, nullptr, nullptr, 0, 0},
    {"Unit", "", 9, 0, 16, 1, 0, raxAccess(5, 9, RAX_INIT), 0x1234, record, nullptr, 0, 0},
}};
constexpr auto serInit = raxInitValues<uint8_t, raxInitValueCount(serTable)>(serTable);
constexpr auto busInit = raxInitValues<uint16_t, raxInitValueCount(busTable)>(busTable);

inline uint32_t serState, busState;
inline uint32_t serShadows[1], serControl[1], serDirty[2];
inline uint32_t busShadows[5][1], busControl[5][6], busDirty[5][1];
inline const uint32_t busExclusions[1] = {1};

inline const RaxInstanceMap serMap[1] = {{1, serShadows, serControl, serDirty}};
inline const RaxInstanceMap busMap[5] = {
    {kBusBase + 0x0000, busShadows[0], busControl[0], busDirty[0]},
    {kBusBase + 0x1000, busShadows[1], busControl[1], busDirty[1]},
    {kBusBase + 0x2000, busShadows[2], busControl[2], busDirty[2]},
    {kBusBase + 0x3000, busShadows[3], busControl[3], busDirty[3]},
    {kBusBase + 0x4000, busShadows[4], busControl[4], busDirty[4]},
};

extern const RaxDevice SER;
extern const RaxDevice BUS;
inline const std::array<RaxRegister, SER_QTY> serRegs = raxBuildRegisters(serTable, &SER);
inline const std::array<RaxRegister, BUS_QTY> busRegs = raxBuildRegisters(busTable, &BUS);
inline const RaxDevice SER = {"SER", nullptr, 0, nullptr, serMap, nullptr, serRegs.data(),
                              serInit.data(), 4, SER_QTY, 1, 0, 1, 0, &serState, serInitialize,
                              nullptr};
inline const RaxDevice BUS = {"BUS", nullptr, 0, busExclusions, busMap, nullptr, busRegs.data(),
                              busInit.data(), 1, BUS_QTY, 5, 1, 4, 0, &busState, nullptr, nullptr};

inline const RaxRegister* ser(SerReg r) { return &serRegs[r]; }
inline const RaxRegister* bus(BusReg r) { return &busRegs[r]; }

// Fresh storage and no recorded commits.
inline void resetTestDevices()
{
    commits.clear();
    serInitializeCalls = 0;
    serState = busState = 0;
    *serShadows = 0;
    *serControl = 0;
    serDirty[0] = serDirty[1] = 0;
    for (int i = 0; i < 5; ++i) {
        busShadows[i][0] = busDirty[i][0] = 0;
        for (uint32_t& w : busControl[i])
            w = 0;
    }
    RaxNormalNotDebugAccess = 0xFFFFFFFFu;
}

}  // namespace raxtest
