// The histogram's mode, scaling and state; the hardcopy toggle; a channel's gain
// from its gain click.
#include <cstdio>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/histogram/histogram_constraints.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_assert.h"
#include "vertical/gain_click.h"

namespace {

constexpr uint32_t ON = 0x00268004;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t HISTOhoriz = 0x00570004;
constexpr uint32_t HISTOvert = 0x0066C004;
constexpr uint32_t HARDCOPYready = 0x00C2C004;
constexpr uint32_t histogram_scaling = 0x01164070;
constexpr uint32_t histogram_display = 0x00A8C070;
constexpr uint32_t hardcopyMgr_toggle = 0x0171C170;

constexpr const char* kHardcopyDirectory = "C:\\MvlScope\\Images\\";
constexpr const char* kUntitled = "untitled";

template <typename T>
T& out(void** args, int32_t i)
{
    return *static_cast<T*>(args[i]);
}
template <typename T>
const T& in(void** args, int32_t i)
{
    return *static_cast<const T*>(args[i]);
}

}  // namespace

// Output: the mode. Inputs: histogram display, direction (histogram_function).
int32_t histogramGetMode(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 3);
    uint32_t& mode = out<uint32_t>(args, 0);
    if (in<uint32_t>(args, 1) == OFF) {
        mode = OFF;
        return 0;
    }
    const uint32_t direction = in<uint32_t>(args, 2);
    SYS_ASSERT(direction == HISTOhoriz || direction == HISTOvert);
    mode = direction;
    return 0;
}

// Outputs: histogram display, direction. Input: the written mode. A mode is
// written whole, never stepped.
int32_t histogramSetMode(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 3);
    if (cfRefuseRelativeStep() != 0)
        return 1;
    const uint32_t mode = in<uint32_t>(args, 2);
    if (mode == OFF) {
        out<uint32_t>(args, 0) = OFF;
        return 0;
    }
    if (mode != HISTOhoriz && mode != HISTOvert)
        return 1;
    out<uint32_t>(args, 0) = ON;
    out<uint32_t>(args, 1) = mode;
    return 0;
}

// Outputs: scaling, the display state it is kept in. Input: histogram display.
int32_t histogramScaling(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    uint32_t& scaling = out<uint32_t>(args, 2);
    uint32_t& kept = out<uint32_t>(args, 3);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (cfNotices(args)[i].paramId) {
        case histogram_scaling: kept = scaling; break;
        case histogram_display:
            if (in<uint32_t>(args, 4) != OFF)
                scaling = kept;
            break;
        default: CF_UNEXPECTED_NOTICE(); return 1;
        }
    }
    return 0;
}

// Output: histogram state. Inputs: histogram display, display state.
int32_t histogramState(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    if (RecallInProgress != 0)
        return 0;
    out<uint32_t>(args, 2) = in<uint32_t>(args, 3) == OFF ? OFF : in<uint32_t>(args, 4);
    return 0;
}

// Outputs: file name, toggle. Input: the toggle's check-point value.
int32_t hardcopyToggle(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    if (cfNoticeCount(args) != 1)
        return 1;
    if (cfNotices(args)[0].paramId != hardcopyMgr_toggle) {
        CF_UNEXPECTED_NOTICE();
        return 1;
    }
    dbmsNString& name = out<dbmsNString>(args, 2);
    if (name.numChars == static_cast<int32_t>(std::strlen(kUntitled)) &&
        std::memcmp(name.chars, kUntitled, static_cast<size_t>(name.numChars)) == 0) {
        char path[DBMS_NSTRING_MAX_CHARS];
        std::snprintf(path, sizeof path, "%s%s", kHardcopyDirectory, kUntitled);
        name.fillWith(path);
    }
    // A finished hardcopy stays DONE until the display itself takes it back.
    uint32_t& toggle = out<uint32_t>(args, 3);
    if (toggle == HARDCOPYready && in<uint32_t>(args, 4) == DONE)
        toggle = DONE;
    return 0;
}

// Output: the gain of the element read. Input: the gain clicks of the four channels.
int32_t getFloatGain(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 2);
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    if (e < 0 || e > 3)
        return 1;
    out<float>(args, 0) = static_cast<float>(gainClickToFloat(static_cast<const int32_t*>(args[1])[e]));
    return 0;
}
