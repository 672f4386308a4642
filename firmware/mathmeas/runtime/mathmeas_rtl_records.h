// The records the math area of the mapper hands the math block besides the
// environments: a target's program item, the kill list and the up-map lists.
// Memory records between two tasks of one process: host byte order, each field
// at its own size's alignment as on the board.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// Items 100 to 103 (maths), 200 to 208 (measurement slots), 300 (histogram).
struct MathMeas_RTL_Data_Pointer {
    int16_t activationFlag;   // 1: the target runs
    int16_t pad;
    uint32_t program;         // handle of an undelivered compiled program, or 0

    MathMeas_RTL_Data_Pointer() = default;
    MathMeas_RTL_Data_Pointer(int16_t activationFlag, uint32_t program)
        : activationFlag(activationFlag), pad(0), program(program)
    {
    }
    friend bool operator==(const MathMeas_RTL_Data_Pointer& a, const MathMeas_RTL_Data_Pointer& b)
    {
        return a.activationFlag == b.activationFlag && a.program == b.program;
    }
};
static_assert(offsetof(MathMeas_RTL_Data_Pointer, program) == 4 && sizeof(MathMeas_RTL_Data_Pointer) == 8);

constexpr int32_t MATHMEAS_MAX_KILLS = 19;

// Item 600; the block parameter mathmeasWfmMgr_KillRequests has this layout,
// big-endian, in its first 80 bytes.
struct MathMeas_RTL_KillRequests {
    uint16_t count;
    uint16_t pad;
    uint32_t slot[MATHMEAS_MAX_KILLS];   // slot identifiers; only the first count mean anything

    MathMeas_RTL_KillRequests() = default;
    MathMeas_RTL_KillRequests(uint16_t count, const std::array<uint32_t, MATHMEAS_MAX_KILLS>& slot)
        : count(count), pad(0), slot{}
    {
        std::copy(slot.begin(), slot.end(), this->slot);
    }
    // Every cell counts, also those beyond the count.
    friend bool operator==(const MathMeas_RTL_KillRequests& a, const MathMeas_RTL_KillRequests& b)
    {
        return a.count == b.count && std::equal(a.slot, a.slot + MATHMEAS_MAX_KILLS, b.slot);
    }
};
static_assert(sizeof(MathMeas_RTL_KillRequests) == 80);

constexpr int32_t MATHMEAS_MEAS_SLOTS = 9;

// Item 700.
struct MathMeas_RTL_UpMapRequests {
    uint16_t fastCount;
    uint16_t pad0;
    uint32_t fast[MATHMEAS_MEAS_SLOTS];
    uint16_t slowCount;
    uint16_t pad1;
    uint32_t slow[MATHMEAS_MEAS_SLOTS];
};
static_assert(offsetof(MathMeas_RTL_UpMapRequests, slowCount) == 40 && sizeof(MathMeas_RTL_UpMapRequests) == 80);

constexpr int32_t MATHMEAS_MAX_CODE_GENERATORS = 80;

// One code block of a compiled program.
struct MathMeas_RTL_CodeGenInfo {
    uint16_t usExecutionMode;   // 1 threaded, 2 non-threaded, 0 an empty block
    uint16_t usDepth;           // code-generator ids in use
    uint16_t usCodeGeneratorIds[MATHMEAS_MAX_CODE_GENERATORS];

    MathMeas_RTL_CodeGenInfo() = default;
    MathMeas_RTL_CodeGenInfo(uint16_t usExecutionMode, uint16_t usDepth,
                             const std::array<uint16_t, MATHMEAS_MAX_CODE_GENERATORS>& usCodeGeneratorIds)
        : usExecutionMode(usExecutionMode), usDepth(usDepth), usCodeGeneratorIds{}
    {
        std::copy(usCodeGeneratorIds.begin(), usCodeGeneratorIds.end(), this->usCodeGeneratorIds);
    }
    friend bool operator==(const MathMeas_RTL_CodeGenInfo&, const MathMeas_RTL_CodeGenInfo&) = default;
};
static_assert(offsetof(MathMeas_RTL_CodeGenInfo, usCodeGeneratorIds) == 4 && sizeof(MathMeas_RTL_CodeGenInfo) == 164);

// Item identifiers of the math block's list.
constexpr int32_t MATHMEAS_MATH_CODE_ITEM = 100;       // + math 0..3
constexpr int32_t MATHMEAS_MEAS_CODE_ITEM = 200;       // + slot 0..8
constexpr int32_t MATHMEAS_HISTO_CODE_ITEM = 300;
constexpr int32_t MATHMEAS_KILL_ITEM = 600;
constexpr int32_t MATHMEAS_UPMAP_ITEM = 700;
constexpr int32_t MATHMEAS_ENVIRONMENT_ITEM = 800;
constexpr int32_t MATHMEAS_MATH_ENVIRONMENT_ITEM = 801;
constexpr int32_t MATHMEAS_MEAS_ENVIRONMENT_ITEM = 802;
constexpr int32_t MATHMEAS_HISTO_ENVIRONMENT_ITEM = 803;
constexpr int32_t MATHMEAS_MATH_SPECIFIC_ITEM = 900;   // + math 0..3
constexpr int32_t MATHMEAS_MEAS_SPECIFIC_ITEM = 1000;  // + slot 0..8
