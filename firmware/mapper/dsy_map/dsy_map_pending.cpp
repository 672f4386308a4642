// Layers of the display area that other branches build; empty until they arrive.
#include "display/dsy_sync.h"
#include "display/records/dsy_global_modes_record.h"
#include "mapper/dsy_map_layers.h"

void dsyMaskDrawMapHookup(MapperRtlDataList&) {}
// Only the global display-mode item, where the trigger layer maps the trigger-T state.
void dsyTraceMapHookup(MapperRtlDataList& list)
{
    dsyMapCreateItem(list, DSY_GLOBAL_MODES_ITEM, sizeof(DsyGlobalModesRecord));
}
void maskTestMapHookup(MapperRtlDataList&) {}
void dsyTraceVLimitMapHookup(MapperRtlDataList&) {}
void dsySyncMaskTestMode(int32_t, void*) {}
