// The trigger-level markers: in the trigger source's colour, the height of each
// main trigger level (events 0-3) and of the delayed trigger's level, as a short
// arrow at the right edge of the graticule (an up or down arrow when the level is
// off screen) or a dashed line across it, as the trigger-bar style chooses. One
// glyph of each form per view (0 the main graticule, 1-4 the zoom views). The
// display executor's task only.
#pragma once
#include <cstdint>

struct DsyGlyphSimple;
struct DsyGlyphLine;
struct DsyGlyphMgrHandle;
class WfmFacade;

// Applies the bar style, then the main and delay levels.
void UpdateTriggerLevelMarkers();
// One main event's (0-3) markers, drawn when its source is a displayed waveform,
// else put out; UpdateMainTrigLevels does the four.
void UpdateMainTrigLevel(int32_t event);
void UpdateMainTrigLevels();
void UpdateDelayTrigLevel();
// State, colour and layout of one level's five glyphs of a form, then drawn
// (source: the trigger source's enumerator).
void UpdateShortMainTrigLevel(int32_t event, uint32_t source);
void UpdateLongMainTrigLevel(int32_t event, uint32_t source);
void UpdateShortDelayTrigLevel(uint32_t source);
void UpdateLongDelayTrigLevel(uint32_t source);
// Recompute a level's rows in the five views (level in the source's vertical
// units); only places the glyphs.
void dsyUpdateMainTLevelPos(uint32_t source, int32_t event, float level);
void dsyUpdateDelayTLevelPos(uint32_t source, float level);
// Place one glyph of a view at a graticule row (pinned at the edges).
void dsyUpMTLShortPos(int32_t view, int32_t event, int32_t row);
void dsyUpMTLLongPos(int32_t view, int32_t event, int32_t row);
void dsyUpDTLShortPos(int32_t view, int32_t row);
void dsyUpDTLLongPos(int32_t view, int32_t row);
// The work list's trigger-level item: repositions and redraws every level whose
// source is this channel record.
void dsyUpdateTrigLevelPos(const WfmFacade* record);

// Putting markers out (a glyph goes to the glyph manager only when it was ON).
void TurnOffShortMainUpperTLevelMarker(int32_t event);
void TurnOffLongMainUpperTLevelMarker(int32_t event);
void TurnOffShortMainLowerTLevelMarker(int32_t event);
void TurnOffLongMainLowerTLevelMarker(int32_t event);
void TurnOffShortMainUpperTLevelMarkers();
void TurnOffLongMainUpperTLevelMarkers();
void TurnOffShortDelayUpperTLevelMarker();
void TurnOffLongDelayUpperTLevelMarker();
void TurnOffShortDelayLowerTLevelMarker();
void TurnOffLongDelayLowerTLevelMarker();
void TurnOffShortTriggerLevelMarkers();
void TurnOffLongTriggerLevelMarkers();

// Glyphs by 4 x view + event (main) or view (delay), and their handles.
extern DsyGlyphSimple psMainTLSGlyph[20];
extern DsyGlyphLine psMainTLLGlyph[20];
extern DsyGlyphSimple psDelayTLSGlyph[5];
extern DsyGlyphLine psDelayTLLGlyph[5];
extern DsyGlyphMgrHandle* pMainTLSHandle[20];
extern DsyGlyphMgrHandle* pMainTLLHandle[20];
extern DsyGlyphMgrHandle* pDelayTLSHandle[5];
extern DsyGlyphMgrHandle* pDelayTLLHandle[5];
// Records at their start values and no handles (the glyph manager's list is the
// caller's to empty). For tests.
void dsyTrigLevelMarkersReset();
