// How a set request's data is meant: a new value, a signed click count of a knob
// step, or a position in the parameter's list.
#pragma once
#include <cstdint>

enum DbmsSetCmdType : int32_t {
    directSet = 0,
    setRelative = 1,         // coarse steps
    setRelativeFine = 2,     // fine steps
    setRelativeNoWrap = 3,   // steps that stop at the ends
    setListIndex = 4,        // a list position
};
