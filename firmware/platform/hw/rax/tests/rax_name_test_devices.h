// Small devices for testing registers by name without the board's tables: stand-ins
// named Attenuator and Preamp (so the board-name aliases apply), a five-instance
// device with instance names for all but its last instance, and a byte of packed
// bits with overlays. All registers live in shadows; commits are recorded.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/rax_table.h"

namespace ntest {

inline std::vector<std::string> commits;   // "device/register[instance]"

// Commit function for the shadowed rows. It reaches the device name through the register's back
// pointer, so registers with the same name, such as the two Gain registers, stay distinct in the
// record.
inline void record(const RaxRegister* reg, int instance)
{
    commits.push_back(std::string(reg->device->name) + "/" + reg->name + "[" +
                      std::to_string(instance) + "]");
}

// Stands in for a hardware read. The instance is part of the value, so a test sees which instance
// was asked: instance 2 gives 0x5A02, which is 23042.
inline int32_t digStatus(const RaxRegister*, int instance, int) { return 0x5A00 + instance; }

constexpr uint16_t HID = RAX_HIDDEN;

// name, names, address, bit, width, members, slot, access, initial, commit, driver,
// dirty unit, member-dirt word
enum AttReg { ATT_AllCoils, ATT_Coupling, ATT_DIAGTESTREG, ATT_Gain, ATT_QTY };
// Rows must keep the order of the enum above, because att() indexes the built registers with it.
// Coupling (bits 0-1) and Gain (bits 3-4) share their slots and dirty unit 1. DIAGTESTREG has
// eight byte members from slot 0, so it overlays AllCoils and the slots of the other two.
constexpr std::array<RaxRow, ATT_QTY> attTable = {{
    {"AllCoils", "", 0, 0, 8, 4, 0, raxAccess(3, 7, HID), 0, record, nullptr, 0, 0},
    {"Coupling", "OFF,AC,DC,CAL", 4, 0, 2, 4, 4, raxAccess(3, 7, 0), 0, record, nullptr, 1, 0},
    {"DIAGTESTREG", "", 0, 0, 8, 8, 0, raxAccess(3, 7, HID), 0, record, nullptr, 0, 0},
    {"Gain", "100X,10X,1X", 4, 3, 2, 4, 4, raxAccess(3, 7, 0), 0, record, nullptr, 1, 0},
}};
enum DigReg { DIG_ACQSTATE, DIG_HIDDEN, DIG_MODE, DIG_PAIR, DIG_STATUS, DIG_QTY };
// ACQSTATE (bits 0-3) and MODE (bits 4-5) are parts of the 16-bit HIDDEN and share dirty unit 0,
// so a pending write to one shows as pending on the others. STATUS has slot -1 and no commit
// function: it lives only in its reader.
constexpr std::array<RaxRow, DIG_QTY> digTable = {{
    {"ACQSTATE", "", 0, 0, 4, 1, 0, raxAccess(4, 8, 0), 0, record, nullptr, 0, 0},
    {"HIDDEN", "", 0, 0, 16, 1, 0, raxAccess(4, 8, HID), 0, record, nullptr, 0, 0},
    {"MODE", "OFF,ON,AUTO", 0, 4, 2, 1, 0, raxAccess(4, 8, 0), 0, record, nullptr, 0, 0},
    {"PAIR", "?0,ONE", 1, 0, 8, 2, 1, raxAccess(4, 8, 0), 0, record, nullptr, 1, 0},
    {"STATUS", "", 3, 0, 32, 1, -1, raxAccess(8, 1, 0), 0, nullptr, digStatus, 0, 0},
}};
enum PreReg { PRE_Bandwidth, PRE_Gain, PRE_Invert, PRE_QTY };
// The empty name in Gain's list holds the place of value 5, so 50mV is 6. Bandwidth and Gain also
// name member-dirt word 1, which lets a pending write be told apart by member; Invert has no such
// word.
constexpr std::array<RaxRow, PRE_QTY> preTable = {{
    {"Bandwidth", "20MHz,250MHz,FULL,HFSTEP", 0, 3, 2, 4, 0, raxAccess(3, 10, 0), 0, record,
     nullptr, 0, 1},
    {"Gain", "1mV,2mV,5mV,10mV,20mV,,50mV", 0, 0, 3, 4, 0, raxAccess(3, 10, 0), 0, record,
     nullptr, 0, 1},
    {"Invert", "NORM,INVERT", 4, 3, 1, 4, 4, raxAccess(3, 7, 0), 0, record, nullptr, 1, 0},
}};
enum SwReg { SW_Bits, SW_High, SW_Whole, SW_QTY };
// Three views of one byte: Bits as eight single-bit members, High as the upper four bits and Whole
// as all eight. They share dirty unit 0.
constexpr std::array<RaxRow, SW_QTY> swTable = {{
    {"Bits", "ENABLED,DISABLED", 0, 0, 1, 8, 0, raxAccess(13, 15, RAX_PACKED), 0, record,
     nullptr, 0, 0},
    {"High", "", 0, 4, 4, 1, 0, raxAccess(3, 7, 0), 0, record, nullptr, 0, 0},
    {"Whole", "", 0, 0, 8, 1, 0, raxAccess(3, 7, 0), 0, record, nullptr, 0, 0},
}};

// Control words hold four bits for each member, eight members to a word. The attenuator has 4 + 4
// + 8 + 4 = 20 members and so needs three words; adding a row or members may need more.
inline uint32_t attShadows[2], attControl[3], attDirty[1];
inline uint32_t digShadows[5][2], digControl[5][1], digDirty[5][1];
// The second dirty word is the member-dirt word that the table names with index 1.
inline uint32_t preShadows[2], preControl[2], preDirty[2];
inline uint32_t swShadows[1], swControl[2], swDirty[1];
inline uint32_t attState, digState, preState, swState;

inline const RaxInstanceMap attMap[1] = {{1, attShadows, attControl, attDirty}};
// Each instance has its own shadow, control and dirty words, so a write to one digitizer cannot
// show up in another.
inline const RaxInstanceMap digMap[5] = {
    {1, digShadows[0], digControl[0], digDirty[0]}, {1, digShadows[1], digControl[1], digDirty[1]},
    {1, digShadows[2], digControl[2], digDirty[2]}, {1, digShadows[3], digControl[3], digDirty[3]},
    {1, digShadows[4], digControl[4], digDirty[4]},
};
inline const RaxInstanceMap preMap[1] = {{1, preShadows, preControl, preDirty}};
inline const RaxInstanceMap swMap[1] = {{1, swShadows, swControl, swDirty}};

// Instance 4 has no name.
inline const char* const digNames[] = {"DIGA", "DIGALL", "DIGB", "DIGC"};
// Maps a position in digNames to an instance number: "DIGALL" is at position 1 and digLUT[1] is 0,
// while "DIGA" at position 0 is instance 1. The two arrays must be changed together.
inline const uint16_t digLUT[] = {1, 0, 2, 3};

// Declared ahead because registers and devices point at each other: building the registers needs
// the device's address, and the device then needs the register data.
extern const RaxDevice Attenuator, DIG, Preamp, SW;
inline const auto attRegs = raxBuildRegisters(attTable, &Attenuator);
inline const auto digRegs = raxBuildRegisters(digTable, &DIG);
inline const auto preRegs = raxBuildRegisters(preTable, &Preamp);
inline const auto swRegs = raxBuildRegisters(swTable, &SW);
inline const RaxDevice Attenuator = {"Attenuator", nullptr, 0, nullptr, attMap, nullptr,
                                     attRegs.data(), nullptr, 8, ATT_QTY, 1, 0, 1, 0,
                                     &attState, nullptr, nullptr};
inline const RaxDevice DIG = {"DIG", digNames, 4, nullptr, digMap, digLUT, digRegs.data(),
                              nullptr, 3, DIG_QTY, 5, 0, 2, 0, &digState, nullptr, nullptr};
inline const RaxDevice Preamp = {"Preamp", nullptr, 0, nullptr, preMap, nullptr, preRegs.data(),
                                 nullptr, 8, PRE_QTY, 1, 0, 1, 0, &preState, nullptr, nullptr};
inline const RaxDevice SW = {"SW", nullptr, 0, nullptr, swMap, nullptr, swRegs.data(), nullptr,
                             1, SW_QTY, 1, 0, 1, 0, &swState, nullptr, nullptr};

// The null ends the list. The order matters to the tests: a name without a device finds its first
// match in Attenuator before Preamp.
inline const RaxDevice* const devices[] = {&Attenuator, &DIG, &Preamp, &SW, nullptr};

inline const RaxRegister* att(AttReg r) { return &attRegs[r]; }
inline const RaxRegister* dig(DigReg r) { return &digRegs[r]; }
inline const RaxRegister* pre(PreReg r) { return &preRegs[r]; }
inline const RaxRegister* sw(SwReg r) { return &swRegs[r]; }

// The debug mode entry of a member: write mode << 2 | read mode.
inline unsigned controlOf(const RaxRegister* reg, int instance, int member)
{
    // Entries are packed eight to a word. For example, entry 9 is in word 9 / 8 = 1 at shift 4 *
    // (9 % 8) = 4, that is bits 4-7.
    unsigned n = reg->controlIndex + member;
    return (raxMapOf(reg, instance).control[n / 8] >> (4 * (n % 8))) & 0xF;
}

// Makes the test devices the ones names are looked up in, with fresh storage.
inline void useTestDevices()
{
    raxInit();
    // Set after raxInit, so that this list is the one in force when the test body starts.
    allDevices = devices;
    commits.clear();
    std::memset(attShadows, 0, sizeof attShadows);
    std::memset(attControl, 0, sizeof attControl);
    std::memset(attDirty, 0, sizeof attDirty);
    std::memset(digShadows, 0, sizeof digShadows);
    std::memset(digControl, 0, sizeof digControl);
    std::memset(digDirty, 0, sizeof digDirty);
    std::memset(preShadows, 0, sizeof preShadows);
    std::memset(preControl, 0, sizeof preControl);
    std::memset(preDirty, 0, sizeof preDirty);
    std::memset(swShadows, 0, sizeof swShadows);
    std::memset(swControl, 0, sizeof swControl);
    std::memset(swDirty, 0, sizeof swDirty);
    // Set to all ones here and again on leaving, so a test that clears bits does not affect the
    // next one.
    RaxNormalNotDebugAccess = 0xFFFFFFFFu;
}

// Counterpart to useTestDevices, for teardown. It puts the board's list back but leaves the test
// storage as it is, since the next useTestDevices clears that.
inline void useBoardDevices()
{
    allDevices = raxDeviceList;
    RaxNormalNotDebugAccess = 0xFFFFFFFFu;
}

}  // namespace ntest
