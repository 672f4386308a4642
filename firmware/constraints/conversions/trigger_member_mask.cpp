/*
 * ORs the notices' elements into one word, so elements 2 and 5 give 0x24; a negative element ends
 * the scan.
 */
#include "constraints/conversions/trigger_member_mask.h"

uint32_t triggerMemberMask(const dbmsParameterChangeNoticeType* notices, int32_t count)
{
    uint32_t mask = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t elem = notices[i].elem;
        if (elem < 0)
            return 0xFFFFFFFFu;
        // Shifting a 32-bit value by 32 or more is undefined, so higher elements leave no bit.
        if (elem < 32)
            mask |= 1u << elem;
    }
    return mask;
}
