// The display block's mapper area: its list, the entries the start-up script
// calls, the ten map layers' hookups and the helpers every display layer uses.
//
// Rules every display layer follows:
// - its hookup creates each item with dsyMapCreateItem (a zeroed heap area, so
//   reserved words hold 0 and are never written after), stores the area in the
//   layer's global pointer, then subscribes its mapping functions;
// - a mapping function opens its item with dsyMapOpen (marking it changed), reads
//   committed values through dbCheckPoint with error behaviour 0, and rewrites
//   every field it owns; change masks are only ORed in.
#pragma once
#include <cstdint>

#include "mapper/block_mapper_lists.h"
#include "mapper/mapper_control.h"
#include "mapper/rtl_data.h"

// DsyMapperRtlDataList (mapper/block_mapper_lists.h) is never destroyed; the
// hookup constructs it again in place, empty, at the same address.

// Init: publishes DsyMapperRtlDataList in "Map_Dll" and fills the display
// transform table. After TmgrInit, which makes "Map_Dll".
void dsyMapInit();
// Hookup: the list afresh, bound to TheDsyCppNetMgr, then the ten layers.
void dsyMapHookup();
// Init of the math area: publishes TheMathMeasRtlDataList in "Map_Dll".
void mathMapperInit();

// The layers' hookups, in the order dsyMapHookup runs them.
void dsyAcqModeMapHookup(MapperRtlDataList& list);
void dsyCursorMapHookup(MapperRtlDataList& list);
void dsyHistoMapHookup(MapperRtlDataList& list);
void dsyMaskDrawMapHookup(MapperRtlDataList& list);
void dsyTraceMapHookup(MapperRtlDataList& list);
void dsyTrigMapHookup(MapperRtlDataList& list);
void dsyZoomMapHookup(MapperRtlDataList& list);
void maskTestMapHookup(MapperRtlDataList& list);
void dsyTraceVLimitMapHookup(MapperRtlDataList& list);
void dsyMeasAnnoMapHookup(MapperRtlDataList& list);

// Creates the item on the list with a zeroed heap area of size bytes (never
// freed) and returns the area.
void* dsyMapCreateItem(MapperRtlDataList& list, int32_t identifier, int32_t size);
template <class Record>
Record* dsyMapCreateRecord(MapperRtlDataList& list, int32_t identifier)
{
    return static_cast<Record*>(dsyMapCreateItem(list, identifier, static_cast<int32_t>(sizeof(Record))));
}

// Registers the mapping function on (parameter, element) of the list with the
// mapper control; element -1 for the whole parameter.
void dsyMapSubscribe(MapperRtlDataList& list, uint32_t paramId, int32_t elem, MapperMappingFunction function);

// In a mapping function: marks the item changed and returns its area.
template <class Record>
Record* dsyMapOpen(MapperRtlDataList& list, int32_t identifier)
{
    return static_cast<Record*>(list.openDataForWrite(identifier)->getDataPtr());
}
