// Waveform markers in the graticule's left margin (a channel digit, or M1-M4 and
// R1-R4 with an arrow, at the height of the waveform's vertical reference; one for
// the main graticule and one per zoom view), the split layout that every on-screen
// marker follows (main graticule above, zoom graticule below) and the waveform
// index of a waveform enumerator. Display executor's task only; the records and
// layout variables are not locked (the glyph manager serialises drawing).
#pragma once
#include <cstdint>

#include "platform/int_geometry.h"

struct DsyGlyph;
struct DsyGlyphMgrHandle;
struct DsyGlyphSimpleReverse;
struct DsyGlyphDoubleReverse;
class WfmFacade;

constexpr int DSY_MARKER_WAVEFORMS = 12;
constexpr int DSY_MARKER_ZOOMS = 4;

// Waveform index 0-11 of a waveform enumerator (WFMch1..WFMref4); -1 for any
// other value (auxiliary or line trigger sources, OFF): no waveform, no marker.
int32_t ChannelToSlotId(uint32_t enumeration);

// Re-evaluates one waveform's markers (draw rule, state; the state argument
// governs the zoom markers), then its trigger-point markers.
void dsyToggleChannelMarker(int32_t waveform, uint32_t state);
// All twelve waveforms with their displayed flag.
void dsyToggleChannelMarkers();
// Channels 0-3 only: OFF, or their displayed flag.
void dsyTurnOffAcqMarkers();
void dsyTurnOnAcqMarkers();
// Applies the zoom graticule split to every marker kind (zoom state ON or OFF).
void dsyToggleUpperLowerMarkers(uint32_t zoomState);
// Moves one waveform's markers to its current vertical reference (the work list's
// marker item); other records than channel, math and reference are ignored.
void dsyUpdateMarker(const WfmFacade* record);
// Place one marker glyph at a graticule row, pinned with the up or down tile when
// it would leave its clip rectangle.
void dsyUpdateChannelMarker(int32_t waveform, int32_t row, DsyGlyph* glyph);
void dsyUpdateDoubleMarker(int32_t waveform, int32_t row, DsyGlyph* glyph);
// Hides zoom z's (0-3) marker of a waveform when a lower zoom view's marker of
// the same waveform is ON on the same row.
void dsyCheckZoomMarkerOverlay(int32_t zoom, int32_t waveform);

// ---- Clip rectangles (left, top, right, bottom; right and bottom exclusive) ----
extern const Rect DsySglGrClipRect;        // full graticule
extern const Rect DsySglLMarClipRect;      // left margin beside it
extern const Rect DsyDualGrUpClipRect;     // 50/50 split
extern const Rect DsyDualGrLwClipRect;
extern const Rect DsyDualGr20ClipRect;     // 20/80 split
extern const Rect DsyDualGr80ClipRect;
extern const Rect DsyDualGr0ClipRect;      // empty upper graticule (100 % zoom)
extern const Rect DsyDualLMarUpClipRect;
extern const Rect DsyDualLMarLwClipRect;
extern const Rect DsyDualLMar20ClipRect;
extern const Rect DsyDualLMar80ClipRect;
extern const Rect DsyDualLMar0ClipRect;

// ---- Layout variables, set only by dsyToggleUpperLowerMarkers ----
extern const Rect* zoomUpperClip;     // graticule-area glyphs of the main view
extern const Rect* zoomLowerClip;     // ... of the zoom views
extern const Rect* zoomUpperLMClip;   // left-margin markers, main view
extern const Rect* zoomLowerLMClip;   // ... zoom views
extern int32_t lUpperYLocation;       // default rows (the graticules' centre rows)
extern int32_t lLowerYLocation;
extern int32_t lLowerGlyphOffset;     // row offset of glyphs in the zoom graticule

// ---- Marker glyph sets and their handles (created on first use, never freed) ----
extern DsyGlyphSimpleReverse psUpperChGlyphs[4];
extern DsyGlyphSimpleReverse psLowerChGlyphs[DSY_MARKER_ZOOMS][4];
extern DsyGlyphDoubleReverse psUpperMathGlyphs[4];
extern DsyGlyphDoubleReverse psLowerMathGlyphs[DSY_MARKER_ZOOMS][4];
extern DsyGlyphDoubleReverse psUpperRefGlyphs[4];
extern DsyGlyphDoubleReverse psLowerRefGlyphs[DSY_MARKER_ZOOMS][4];
extern DsyGlyphMgrHandle* pUpperChHandle[DSY_MARKER_WAVEFORMS];
extern DsyGlyphMgrHandle* pLowerChHandle[DSY_MARKER_ZOOMS][DSY_MARKER_WAVEFORMS];
// The main marker of a waveform (0-11), and its marker in zoom z (0-3).
DsyGlyph* dsyUpperMarkerGlyph(int32_t waveform);
DsyGlyph* dsyLowerMarkerGlyph(int32_t zoom, int32_t waveform);
// Records and layout variables back at their start values and no handles (the
// glyph manager's list is the caller's to empty), as at load.
void dsyMarkersReset();
// Channel tiles: 3c the normal tile, 3c + 1 arrow head up, 3c + 2 down.
extern const uint16_t* const sChan[12];
