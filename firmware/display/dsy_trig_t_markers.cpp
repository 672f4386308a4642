#include "display/dsy_trig_t_markers.h"

#include "display/dsy_draw.h"

void UpdateTrigTMarker(int32_t waveform) { dsyRecordCall("UpdateTrigTMarker", waveform); }

void UpdateTrigTMarkers()
{
    dsyRecordCall("UpdateTrigTMarkers");
    for (int32_t waveform = 0; waveform < 12; ++waveform)
        UpdateTrigTMarker(waveform);
}

void dsyTrigTMarkersSplit(uint32_t) { dsyRecordCall("dsyTrigTMarkersSplit"); }
