// The simulated display controller of the acquisition board and its test back door.
// It serves register words 0x00-0xED at 0x80100400 (acqboard_dsy_regs.h) as the
// real controller does: read-only status words, whole-word ports, write-1-to-clear
// interrupt status with its mask (word 0x03), and the engines behind them.
//
// Memory: planes WFM0, WFM1, REF (500 x 405, 8-bit), TMPL0, TMPL1 (500 x 406, 8-bit:
// a template's bottom row is plane row 405) and TEXT0, TEXT1 (640 x 480, 4-bit).
// Every engine bounds its accesses to the plane it works on: pixels outside a plane
// read 0 and writes there are dropped.
//
// Engines:
// - Pixel access (words 0xB0-0xB7): plane select (UPDATE/ACTIVE resolve against the
//   displayed plane, REFTMPL by PXARTSel, TEXTSUPR reads text 0 over text 1 and
//   writes both), start registers load the current counters, scan modes by
//   PXASeq/PXAHDir/PXAVDir; each PXAData access moves one pixel in the port's low
//   data byte and steps the counters, wrapping inside the window.
// - Bridge DMA input: bytes the PAI's channel B (and channel A's tee) deliver go to
//   the port DMASel selects: PIXACC_WT writes pixels, one per byte; PRELLUX_WT feeds
//   the raster engine (dsy_sim_raster.h, which also keeps tee bytes that come before
//   its transfer is set up); other selections are kept for the engines not simulated
//   here (paiSimDisplayData). DMAXfrCntHi/Lo count the bytes down.
// - Screen copy (0xA0-0xA7): SCData reads the composed screen's palette index at the
//   counters (SCColCnt/SCRowCnt are counts, not counts - 1).
// - Clear, copy, decay copy (DSStrtCCD): run for the engine time (default 2 ms), show
//   busy in PTASTWfmActive, then make source 0x10 pending. Copy: the update plane
//   becomes DSClrPix with the selected static planes' non-zero pixels over it. Decay
//   copy: the active plane with the intensity (low nibble) of every pixel whose colour
//   set (high nibble, 0-11) DSDcySel selects lowered by DSDcyVal, then the static
//   planes over it. Writing 0 aborts. The start field reads the running command.
// - CRC (DGCRCSel/DGCRCStrt): CRC-16/ARC over the source; the result is in DGCRCData
//   at once and DGCRCStrt reads ACTIVE until the next vertical interval. Sources:
//   WFM the displayed waveform plane and TEXT the text planes as text 0 over text 1,
//   both row by row one byte per pixel; VGADATA red, green, blue bytes of each screen
//   pixel; TFTRED/GRN/BLU that channel's 6-bit palette value of each screen pixel;
//   VGATIME/TFTTIME the timing registers, low byte first.
// - DGEcho reads back what was written; DGMask reads the mask id (back door).
// - Palette RAM: 1024 6-bit entries (red 0-255, green 256-511, blue 512-767) written
//   through TFTData at TFTIndx (which steps) while TFTUPAcc is ENABLE.
// - Intensity accumulation (Sornel, dsy_sim_sornel.cpp): map table port (15 break
//   points as 30 halves, upper first) and weight table port (256 5-bit weights while
//   SORNELWtTblUPAcc is ENABLE), both stepping their index; hits add their slew's
//   weight to a 19-bit count per waveform-plane pixel; the end of a pass writes
//   colour set x 16 + step (the number of break points the count reaches) into the
//   update plane for every hit pixel, loads SORNELMin/MaxValueUpr/Lwr with the
//   smallest and largest count and raises source 0x08.
// - Trace engine (TRTraceCtrl, TRTraceData, DMA into TRACE_WT; dsy_sim_trace.cpp):
//   takes TRRecSize + 1 words, draws them into TRWfmSel's plane by TRFormat (dots or
//   vectors in SORNELPtComp + 1 words per column from TRColStrt, or X/Y dots), rows
//   from the Y scale, offset and row offset (code 0 at offset 0 on engine row 256,
//   200 for Sornel traces; engine row r is plane row 405 - r), inside TRBtmClip..
//   TRTopClip, pixels TRTraceID combined by TRPriority/TRPixComb, or Sornel hit counts
//   turned into steps at the end of the trace; then INACTIVE and source 0x40. Writing
//   INACTIVE stops a running trace undrawn and raises 0x40 too. 0x8000 draws nothing.
// - Template-hit detection (dsy_sim_tmpl_hit.cpp): a trace into TCHK0, TCHK1 or
//   TCHKS01 draws nothing and tests its pixels against the templates (bit 0x40 of
//   template 0, 0x80 of template 1) by DSTmpl0/1Sense; a pass's first hit of a
//   template latches DSTmpl<n>LimitRow (plane row) and LimitCol and raises 0x01 or
//   0x02; every hit sets DSTmpl<n>Ch<k>Fail of the trace's identifier 0-3.
// - Vertical interval at the display rate (one per kernel clock tick, so it follows
//   the test clock): source 0x80 pending (one that falls due while the one before is
//   still pending is raised once that one is taken, as a board whose interrupt level
//   keeps up would see it; before the handler's first take since the run started, or
//   while VTI is masked, it merges into the pending one, as on the chip); DSSwAtVTI ACTIVE makes DSSelAtVTI's plane
//   the displayed one and reads INACTIVE again; DSUpdAtVTI ACTIVE takes the window
//   registers and reads INACTIVE again.
//
// - Block transfer (0x80-0x8B, sim in dsy_sim_blit.cpp): each write of BLTStrt
//   ACTIVE starts a transfer of BLTPixels x BLTLines into the text plane BLTDest at
//   (BLTStrtDestCol, BLTStrtDestRow). Each text bit k of a pixel becomes the raster
//   operation BLTRasOp<k> of the source bit S and the destination bit D (result bit
//   3 - 2S - D of the code). Sources: INT, the pixel of text plane BLTSrcPlane at
//   (BLTStrtSrcCol + i, BLTStrtSrcRow + j), S = its bit k; TILE0-3, the tile row
//   (BLTStrtSrcRow + j) mod (BLTVRep + 1) (mod 16); HOST, the words the processor
//   writes to BLTData, ceil(BLTPixels / 16) per row, most significant bit first.
//   The skew aligns the source to the start column: the pixel at offset i of a row
//   takes source bit i + a, a = (start column + skew) mod 16, skew being
//   BLTStrtSrcSkew as a signed 5-bit number (-(start column mod 16) gives a = 0):
//   bit i + a of the tile row (bits and rows past the sixteenth read 0, so a
//   pattern period longer than the tile stays clear), or of the row's data stream. Tile registers are
//   loaded through TLData at TLIndex of tile TLUpdSel while TLUPAcc is ENABLE; the
//   data port delivers the processor's words byte-swapped and the tile keeps them
//   in the processor's order. INT and TILE transfers finish at once; a HOST one when
//   its last word arrives (PTASTBlit reads ACTIVE until then). A finished transfer
//   makes source 0x20 pending. BLTHT and the DECR directions are not simulated.
//
// The screen as shown: 640 x 480, the displayed waveform plane at (DSWfmPosCol,
// DSWfmPosRow) under the text planes in DSTextCtrl's order, text value 0 showing the
// layer below, text colour 0 of text plane 0 where nothing is below; every pixel
// through the palette RAM.
#pragma once
#include <cstdint>
#include <vector>

