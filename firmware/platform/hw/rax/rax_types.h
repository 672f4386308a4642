// Descriptors of the register layer: one constant RaxDevice per device of the
// acquisition board, one RaxRegister per register, and the per-instance storage
// (shadows, debug control entries, dirty bits) that the descriptors point to.
#pragma once
#include <cstdint>

struct RaxDevice;
struct RaxRegister;

// Transfers the shadow state of the register's commit unit to the hardware.
using RaxCommitFn = void (*)(const RaxRegister* reg, int instance);
// Reads a raw word for the indirect readers (member or word number).
using RaxDriverFn = int32_t (*)(const RaxRegister* reg, int instance, int member);
using RaxCallback = void (*)();

struct RaxInstanceMap {
    uint32_t base;       // bus address of register word 0 (or 1 for serial devices)
    void* shadows;       // shadowQty slots of shadowBytes bytes, 4-byte aligned
    uint32_t* control;   // 4-bit debug entries: bits 3-2 write mode, 1-0 read mode
    uint32_t* dirty;     // commit-unit bits, then member-dirt words
};

struct RaxDevice {
    const char* name;
    const char* const* names;         // instance names, byte order; null when none
    uint32_t nameQty;
    const uint32_t* initExclusions;   // instances initialisation skips; null = none
    const RaxInstanceMap* map;        // instanceQty entries
    const uint16_t* nameLUT;          // instance number of each entry of names
    const RaxRegister* registerTable; // regQty records sorted by name (strcmp)
    const void* initValues;           // one per register initialised from the list
    uint16_t shadowQty;
    uint16_t regQty;
    uint8_t instanceQty;
    uint8_t initValueWidth;           // 0: 8 bits, 1: 16 bits, 2: 32 bits
    uint8_t shadowBytes;              // slot size; also the register width in bytes
    uint8_t dataShift;
    uint32_t* state;                  // bit 0: initialised
    RaxCallback initialize;
    RaxCallback finalize;
};

struct RaxRegister {
    const char* name;
    const char* mnemonics;   // names of values 0, 1, 2 ... separated by commas
    const RaxDevice* device;
    RaxDriverFn driver;
    RaxCommitFn commit;
    uint16_t address;
    uint8_t startBit;
    uint8_t width;
    uint16_t members;
    int16_t shadowIndex;     // -1: no shadow
    uint16_t controlIndex;   // member m uses control entry controlIndex + m
    uint16_t dirtyIndex;     // commit-unit bit in the dirty words
    uint16_t memberDirtWord;
    uint16_t access;         // reader kind << 11 | writer kind << 6 | attributes
};

// Attribute bits of RaxRegister::access.
constexpr uint16_t RAX_INIT = 0x20;          // initialisation writes the register
constexpr uint16_t RAX_INIT_ZERO = 0x10;     // ... with 0, not from initValues
constexpr uint16_t RAX_HIDDEN = 0x08;
constexpr uint16_t RAX_KEEP_ON_FORCE = 0x04; // a forced initialisation skips it
constexpr uint16_t RAX_PACKED = 0x02;

constexpr uint16_t raxAccess(unsigned reader, unsigned writer, unsigned attributes)
{
    return static_cast<uint16_t>(reader << 11 | writer << 6 | attributes);
}
constexpr unsigned raxReaderKind(const RaxRegister* reg) { return reg->access >> 11; }
constexpr unsigned raxWriterKind(const RaxRegister* reg) { return (reg->access >> 6) & 0x1F; }

// A caller-owned deferred list is a pointer to its newest node, null when empty.
struct RaxDeferralNode {
    RaxDeferralNode* next;
    const RaxRegister* reg;
};
using RaxDeferredList = RaxDeferralNode*;
