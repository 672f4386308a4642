// The elements of an array parameter that triggered a constraint, as a bit mask,
// so that a constraint acts only on those elements.
#pragma once
#include <cstdint>

#include "paramdb/change_notify_records.h"

// Bit e for every notice of element e (0-31); all ones when a notice names every
// element (a negative element); 0 for no notices.
uint32_t triggerMemberMask(const dbmsParameterChangeNoticeType* notices, int32_t count);
