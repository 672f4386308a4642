// The mapper lists of the acquisition and utility blocks. Their map areas fill and
// publish them; until those exist the lists stay empty and unbound.
#pragma once
#include "mapper/rtl_data.h"

extern MapperRtlDataList& AcqMapperRtlDataList;
extern MapperRtlDataList& UtilMapperRtlDataList;
