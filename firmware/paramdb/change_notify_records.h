// The records that carry one changed parameter element through the firmware.
#pragma once
#include <cstdint>

struct dbmsParameterChangeNoticeType {
    uint32_t paramId;
    int32_t elem;   // -1 for a scalar parameter
};

struct CNotifyParamRecordType {
    uint32_t paramId;
    int32_t elem;
};
