// The acquisition block's mapper area: its list and map-layer helper, published in
// "Map_Dll" at init, bound to the block's net manager at hookup.
#pragma once

// After TmgrInit (which makes "Map_Dll"), before any layer hookup: an empty
// AcqMapperRtlDataList, downmapHelper on it, and the list in "Map_Dll".
void initAcqMapper();
// Binds the list to the acquisition block's net manager.
void hookupAcqMapper();
void startupAcqMapper();

// Entries of the acquisition block's map layers, called by the start-up script.
// Every init and startup entry stays empty.
void trevanishMapInit();
void trevanishMapHookup();
void trevanishMapStartup();
void zvhMapHookup();
void vertMapHookup();
void autosetMapHookup();
void timeSyncMapInit();
void timeSyncMapHookup();
void timeSyncMapStartup();
void horizMapInit();
void horizMapHookup();
void horizMapStartup();
