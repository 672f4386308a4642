#include "display/dsy_trig_level_markers.h"

#include "display/dsy_draw.h"

void UpdateTriggerLevelMarkers()
{
    dsyRecordCall("UpdateTriggerLevelMarkers");
    UpdateMainTrigLevels();
    UpdateDelayTrigLevel();
}

void UpdateMainTrigLevel(int32_t event) { dsyRecordCall("UpdateMainTrigLevel", event); }

void UpdateMainTrigLevels()
{
    for (int32_t event = 0; event < 4; ++event)
        UpdateMainTrigLevel(event);
}

void UpdateDelayTrigLevel() { dsyRecordCall("UpdateDelayTrigLevel"); }
void dsyUpdateMainTLevelPos(uint32_t, int32_t event, float) { dsyRecordCall("dsyUpdateMainTLevelPos", event); }
void dsyUpdateDelayTLevelPos(uint32_t, float) { dsyRecordCall("dsyUpdateDelayTLevelPos"); }
