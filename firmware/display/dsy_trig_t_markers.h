// The trigger-point (T) markers of the waveforms: least form until they are drawn.
// Each entry records its call in the display's call log (dsy_draw.h) and draws
// nothing. The display executor's task only.
#pragma once
#include <cstdint>

// One waveform's (0-11) five markers.
void UpdateTrigTMarker(int32_t waveform);
// UpdateTrigTMarker for the twelve waveforms.
void UpdateTrigTMarkers();
// Lays the markers out for the zoom graticule split (zoom state ON or OFF).
void dsyTrigTMarkersSplit(uint32_t zoomState);
