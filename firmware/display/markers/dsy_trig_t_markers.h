// The trigger-point (T) markers: a T on the main trigger source's trace at the
// trigger time (every displayed reference carries one at its own trigger point),
// frozen with an arrow head at the graticule's edge when the trigger lies outside
// the visible record. One marker for the main graticule and one per zoom view;
// math waveforms have none. Display executor's task only.
#pragma once
#include <cstdint>

struct DsyGlyph;
struct DsyGlyphMgrHandle;
struct DsyGlyphSimple;
class WfmFacade;

// One waveform's (0-11) five markers: on/off state and colours, then drawn.
void UpdateTrigTMarker(int32_t waveform);
// UpdateTrigTMarker for the twelve waveforms.
void UpdateTrigTMarkers();
// Places one channel's or reference's markers at its trigger point (the work
// list's trigger-point item); other records are ignored.
void UpdateTrigTPosition(const WfmFacade* record);
// Freeze a main-view marker at the left or right edge, on the row of value 0.
void dsyFreezeTrigTLf(DsyGlyph* glyph, int32_t waveform);
void dsyFreezeTrigTRt(DsyGlyph* glyph, int32_t waveform);
// Lays the markers out for the zoom graticule split (zoom state ON or OFF).
void dsyTrigTMarkersSplit(uint32_t zoomState);

// Main-view markers by waveform, zoom-view markers by (zoom 0-3, waveform), and
// their handles (created on first use, five at a time).
extern DsyGlyphSimple psUpperTTGlyphs[12];
extern DsyGlyphSimple psLowerTTGlyphs[4][12];
extern DsyGlyphMgrHandle* pUpperTTHandle[12];
extern DsyGlyphMgrHandle* pLowerTTHandle[4][12];
// Records at their start values and no handles (the glyph manager's list is the
// caller's to empty). For tests.
void dsyTrigTMarkersReset();
