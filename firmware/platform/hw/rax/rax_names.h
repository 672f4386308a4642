// Registers named by text: "device[instance]/register[member]", where an omitted
// part stands for all of them. An RCS is the parsed name and a cursor over the
// matching (device, instance, register, member) positions in allDevices.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// Cursor flags: which parts of the name were left open.
constexpr uint8_t RCS_ALL_DEVICES = 0x80;
constexpr uint8_t RCS_ALL_INSTANCES = 0x40;
constexpr uint8_t RCS_ALL_REGISTERS = 0x20;
constexpr uint8_t RCS_ALL_MEMBERS = 0x10;
constexpr uint8_t RCS_INSTANCE_BY_NAME = 0x08;
constexpr uint8_t RCS_ALL_WILDCARDS =
    RCS_ALL_DEVICES | RCS_ALL_INSTANCES | RCS_ALL_REGISTERS | RCS_ALL_MEMBERS;

constexpr int RCS_TEXT_SIZE = 200;

struct RCS {
    uint8_t flags;
    int16_t devIndex;       // in allDevices, -1 before the first
    int16_t instance;
    int16_t regNum;         // in the device's registerTable
    int16_t member;
    char* instanceName;     // into text
    char* regName;          // into text
    char text[RCS_TEXT_SIZE];   // the name, cut into its parts
};

// Parses the name and positions the cursor on the first match; null when nothing
// matches or the name is malformed. The caller frees the cursor with std::free.
RCS* constructRCS(const char* text);
// Moves to the next device of allDevices with a match for the cursor.
const RaxDevice* nextCandidateDevice(RCS* ctl);
// Moves to the next match, members innermost, then registers, instances, devices.
bool raxIterateToNextRegister(RCS* ctl);
// The first register the name matches, or null.
const RaxRegister* raxDbgFindRegister(const char* text);

// The device and register under the cursor.
const RaxDevice* raxCursorDevice(const RCS* ctl);
const RaxRegister* raxCursorRegister(const RCS* ctl);
