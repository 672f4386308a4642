#include "mapper/block_mapper_lists.h"

// Never destroyed (a list's destructor asserts).
MapperRtlDataList& AcqMapperRtlDataList = *new MapperRtlDataList();
MapperRtlDataList& UtilMapperRtlDataList = *new MapperRtlDataList();
MapperRtlDataList& TheMathMeasRtlDataList = *new MapperRtlDataList();
