// The simulated display controller's raster engine and scan line (see dsy_sim.h for
// the rest of the controller).
//
// Raster engine: fast raster images reach it on the PAI's tee (channel A) and, for
// the tail of a staged transfer, on channel B while DMASel is PRELLUX_WT. It takes
// them only while PTADMAEnable is ENABLE and a transfer count is loaded; bytes that
// come earlier wait in its input and are dropped when a new tee transfer starts or
// DMASel is set to NONE. A raster set is 200 rows of 16-bit big-endian words; each
// row holds, per raster in order, a blank marker (one word with bits 0x7F0F set) or a
// header and 125 data words of four 4-bit intensities (most significant first) and,
// with PRELLUXChanTag, 125 tag words (bit k of a pixel's tag nibble: position k).
// Every raster row counts 126 words (251 with tags) against DMAXfrCntHi/Lo, a blank
// marker too; when the count runs out the engine stops taking words and makes
// sources 0x04 and 0x10 pending together (split, for tests: 0x04 alone, and 0x10 at
// the first vertical interval after 0x04 was taken).
// Rasters go to positions: with as many rasters as active positions one each, with
// more rasters the positions share them in order, with tags each pixel goes to the
// positions its tag names. A position draws only with PRELLUXChanNDisplay ENABLE,
// at column (image column + PRELLUXChNHOff) when below 500, raster row r on update
// plane rows 2r and 2r + 1, the pixel PRELLUXChNID x 16 + intensity; the intensity
// combines with a pixel of the same identifier by PRELLUXPixCombTblIndex (SUM held
// at 15, AVG rounded up, MAX, NEW); another identifier's pixel is replaced only by
// the priority position (PRELLUXChanPriority) or when its intensity is 0. Before the
// first row of a set, once every PRELLUXDcyIntvl + 1 sets, the update plane's pixels
// whose colour set DSDcySel selects lose DSDcyVal of their intensity.
// Template test: each set is one pass of the template-hit detection; a drawn pixel
// of a position whose PRELLUXChNTmplMode names template 0 (1 or 3) or 1 (2 or 3)
// is tested there as a pixel of channel position + 1.
//
// Scan line: DGData reads the current scan line (0-524, 525 a frame of 1/60 s of
// host time) while DGIndx is 0x105; other indexes read what was written.
#pragma once

// Holds the scan line at a value (0-524) for tests; -1 lets it run again.
void dsySimSetScanLine(int line);
// Raster sets the engine completed, and raster rows it drew, since reset.
unsigned dsySimRasterSets();
unsigned dsySimRasterRows();
// Words waiting in the engine's input (taken once it is enabled).
unsigned dsySimRasterQueuedWords();

// The end of a transfer split (true) or paired again (false).
void dsySimSplitRasterDone(bool split);

// Shell commands: raster sets completed; the scan line held (-1 lets it run); the
// end of a transfer split (non-zero) or paired (0).
extern "C" int dsySimRasterSetCount();
extern "C" int dsySimScanLineHold(int line);
extern "C" int dsySimRasterDoneSplit(int split);
