// The vertical-limit markers of the channels: for a short time after the screen
// position of a channel's valid input range changed, a dashed line beside the
// graticule's left edge from the upper to the lower limit, capped by a bracket at
// each end, with the message "Probe dynamic range." beside it; 120 ticks after
// the last change the marker goes out. One composite glyph per channel in the main
// and in the zoom graticule; one message line per graticule, held by the first
// channel that needs it. The display executor's task only.
#pragma once
#include <cstdint>

struct DsyGlyphMetaVLimit;
struct DsyGlyphText;
struct DsyGlyphMgrHandle;

constexpr int DSY_VLIMIT_VIEWS = 2;   // 0 main graticule, 1 zoom graticule
constexpr int DSY_VLIMIT_CHANS = 4;
constexpr uint32_t DSY_VLIMIT_SHOW_TICKS = 120;

// [view][channel] composites: header, upper cap, lower cap, line, message.
extern DsyGlyphMetaVLimit dgmvlVLimitGlyph[DSY_VLIMIT_VIEWS][DSY_VLIMIT_CHANS];
// Index 4 x view + channel.
extern DsyGlyphMgrHandle* dsyGlyphMetaVLimitHandle[DSY_VLIMIT_VIEWS * DSY_VLIMIT_CHANS];
// The display's copy of the limits: upper limits of channels 0-3, then lower ones.
extern float ExecTVL[2 * DSY_VLIMIT_CHANS];
// Per channel the tick its marker was last shown at; 0: nothing pending.
extern uint32_t DsyVLimitTick[DSY_VLIMIT_CHANS];
// Per view the channel holding the message line, -1 when free.
extern int32_t sActiveText[DSY_VLIMIT_VIEWS];

// Creates the eight handles (out of memory: a failed assertion) and clears the ticks.
void dsyInitTraceVLimitMarkers();
// Copies the received limits and updates every channel whose limits changed.
void dsySyncTraceVLimit();
// Both views of one channel (channels above 3 are ignored), and of all four.
void dsyUpdateTraceVLimitMarker(int32_t channel);
void dsyUpdateTraceVLimitMarkers();
// Recomputes one composite and shows it when its state or rows changed (or force).
void dsyApplyMVLExtent(int32_t channel, int32_t view, bool force);
// ON when the view's graticule is shown: view 1 the zoom state; view 0 OFF only
// with zoom ON over the whole height.
uint32_t dsyGratState(int32_t view);
// The zoom layout changed: clips and row offsets follow, the main view is redone.
void dsyVLimitUpdateZoomState();
void dsyArmVLimitExtTimer(int32_t channel);
// At each live frame's start: puts out the markers shown 120 ticks ago or more.
void dsyVLimitExtMarkers();
void dsyVLimitExtMarker(int32_t channel);
// The message line: shown (column moved on screen) only when the channel gets the
// view's line and the instrument has the whole screen; parked when put out.
void dsyFixTextActivation(DsyGlyphText* message, int32_t channel, int32_t view);
bool takeTextResource(int32_t channel, int32_t view);
bool giveTextResource(int32_t channel, int32_t view);
// Shell test entry: limits in tenths of a vertical unit.
extern "C" void dsyTestTraceVLimit(int32_t channel, int32_t upper, int32_t lower);
// Records back at their start values, no handles, lines free (the glyph manager's
// list is the caller's to empty). For tests.
void dsyVLimitReset();