#include "vxWorks.h"

#define DSY_SIM_BASE 0x80100400u
#define DSY_SIM_WORDS 0xEE

enum DsySimPlane {
    DSY_SIM_WFM0,
    DSY_SIM_WFM1,
    DSY_SIM_REF,
    DSY_SIM_TMPL0,
    DSY_SIM_TMPL1,
    DSY_SIM_TEXT0,
    DSY_SIM_TEXT1,
    DSY_SIM_PLANES
};

// Interrupt sources (high byte of word 0x03).
enum : UINT8 {
    DSY_SIM_TMPL0_HIT = 0x01,
    DSY_SIM_TMPL1_HIT = 0x02,
    DSY_SIM_PRELLUX_DONE = 0x04,
    DSY_SIM_SORNEL_DONE = 0x08,
    DSY_SIM_CCD_DONE = 0x10,
    DSY_SIM_BLIT_DONE = 0x20,
    DSY_SIM_TRACE_DONE = 0x40,
    DSY_SIM_VTI = 0x80,
};

// Attaches the controller to the bus and starts its vertical-interval and engine
// thread; idempotent. Every back-door call installs it too.
void dsySimInstall();
// Power-on state: registers 0 (DGMask the default mask id 3), planes and palette 0,
// WFM0 displayed, nothing pending, mask 0, faults off, engine time 2 ms, vertical
// interval stopped (rtboard starts it at boot; tests start or step it).
void dsySimReset();

// Register words as the controller holds them (16-bit value).
UINT16 dsySimRegister(int word);

// Planes. Coordinates outside the plane read 0 and are not written.
int dsySimPlaneWidth(int plane);
int dsySimPlaneHeight(int plane);
UINT8 dsySimPixel(int plane, int column, int row);
void dsySimSetPixel(int plane, int column, int row, UINT8 value);
void dsySimFillPlane(int plane, UINT8 value);
std::vector<UINT8> dsySimPlanePixels(int plane);   // row by row
// The waveform plane displayed now (DSY_SIM_WFM0 or DSY_SIM_WFM1).
int dsySimDisplayedPlane();

// Palette RAM entries (6-bit) and a palette index's colour as 8-bit red, green, blue.
UINT16 dsySimPaletteEntry(int index);   // 0-1023
void dsySimPaletteRgb(int index, UINT8* red, UINT8* green, UINT8* blue);   // 0-255

