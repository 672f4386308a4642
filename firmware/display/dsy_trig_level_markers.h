// The trigger-level markers of the main and delayed trigger: least form until they
// are drawn. Each entry records its call in the display's call log (dsy_draw.h),
// with the event where it has one, and draws nothing. The display executor's task.
#pragma once
#include <cstdint>

// Applies the bar style, then the main and delay levels.
void UpdateTriggerLevelMarkers();
// One main event's (0-3) level marker; UpdateMainTrigLevels does the four.
void UpdateMainTrigLevel(int32_t event);
void UpdateMainTrigLevels();
void UpdateDelayTrigLevel();
// Recompute a level's rows in the five views (source: the trigger source's
// enumerator; level in the source's vertical units).
void dsyUpdateMainTLevelPos(uint32_t source, int32_t event, float level);
void dsyUpdateDelayTLevelPos(uint32_t source, float level);
