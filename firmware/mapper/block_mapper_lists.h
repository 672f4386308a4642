// The mapper lists of the acquisition, display, math and utility blocks. Their map
// areas fill and publish them; until those exist the lists stay empty and unbound.
#pragma once
#include "mapper/rtl_data.h"

extern MapperRtlDataList& AcqMapperRtlDataList;
extern MapperRtlDataList& UtilMapperRtlDataList;
// Defined by the display area (mapper/dsy_map) and the math area.
extern MapperRtlDataList& DsyMapperRtlDataList;
extern MapperRtlDataList& TheMathMeasRtlDataList;