// Vertical interval: how many have been carried out; carry one out now; stop or
// restart the ones at the display rate (tests that step them by hand).
unsigned dsySimVerticalIntervals();
void dsySimVerticalInterval();
void dsySimRunVerticalInterval(bool running);

// Interrupt sources: pending now, make some pending (as the engines would), withdraw.
UINT8 dsySimPendingSources();
void dsySimRaiseSources(UINT8 sources);
void dsySimWithdrawSources(UINT8 sources);

// Engines and faults.
void dsySimSetEngineTime(int microseconds);   // clear/copy/decay run time
// A stuck engine: started clear/copy/decay operations stay busy and never finish
// (until unstuck, when they finish, or aborted).
void dsySimStickEngine(bool stuck);
// Lost interrupts: these sources never become pending while set (engines still
// finish and go idle).
void dsySimLoseInterrupts(UINT8 sources);
// Value of DGMask (the mask id the controller reports).
void dsySimSetMaskId(UINT16 id);
// Busy bits (6) ORed into what PTASTWfmActive reads, as the engines not simulated
// here (trace, fast raster, intensity pass) or a raster mode's steady state report
// them; 0 withdraws them, reset clears them.
void dsySimSetUnsimulatedBusy(UINT16 bits);
// Processor writes of the pixel data port (PXAData) since reset or the last call,
// counted per run: a write of the port's control word (0xB0, where PXATxDir sets
// the direction) ends a run; runs without data writes are left out.
std::vector<unsigned> dsySimTakePixelPortRuns();
// Engines' busy bits as PTASTWfmActive reads them.
UINT16 dsySimBusy();
// Completed clear/copy/decay operations since reset.
unsigned dsySimCompletedOperations();

// Intensity accumulation, standing in for the trace engine's Sornel pass: one hit
// of the given slew (vector length) at a waveform-plane pixel; a pixel's count; the
// step (0-15) a count reaches in the loaded map; the loaded break point k (0-14) and
// weight of a slew; the end of the pass (see above) with the colour set to draw in.
void dsySimSornelHit(int column, int row, int slew);
UINT32 dsySimSornelCount(int column, int row);
int dsySimSornelStep(UINT32 count);
UINT32 dsySimSornelMapEntry(int k);
UINT8 dsySimSornelWeight(int slew);
void dsySimSornelEndPass(int colourSet);

// Trace engine: the next traces that stay active after their last word (until
// INACTIVE is written); traces drawn and traces stopped since reset; the words its
// port took since the last start (the trace's and any sent after its end); whether
// a trace runs.
void dsySimStickTraceEngine(int traces);
unsigned dsySimTracesDrawn();
unsigned dsySimTracesStopped();
std::vector<UINT16> dsySimTraceWords();
bool dsySimTraceActive();

// The composed screen (see above) as 640 x 480 palette indices, row by row, and as a
// 640 x 480 RGB PNG file at a host path: 0, or -1 when the file cannot be written.
std::vector<UINT8> dsySimScreenIndices();
int dsySimScreenPng(const char* path);
// The video output: the composed screen, coloured the same way, written at every
// vertical interval where it changed into the shared video frame `name` (the PC's video port reads
// it), moved by (48, 33) in the 640 x 480 field; empty or null stops it. At start-up
// MVL_VIDEO_SOURCE names it (nothing while unset). 0, or -1 for a name that cannot
// be a shared frame or a frame that cannot be written. dsySimVideoFrames counts the
// frames written (a new frame is a new picture).
int dsySimPublishVideo(const char* name);
unsigned dsySimVideoFrames();

// Block transfers started since reset, oldest first (the newest 4096 kept), as the
// engine took them: source (0 INT, 1 HOST, 3-6 TILE0-3), destination plane (0, 1),
// start column and row, pixels, lines, skew (signed), the four raster operations
// (BLTRasOp3..0 as one word), and the data words a HOST transfer took.
struct DsySimBlit {
    int source, dest, column, row, pixels, lines, skew;
    UINT16 rasOps;
    unsigned hostWords;
};
std::vector<DsySimBlit> dsySimBlits();
void dsySimClearBlits();
// A tile register's row (the processor's bit order, most significant bit leftmost).
UINT16 dsySimTileRow(int tile, int row);

// Shell commands: the screen PNG at a host path (0, or -1 when unwritable); the
// colour of palette index 0-255 as 0xRRGGBB.
extern "C" int boardsimScreenPng(const char* path);
extern "C" int dsySimPaletteColor(int index);
// Shell commands of the trace engine's back door: the next traces that stay active
// (dsySimStickTraceEngine); traces drawn since reset.
extern "C" int dsySimTraceStick(int traces);
extern "C" int dsySimTraceCount();
