// Layers of the display area that other branches build; empty until they arrive.
#include "display/dsy_sync.h"
#include "display/records/dsy_global_modes_record.h"
#include "mapper/dsy_map_layers.h"

void dsyCursorMapHookup(MapperRtlDataList&) {}
void dsyHistoMapHookup(MapperRtlDataList&) {}
void dsyZoomMapHookup(MapperRtlDataList&) {}
