// The records that carry one changed parameter element through the firmware.
// Each is exactly two 32-bit words: identifier, then element.
#pragma once
#include <cstdint>

// Entry of the change list and of a registry; the triggering-parameter argument
// of every constraint function.
struct dbmsParameterChangeNoticeType {
    uint32_t paramId;
    int32_t elem;   // -1 for a scalar parameter
};

// What a notification function receives.
struct CNotifyParamRecordType {
    uint32_t paramId;
    int32_t elem;
};

// Element of the definition's parameter change list (table 81).
struct dbmsParameterChangeListType {
    uint32_t paramId;
    int32_t elem;
};

static_assert(sizeof(dbmsParameterChangeNoticeType) == 8, "two 32-bit words");
static_assert(sizeof(CNotifyParamRecordType) == 8, "two 32-bit words");
static_assert(sizeof(dbmsParameterChangeListType) == 8, "two 32-bit words");
