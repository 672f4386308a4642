// Registers of the digitizer demultiplexers (device DEMUX) on the acquisition-board
// bus: four digitizers DIGA-DIGD with 16-bit registers in the low half of 1024 bus
// words each, and a broadcast window DIGALL whose stores reach all four (its loads
// read DIGA). Words 0x00-0x47 hold the acquisition registers: the address generator
// (gate start/stop 0x04-0x07, latched address 0x08/0x09), the trigger latches
// (DCNTR, DSTATE, TIMESTAMP), DECIREG, FORMATCTRL, INT_REG (0x17) and the DMA window
// (0x33-0x37, 0x44-0x47); RASTCTRL is 0x56, VERSION 0x72. The status, raster and
// format registers the acquisition code does not place sit on words 0x80 and up, each group
// on a word of its own. Word 0x1F (DIAGREG) carries the reset pulses (PWUPRST is bit
// 2) and the diagnostic controls: uPCLKHH 0, uPCLKEN 1, FACQINT 3, ACQINTIGN 4, FGO 5,
// RUNIGN 6, DATASRC 7-8, FBINARY 9, DECTST 10, PIXUPCLKHH 11, UPPIXCLKEN 12,
// DSPUPCLKHH 13, UPDSPCLKEN 14, DECIDATAACCTEST 15. STATUS (0x16) holds PTAVAIL 0,
// ACQOFF 1, GO 2, SEM 3-7, EXTCLKERR 8; INT_REG (0x17) the interrupt latches (0-7) and
// their enables (8-15). Words 0x10-0x16 are served by the DSP simulation (demux_dsp_sim.h): DSPCTRL
// (0x10, bit 0 resets the DSP), the port DSPPD (0x11) and STATUS (0x16, GO is bit 2);
// its other words latch what is stored (PHASEREG is 0x13).
// The digitizer set-up fields: DECIMODE (word 0 bits 0-1) and DNTRLV_POS_GRP (bits
// 11-15, DNTRLV and DNTRLV_POS written as one), ACQADDRDECODE (word 1 whole, its low
// 3 bits read as NTRLV_POS), the decimation factor DFACTMSBS/DFACTLSBS (0x0E/0x0F),
// SHFTVAL (0x12), RUNSELECT and the coarse delays DELAYA/DELAYB (0x13 bits 6, 8-10,
// 11-13), the memory edges (0x14, 0x15), DEMUXINREG (0x1B) and A17EN (0x1C bit 10).
// The fast raster's machines: RASTEVENTW (0x37) takes raster operations and reads
// back as RASTEVENTR (bit 6 a DMA request, GSSACTIVE bit 8); RASTKILL is bit 0 of
// RASTCTRL (0x56); RMSTATE/MMSTATE in RASTMAPMACHDIAGREG (0x61), AMSTATE in
// ACQMACHDIAG (0x62); GSSCTRL 0x4A, GSSMAPDEADLINE 0x4E, BUFSPERBANK 0x49,
// DMABUFFERFULL 0x70 bit 1, DOINGANULL 0x71 bit 2 (demux_raster_sim.h).
// The raster set-up: RASTMODE 0x30 (CHANEN bits 4-7, CHANPRIORITY 8-15), RASTCOMPRESS,
// XYMODE 0x31-0x32, RASTCOLS 0x35, RASTETSPACE 0x36, RASTBASE 0x39, the map base
// 0x3A-0x3B, RASTCTRL2 0x3C (OFFEVENXY bit 1, OFFODDXY bit 2), the buffer bases
// 0x3E-0x41, BUFFSTOP 0x43, the sequencer timers 0x4B-0x4F, TSSTRIPS 0x52, the weight
// RAM 0x53-0x54, DOTINT 0x55, XYNIBBER 0x58, DITHERCONTROL 0x78, DITHERNUMBERS 0x79.
// Whole-word registers (DECIREG, FORMATCTRL, INT_REG, DIAGREG, DMAMODE, RASTEVENTW,
// STATUS) contain the fields on their word.
//
// Rows, in byte order of the names: R(name, word, first bit, width, members, shadow
// slot (-1: none), kind, attributes, initial value, value names); member m of a
// register is at word + m. Kinds: RO read-only, DIRECT read-modify-write of the
// field, FULL store of the whole word, SHADOWED 16-bit shadow slot stored whole
// (fields of one slot share its word). Attributes: INIT initialised from the list,
// INIT0 initialised to 0, HIDDEN (diagnostic overlays), NONE.
//
// The firmware's device table and the simulated board are both built from these
// rows: the board treats the bits of the visible read-only registers as status
// that stores do not change.
#pragma once

// Base address of the window that reaches all four chips. Bus words are 4 bytes apart, so word n
// sits at base + 4 * n: DIAGREG, word 31 (0x1F), is stored to all four at 0x8012407C. A load here
// returns DIGA's copy alone, so a DIRECT field changed through this window takes its neighbouring
// bits from DIGA and writes them into DIGB, DIGC and DIGD as well. Where those bits differ from
// chip to chip, as per-chip delays or interleave positions may, the update has to go through each
// chip's own base instead.
#define ACQBOARD_DEMUX_BROADCAST 0x80124000u
// Chip i, counting from 0 for DIGA, starts at this base + i * 0x1000, which gives DIGB 0x80105000,
// DIGC 0x80106000 and DIGD 0x80107000, the last window ending just below 0x80108000. A register's
// address adds its word times 4: INT_REG, word 23, is at offset 0x5C, hence 0x8010605C on DIGC.
// The broadcast window is not a fifth step of this series, so it can't be reached by counting on
// from DIGD and needs its own constant.
#define ACQBOARD_DIGA_BASE 0x80104000u   // DIGB, DIGC, DIGD follow at 0x1000 steps
// Size of one window in bus words, not bytes: 1024 words of 4 bytes make 0x1000, exactly the step
// between chips, so a word index of 1024 on DIGA would land on word 0 of DIGB. Valid indexes are 0
// to 1023. The highest word a row below uses is 195 (INIT, DEMUXINRESET, CLIPRST), which leaves
// room for new rows, but a register with several members needs its last word, word + members - 1,
// to stay in range too: BREG, at 32 with 16 members, ends at word 47.
#define ACQBOARD_DEMUX_WORDS 1024
// A word index like those in the rows, not a byte offset: on the bus it is 0x40 bytes into a
// chip's window. The rows give words in decimal, so this is their word 16, where DSPCTRL and its
// single-bit fields DSPEATNIB, DSPGETTPOS and DSPMAPPT lie. Those four share shadow slot 0, so
// storing one of them sends the whole shadowed word, reset bit included, to this address.
#define ACQBOARD_DEMUX_DSP_FIRST_WORD 0x10
// A count, so the range is half open: words 16 to 22 belong to it, and 16 + 7 = 23, INT_REG, is
// the first word outside. The last word inside is STATUS, whose GO, ACQOFF, PTAVAIL, SEM and
// EXTCLKERR fields are therefore served there too. Between the ends lie DSPPD (17), SHFTVAL (18),
// the PHASEREG fields (19) and the two memory edge registers (20 and 21). Raising the count by one
// would take the interrupt latches and enables into the range, so the first word and the count
// have to change together.
#define ACQBOARD_DEMUX_DSP_WORDS 7

// The user passes a macro of ten parameters as R, and each row becomes one use of it, so firmware
// and board can't disagree on a word or bit. DELAYB, word 19, bit 11, width 3, has mask ((1 << 3)
// - 1) << 11 = 0x3800, and value 5 is stored as 0x2800. Width 16 needs that shift done in more
// than 16 bits. Rows may overlap: DNTRLV_POS_GRP covers DNTRLV and DNTRLV_POS. Each row but the
// last ends in a backslash; a // comment between them would swallow the rows after it. New rows
// keep byte order: capitals before lower case, so uPBUSY follows ZMIDBLANK.
#define ACQBOARD_DEMUX_REGISTERS(R) \
    R(A17EN, 28, 10, 1, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(A18FORCE, 91, 1, 1, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(A2_0, 91, 2, 8, 1, -1, DIRECT, INIT0, 0, "")                     \
    R(ACCTIMER, 182, 0, 16, 1, -1, FULL, INIT0, 0, "")                 \
    R(ACQABORT, 91, 10, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(ACQACT, 160, 0, 1, 1, -1, RO, NONE, 0, "")                       \
    R(ACQADDRDECODE, 1, 0, 16, 1, -1, FULL, INIT0, 0, "")              \
    R(ACQBUSY, 160, 1, 1, 1, -1, RO, NONE, 0, "")                      \
    R(ACQDONE_INT, 23, 1, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(ACQDONE_INTEN, 23, 9, 1, 1, -1, DIRECT, INIT0, 0, "")            \
    R(ACQINITWIDTH, 92, 0, 8, 1, -1, DIRECT, INIT, 0x3, "")            \
    R(ACQINTIGN, 31, 4, 1, 1, -1, DIRECT, INIT0, 0, "OR,IGNORE")                \
    R(ACQMACHDIAG, 98, 0, 14, 1, -1, RO, NONE, 0, "")                  \
    R(ACQOFF, 22, 1, 1, 1, -1, RO, NONE, 0, "")                    \
    R(ACQON, 93, 9, 1, 1, -1, DIRECT, NONE, 0, "")                     \
    R(ACQSPEED, 94, 0, 8, 1, -1, DIRECT, INIT, 0x2, "")                \
    R(ACQSTATE, 160, 3, 4, 1, -1, RO, NONE, 0, "")                     \
    R(ACQTIMERSTATE, 160, 7, 4, 1, -1, RO, NONE, 0, "")                \
    R(ADATABIAS, 94, 8, 8, 1, -1, DIRECT, INIT0, 0, "")                \
    R(ADDR2619, 95, 0, 8, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(AGLSB, 9, 0, 16, 1, -1, RO, NONE, 0, "")                         \
    R(AGMSB, 8, 0, 8, 1, -1, RO, NONE, 0, "")                          \
    R(AGSTARTLSB, 5, 0, 16, 1, -1, FULL, INIT0, 0, "")                 \
    R(AGSTARTMSB, 4, 0, 3, 1, -1, DIRECT, INIT0, 0, "")                \
    R(AGSTOPLSB, 7, 0, 16, 1, -1, FULL, INIT0, 0, "")                  \
    R(AGSTOPMSB, 6, 0, 3, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(ALLPULSES, 95, 8, 8, 1, -1, DIRECT, INIT0, 0, "")                \
    R(AMSTATE, 98, 0, 5, 1, -1, RO, NONE, 0, "")                       \
    R(AMSTATE5, 161, 0, 4, 1, -1, RO, NONE, 0, "")                     \
    R(AMYTURN, 161, 4, 1, 1, -1, RO, NONE, 0, "")                      \
    R(ANEXTMYTURN, 161, 5, 1, 1, -1, RO, NONE, 0, "")                  \
    R(ANEXTNEXTMYTURN, 161, 6, 1, 1, -1, RO, NONE, 0, "")              \
    R(ARBCONTROL, 96, 0, 8, 1, -1, DIRECT, INIT0, 0, "")               \
    R(B3_0, 96, 8, 8, 1, -1, DIRECT, INIT0, 0, "")                     \
    R(BDATABIAS, 50, 0, 8, 1, -1, DIRECT, INIT0, 0, "")                \
    R(BIGPIXDEF, 183, 8, 8, 1, -1, DIRECT, INIT0, 0, "")                \
    R(BIGPIXLIMIT, 62, 0, 8, 1, -1, DIRECT, INIT, 0xff, "")            \
    R(BIGPIXLIMIT1, 64, 8, 8, 1, -1, DIRECT, INIT0, 0, "")             \
    R(BIGPIXLMTCNT, 187, 0, 16, 1, -1, FULL, INIT0, 0, "")              \
    R(BIGPIXLMTSH, 99, 0, 1, 1, -1, DIRECT, INIT0, 0, "")              \
    R(BIGPIXSHARING, 99, 1, 1, 1, -1, DIRECT, INIT0, 0, "")            \
    R(BMSTATE, 161, 7, 4, 1, -1, RO, NONE, 0, "")                      \
    R(BOGUS1K, 99, 2, 1, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(BOGUSACKEN, 99, 3, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(BOGUSSIZE, 99, 4, 8, 1, -1, DIRECT, INIT0, 0, "")                \
    R(BQSTATE, 161, 11, 4, 1, -1, RO, NONE, 0, "")                     \
    R(BREG, 32, 0, 16, 16, -1, RO, NONE, 0, "")                        \
    R(BREGROLL, 2, 3, 1, 1, -1, DIRECT, INIT0, 0, "DISABLE,ENABLE")    \
    R(BRUSKBY, 161, 15, 1, 1, -1, RO, NONE, 0, "")                     \
    R(BSTATUS, 162, 0, 1, 1, -1, RO, NONE, 0, "")                      \
    R(BUFBASE1MSBS, 64, 0, 3, 1, -1, DIRECT, INIT0, 0, "")             \
    R(BUFBASE1REG, 65, 0, 16, 1, -1, FULL, INIT0, 0, "")               \
    R(BUFFER0, 63, 0, 16, 1, -1, FULL, INIT0, 0, "")                   \
    R(BUFFER0MSBS, 62, 0, 3, 1, -1, DIRECT, INIT0, 0, "")              \
    R(BUFFSTOP, 67, 0, 16, 1, -1, FULL, INIT0, 0, "")                  \
    R(BUFSPERBANK, 73, 0, 8, 1, -1, DIRECT, INIT, 0x4, "")             \
    R(BUFSTOPM, 191, 0, 16, 1, -1, FULL, INIT0, 0, "")                  \
    R(BYTESMINUSDITHER1, 66, 8, 8, 1, -1, DIRECT, INIT0, 0, "")        \
    R(BYTESMINUSDITHER2, 101, 0, 8, 1, -1, DIRECT, INIT0, 0, "")       \
    R(CACHEACT, 162, 1, 1, 1, -1, RO, NONE, 0, "")                     \
    R(CACHEBUSY, 162, 2, 1, 1, -1, RO, NONE, 0, "")                    \
    R(CHANEN, 48, 4, 4, 1, -1, DIRECT, INIT, 0xf, "")                 \
    R(CHANNO, 102, 0, 8, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(CHANPRIORITY, 48, 8, 8, 1, -1, DIRECT, INIT0, 0, "")            \
    R(CHOP, 103, 0, 8, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(CHOPCHSEL, 103, 8, 8, 1, -1, DIRECT, INIT0, 0, "")               \
    R(CHOPZ, 104, 0, 1, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(CLIPHI, 58, 0, 16, 1, -1, FULL, INIT0, 0, "")                    \
    R(CLIPITNEG, 104, 1, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(CLIPITPOS, 104, 2, 8, 1, -1, DIRECT, INIT0, 0, "")               \
    R(CLIPLO, 192, 0, 16, 1, -1, FULL, INIT0, 0, "")                    \
    R(CLIPRST, 195, 3, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(CLIPTOSCREEN, 104, 10, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(COLINT, 105, 0, 8, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(COLOP, 105, 8, 8, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(COLOUTOBS, 106, 0, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(COLZ, 106, 1, 1, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(COMPEXP, 193, 0, 16, 1, -1, FULL, INIT0, 0, "")                   \
    R(COMPMANT, 61, 0, 16, 1, -1, FULL, INIT0, 0, "")                  \
    R(COMPRESSZ, 106, 2, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(CONVEN, 2, 5, 1, 1, -1, DIRECT, INIT0, 0, "DISABLE,ENABLE")      \
    R(COWFOLLOWSMAP, 106, 4, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(COWTOKEN, 106, 5, 8, 1, -1, DIRECT, INIT0, 0, "")                \
    R(CURNTRASTBNK, 163, 0, 16, 1, -1, RO, NONE, 0, "")                \
    R(CURPTR1, 164, 0, 16, 1, -1, RO, NONE, 0, "")                     \
    R(CURSTATE0, 162, 3, 4, 1, -1, RO, NONE, 0, "")                    \
    R(CURSTATE1, 162, 7, 4, 1, -1, RO, NONE, 0, "")                    \
    R(CURSTATE2, 162, 11, 4, 1, -1, RO, NONE, 0, "")                   \
    R(CYCLEMACHINESTATE, 165, 0, 4, 1, -1, RO, NONE, 0, "")            \
    R(D5BUMP, 19, 7, 1, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(DATASRC, 31, 7, 2, 1, -1, DIRECT, INIT0, 0, "ECL,INTRAMP,PSURAMP,uP")                 \
    R(DCNTR, 10, 0, 16, 2, -1, RO, NONE, 0, "")                        \
    R(DCNTRMSB, 189, 0, 16, 1, -1, FULL, INIT0, 0, "")                  \
    R(DECIBYTESSAVED, 107, 8, 8, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DECIDATAACCTEST, 31, 15, 1, 1, -1, DIRECT, INIT0, 0, "")         \
    R(DECIMODE, 0, 0, 2, 1, -1, DIRECT, INIT0, 0, "SUBSAMPLE,PEAK,HIRES") \
    R(DECIREG, 0, 0, 16, 1, -1, FULL, INIT0, 0, "")                    \
    R(DECTST, 31, 10, 1, 1, -1, DIRECT, INIT0, 0, "NORMAL,ENABLE")                  \
    R(DELAYA, 19, 8, 3, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(DELAYB, 19, 11, 3, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DEMUXCOUNT, 166, 0, 16, 1, -1, RO, NONE, 0, "")                  \
    R(DEMUXDECAYS, 110, 8, 8, 1, -1, DIRECT, INIT0, 0, "")             \
    R(DEMUXINREG, 27, 0, 16, 1, -1, FULL, INIT0, 0, "")                \
    R(DEMUXINRESET, 195, 1, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(DFACTLSBS, 15, 0, 16, 1, -1, FULL, NONE, 0, "")                  \
    R(DFACTMSBS, 14, 0, 16, 1, -1, FULL, NONE, 0, "")                  \
    R(DIAGCACHEPC, 167, 0, 16, 1, -1, RO, NONE, 0, "")                 \
    R(DIAGREG, 31, 0, 16, 1, -1, FULL, INIT0, 0, "")                   \
    R(DIAGVALUELSB, 13, 0, 16, 1, -1, RO, NONE, 0, "")                 \
    R(DIAGVALUEMSB, 168, 0, 16, 1, -1, RO, NONE, 0, "")                \
    R(DIFFIS0, 111, 0, 1, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(DIRTYMAXPIX, 111, 1, 1, 1, -1, DIRECT, INIT0, 0, "")             \
    R(DIRTYMAXPIX1, 111, 2, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(DISACQABORT, 111, 3, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(DITHERCONTROL, 120, 0, 7, 1, -1, DIRECT, NONE, 0, "")          \
    R(DITHERMISCDIAG, 159, 8, 8, 1, 5, SHADOWED, NONE, 0, "")          \
    R(DITHERNUMBERS, 121, 0, 16, 1, -1, FULL, NONE, 0, "")           \
    R(DITHERPNTFRACTION, 159, 4, 4, 1, 5, SHADOWED, NONE, 0, "")       \
    R(DITHERPRINIT1, 111, 4, 8, 1, -1, DIRECT, NONE, 0, "")            \
    R(DITHERPRINIT2, 79, 0, 8, 1, -1, DIRECT, NONE,  0, "")            \
    R(DITHERPTTAKEN, 165, 4, 1, 1, -1, RO, NONE, 0, "")                \
    R(DL, 82, 8, 8, 1, -1, DIRECT, NONE,  0, "")                       \
    R(DMAABORTTIMEDOUT, 165, 5, 1, 1, -1, RO, NONE, 0, "")             \
    R(DMAABTEMPTY, 165, 6, 1, 1, -1, RO, NONE, 0, "")                  \
    R(DMAACK, 113, 0, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(DMAACQDATA, 51, 0, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(DMAACTIVE, 165, 7, 1, 1, -1, RO, NONE, 0, "")                    \
    R(DMABUFFEREMPTY, 165, 8, 1, 1, -1, RO, NONE, 0, "")               \
    R(DMABUFFERFULL, 112, 1, 1, 1, -1, RO, NONE, 0, "")                \
    R(DMACLKSEL, 87, 2, 8, 1, -1, DIRECT, NONE,  0, "")                \
    R(DMACOUNT, 71, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(DMACOUNTMSBS, 70, 0, 7, 1, -1, DIRECT, NONE, 0, "")              \
    R(DMADATA, 52, 0, 16, 1, -1, RO, NONE, 0, "")                      \
    R(DMADIAGVALUE1, 169, 0, 16, 1, -1, RO, NONE, 0, "")               \
    R(DMADIAGVALUE2, 170, 0, 16, 1, -1, RO, NONE, 0, "")               \
    R(DMAEMPTY, 55, 4, 1, 1, -1, RO, NONE, 0, "")                      \
    R(DMAFULL, 165, 11, 1, 1, -1, RO, NONE, 0, "")                     \
    R(DMAMODE, 51, 0, 16, 1, -1, FULL, NONE, 0, "")                    \
    R(DMARANDO, 185, 8, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(DMARANDTIMEDOUT, 165, 12, 1, 1, -1, RO, NONE, 0, "")             \
    R(DMAREQUEST, 115, 0, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(DMASTART, 69, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(DMASTARTMSBS, 68, 0, 10, 1, -1, DIRECT, NONE, 0, "")             \
    R(DMASTATE, 171, 0, 4, 1, -1, RO, NONE, 0, "")                     \
    R(DMASTATEMPTY, 171, 4, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DMASTATUS, 171, 5, 1, 1, -1, RO, NONE, 0, "")                    \
    R(DMATIMEABORT, 115, 1, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(DMATOMAP, 115, 2, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(DMAXFERRUNNING, 171, 6, 1, 1, -1, RO, NONE, 0, "")               \
    R(DMX1STATE, 171, 7, 4, 1, -1, RO, NONE, 0, "")                    \
    R(DMX2STATE, 171, 11, 4, 1, -1, RO, NONE, 0, "")                   \
    R(DMX3STATE, 186, 0, 4, 1, -1, RO, NONE, 0, "")                    \
    R(DMX4STATE, 186, 4, 4, 1, -1, RO, NONE, 0, "")                    \
    R(DMX5STATE, 186, 8, 4, 1, -1, RO, NONE, 0, "")                    \
    R(DMX6STATE, 186, 12, 4, 1, -1, RO, NONE, 0, "")                   \
    R(DMX7STATE, 172, 0, 4, 1, -1, RO, NONE, 0, "")                    \
    R(DNTRLV, 0, 11, 2, 1, -1, DIRECT, NONE, 0, "")                    \
    R(DNTRLV_POS, 0, 13, 3, 1, -1, DIRECT, NONE, 0, "")                \
    R(DNTRLV_POS_GRP, 0, 11, 5, 1, -1, DIRECT, NONE, 0, "")            \
    R(DOINGANULL, 113, 2, 1, 1, -1, RO, NONE, 0, "")                   \
    R(DOTINT, 85, 0, 5, 1, -1, DIRECT, NONE, 0, "")                   \
    R(DOTMODE, 117, 8, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(DPEMPTY, 172, 4, 1, 1, -1, RO, NONE, 0, "")                      \
    R(DROPDESKEWREG, 72, 0, 16, 1, -1, FULL, NONE, 0, "")              \
    R(DRVEN, 118, 0, 1, 1, -1, DIRECT, NONE, 0, "")                    \
    R(DRVREQ, 118, 1, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(DSBLSTAGGER, 118, 2, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(DSBZLNCMP, 118, 3, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(DSPACT, 172, 5, 1, 1, -1, RO, NONE, 0, "")                       \
    R(DSPCTRL, 16, 0, 16, 1, 0, SHADOWED, NONE, 0, "")                 \
    R(DSPEATNIB, 16, 3, 1, 1, 0, SHADOWED, NONE, 0, "")                \
    R(DSPGETTPOS, 16, 1, 1, 1, 0, SHADOWED, NONE, 0, "")               \
    R(DSPMAPPT, 16, 2, 1, 1, 0, SHADOWED, NONE, 0, "")                 \
    R(DSPPD, 17, 0, 16, 1, -1, FULL, NONE, 0, "")                      \
    R(DSPUPCLKHH, 31, 13, 1, 1, -1, DIRECT, NONE, 0, "CYCLE,HIGH")               \
    R(DSTATE, 12, 0, 16, 1, -1, RO, NONE, 0, "")                       \
    R(DSTATUS, 172, 10, 1, 1, -1, RO, NONE, 0, "")                     \
    R(DZDT, 118, 4, 1, 1, -1, DIRECT, NONE, 0, "")                     \
    R(EARLYTIME, 118, 5, 8, 1, -1, DIRECT, NONE, 0, "")                \
    R(ECLKBIAS, 119, 0, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(EMPTY, 172, 11, 1, 1, -1, RO, NONE, 0, "")                       \
    R(ETUPTODATE, 172, 12, 1, 1, -1, RO, NONE, 0, "")                  \
    R(ETXYPINGPONG, 119, 8, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(EXTCLKERR, 22, 8, 1, 1, -1, RO, NONE, 0, "")                \
    R(FACQINT, 31, 3, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(FBINARY, 31, 9, 1, 1, -1, DIRECT, NONE, 0, "GRAY,BINARY")                   \
    R(FEEDBACKSEL, 120, 0, 8, 1, -1, DIRECT, NONE, 0, "")              \
    R(FGO, 31, 5, 1, 1, -1, DIRECT, NONE, 0, "")                       \
    R(FIFOEMPTY, 172, 13, 1, 1, -1, RO, NONE, 0, "")                   \
    R(FIFOFULL, 172, 14, 1, 1, -1, RO, NONE, 0, "")                    \
    R(FIRSTENTRY, 172, 15, 1, 1, -1, RO, NONE, 0, "")                  \
    R(FIRSTFETCH, 173, 0, 1, 1, -1, RO, NONE, 0, "")                   \
    R(FMTCODE, 3, 0, 4, 1, 4, SHADOWED, NONE, 0, "")                   \
    R(FORCEBIGBITS, 120, 9, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(FORCEBIGPIX, 120, 10, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(FORCECT, 120, 11, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(FORCEDIAG, 120, 12, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(FORCEEXTOFF, 120, 13, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(FORCELITTBITS, 120, 14, 1, 1, -1, DIRECT, NONE, 0, "")           \
    R(FORCEMAP, 120, 15, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(FORCEN, 121, 0, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(FORCEPIXMINMAX, 121, 1, 1, 1, -1, DIRECT, NONE, 0, "")           \
    R(FORCEQMAN, 121, 2, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(FORCESIGMA, 121, 3, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(FORMATCTRL, 2, 0, 16, 1, -1, FULL, NONE, 0, "")                  \
    R(GO, 22, 2, 1, 1, -1, RO, NONE, 0, "")                            \
    R(GSCSTATE, 173, 1, 4, 1, -1, RO, NONE, 0, "")                     \
    R(GSCSTOPINT, 121, 4, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(GSCSTOPINTEN, 121, 5, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(GSCSTOPPED, 173, 5, 1, 1, -1, RO, NONE, 0, "")                   \
    R(GSSACTIVE, 55, 8, 1, 1, -1, RO, NONE, 0, "")                     \
    R(GSSCTRL, 74, 0, 15, 1, -1, FULL, NONE, 0, "")                    \
    R(GSSDMATOMAP, 79, 0, 16, 1, -1, FULL, NONE, 0, "")             \
    R(GSSEARLYWAR, 158, 1, 1, 1, 3, SHADOWED, NONE, 0, "")             \
    R(GSSMAPDEADLINE, 78, 0, 16, 1, -1, FULL, NONE, 0, "")             \
    R(GSSMAPTIMEACQABORT, 77, 0, 16, 1, -1, FULL, NONE, 0, "")      \
    R(GSSMAPTIMEHOLDOFF, 76, 0, 16, 1, -1, FULL, NONE, 0, "")       \
    R(GSSOTHERDIAG, 100, 0, 16, 1, -1, RO, NONE, 0, "")                \
    R(GSSSTANDARDHOLDOFF, 75, 0, 16, 1, -1, FULL, NONE, 0, "")      \
    R(GSSSTART, 158, 7, 1, 1, 3, SHADOWED, NONE, 0, "")                \
    R(GSSSTOP, 158, 8, 1, 1, 3, SHADOWED, NONE, 0, "")                 \
    R(HARDCLIP, 121, 6, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(HENBLURF, 121, 7, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(HOLDOFFRANDO, 121, 8, 8, 1, -1, DIRECT, NONE, 0, "")             \
    R(IAM, 122, 0, 1, 1, -1, DIRECT, NONE, 0, "")                      \
    R(IHAVEMEM, 173, 7, 1, 1, -1, RO, NONE, 0, "")                     \
    R(INCPULLPTR, 122, 1, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(INCPUSHPTR, 122, 2, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(INIT, 195, 0, 1, 1, -1, DIRECT, NONE, 0, "")                      \
    R(INPUTCONFIG, 29, 0, 8, 1, -1, DIRECT, INIT, 0x1, "")             \
    R(INSTAMAP, 122, 11, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(INTVCNT, 188, 0, 16, 1, -1, FULL, NONE,  0, "")                   \
    R(INT_REG, 23, 0, 16, 1, -1, FULL, NONE, 0, "")                    \
    R(INVNONZPIX, 122, 12, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(KNOWNPMS, 30, 0, 16, 1, -1, RO, NONE, 0, "")                     \
    R(LITTLEVALUE, 123, 0, 8, 1, -1, DIRECT, NONE, 0, "")              \
    R(MAPABORTTIMEDOUT, 173, 8, 1, 1, -1, RO, NONE, 0, "")             \
    R(MAPACTIVE, 173, 9, 1, 1, -1, RO, NONE, 0, "")                    \
    R(MAPARBSTATE, 173, 10, 4, 1, -1, RO, NONE, 0, "")                 \
    R(MAPBASEMSB, 58, 0, 3, 1, -1, DIRECT, NONE, 0, "")                 \
    R(MAPBASEREG, 59, 0, 16, 1, -1, FULL, NONE, 0, "")                 \
    R(MAPFOLLOWSCOW, 123, 8, 1, 1, -1, DIRECT, NONE, 0, "")            \
    R(MAPPEREQUALS, 173, 14, 1, 1, -1, RO, NONE, 0, "")                \
    R(MAPPULSES, 124, 0, 8, 1, -1, DIRECT, NONE, 0, "")                \
    R(MAPRANDO, 124, 8, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(MAPRANDTIMEDOUT, 173, 15, 1, 1, -1, RO, NONE, 0, "")             \
    R(MAPSEQ, 125, 0, 8, 1, -1, DIRECT, NONE, 0, "")                   \
    R(MAPSTART, 125, 8, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(MAPTYPE, 126, 0, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(MISC3, 126, 8, 8, 1, -1, DIRECT, NONE, 0, "")                    \
    R(MMSTATE, 97, 4, 4, 1, -1, RO, NONE, 0, "")                       \
    R(MOVEWAIT, 127, 0, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(MULSTBY, 174, 4, 1, 1, -1, RO, NONE, 0, "")                      \
    R(NCT, 127, 1, 8, 1, -1, DIRECT, NONE, 0, "")                      \
    R(NEXTDMAREQ, 127, 9, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(NIBNOOVRUN, 127, 10, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(NIBSAVAIL, 174, 5, 1, 1, -1, RO, NONE, 0, "")                    \
    R(NOBBANK, 127, 11, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(NOLAPRASTSTR, 127, 12, 1, 1, -1, DIRECT, NONE, 0, "")            \
    R(NOTCLIP, 127, 13, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(NOTRAGIDLE, 174, 6, 1, 1, -1, RO, NONE, 0, "")                   \
    R(NTRLV_POS, 1, 0, 3, 1, -1, DIRECT, NONE, 0, "")                  \
    R(ODSTATE, 174, 7, 4, 1, -1, RO, NONE, 0, "")                      \
    R(OFFEVENXY, 60, 1, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(OFFODDXY, 60, 2, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(OHUSZ, 129, 0, 8, 1, -1, DIRECT, NONE, 0, "")                    \
    R(OHUSZ1, 129, 8, 8, 1, -1, DIRECT, NONE, 0, "")                   \
    R(ONESPLATBUSY, 174, 11, 1, 1, -1, RO, NONE, 0, "")                \
    R(ONESPLATDISDIAG, 130, 0, 8, 1, -1, DIRECT, NONE, 0, "")          \
    R(ORONETAGS, 130, 8, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(ORTWOTAGS, 130, 9, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(ORZEROTAGS, 130, 10, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(OSS, 131, 0, 8, 1, -1, DIRECT, NONE, 0, "")                      \
    R(OTHERCTR1, 194, 0, 16, 1, -1, FULL, NONE, 0, "")                  \
    R(OTHERCTR2, 190, 0, 16, 1, -1, FULL, NONE,  0, "")                 \
    R(OUTCNT, 175, 0, 16, 1, -1, RO, NONE, 0, "")                      \
    R(PAUSE, 131, 8, 1, 1, -1, DIRECT, NONE, 0, "")                    \
    R(PAUSERAST, 131, 9, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(PHASE, 19, 0, 5, 1, -1, DIRECT, NONE, 0, "")                     \
    R(PHASEREG, 19, 0, 14, 1, -1, DIRECT, NONE, 0, "")                 \
    R(PIPECONTROL, 81, 0, 4, 1, -1, DIRECT, NONE, 0, "")               \
    R(PIPEDSRAM, 133, 0, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(PIXACT, 174, 12, 1, 1, -1, RO, NONE, 0, "")                      \
    R(PIXMAXVALUE, 134, 0, 16, 1, -1, DIRECT, NONE, 0, "")             \
    R(PIXMINVALUE, 133, 1, 8, 1, -1, DIRECT, NONE, 0, "")              \
    R(PIXUPCLKHH, 31, 11, 1, 1, -1, DIRECT, NONE, 0, "CYCLE,HIGH")               \
    R(PRBY, 174, 13, 1, 1, -1, RO, NONE, 0, "")                        \
    R(PRERAGEMPTY, 174, 14, 1, 1, -1, RO, NONE, 0, "")                 \
    R(PRERAGFULL, 174, 15, 1, 1, -1, RO, NONE, 0, "")                  \
    R(PRESCALEVAL, 80, 0, 16, 1, -1, FULL, INIT, 0x1, "")              \
    R(PRIEN, 133, 10, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(PTAVAIL, 22, 0, 1, 1, -1, RO, NONE, 0, "")                      \
    R(PTAVAIL_INT, 23, 0, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(PTAVAIL_INTEN, 23, 8, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(PTOP, 133, 12, 1, 1, -1, DIRECT, NONE, 0, "")                    \
    R(PUSH, 133, 13, 1, 1, -1, DIRECT, NONE, 0, "")                    \
    R(PWUPRST, 31, 2, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(RAGOBS0, 176, 2, 1, 1, -1, RO, NONE, 0, "")                      \
    R(RAGOBS1, 176, 3, 1, 1, -1, RO, NONE, 0, "")                      \
    R(RAGSATISFIED, 176, 4, 1, 1, -1, RO, NONE, 0, "")                 \
    R(RAGSTART, 133, 14, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(RAGSTART1, 133, 15, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(RAGSTOP, 135, 0, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(RAMCONFIG, 28, 0, 16, 1, -1, FULL, INIT, 0x1, "")                \
    R(RAMEDGEDA_REG, 20, 0, 12, 1, -1, FULL, NONE, 0, "")              \
    R(RAMEDGEWE_REG, 21, 0, 12, 1, -1, FULL, NONE, 0, "")              \
    R(RASTACTIVE, 176, 5, 1, 1, -1, RO, NONE, 0, "")                   \
    R(RASTATE, 176, 6, 4, 1, -1, RO, NONE, 0, "")                      \
    R(RASTBASE, 57, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(RASTBASEMSB, 84, 0, 16, 1, -1, FULL, NONE, 0, "")                \
    R(RASTCOLS, 53, 0, 10, 1, -1, DIRECT, NONE, 0, "")                \
    R(RASTCOMPRESS, 49, 0, 16, 1, -1, FULL, NONE, 0, "")             \
    R(RASTCTRL, 86, 0, 16, 1, 1, SHADOWED, NONE, 0, "")                \
    R(RASTCTRL2, 60, 0, 16, 1, -1, FULL, NONE, 0, "")              \
    R(RASTCTRL3, 136, 0, 8, 1, -1, DIRECT, NONE, 0, "")                \
    R(RASTERMODE, 155, 0, 2, 1, 2, SHADOWED, NONE, 0, "")              \
    R(RASTETSPACE, 54, 0, 10, 1, -1, DIRECT, NONE, 0, "")             \
    R(RASTEVENTR, 55, 0, 16, 1, -1, RO, NONE, 0, "")                   \
    R(RASTEVENTW, 55, 0, 16, 1, -1, FULL, NONE, 0, "")                 \
    R(RASTFORCE, 86, 1, 1, 1, 1, SHADOWED, NONE, 0, "")                \
    R(RASTINCMP, 86, 2, 1, 1, 1, SHADOWED, NONE, 0, "")                \
    R(RASTKILL, 86, 0, 1, 1, 1, SHADOWED, NONE, 0, "")                 \
    R(RASTMAPMACHDIAGREG, 97, 0, 16, 1, -1, RO, NONE, 0, "")           \
    R(RASTMODE, 48, 0, 16, 1, -1, FULL, NONE, 0, "")                 \
    R(RASTSKEW, 86, 8, 4, 1, 1, SHADOWED, NONE, 0, "")                 \
    R(RASTTYPE, 86, 6, 2, 1, 1, SHADOWED, NONE, 0, "")                 \
    R(RDDAT, 177, 0, 16, 1, -1, RO, NONE, 0, "")                       \
    R(REPLACESTATUS, 176, 10, 1, 1, -1, RO, NONE, 0, "")               \
    R(REQCLEANMAXPIX, 137, 0, 8, 1, -1, DIRECT, NONE, 0, "")           \
    R(RMSTATE, 97, 8, 8, 1, -1, RO, NONE, 0, "")                       \
    R(RMYTURN, 176, 15, 1, 1, -1, RO, NONE, 0, "")                     \
    R(RNEXTMYTURN, 178, 0, 1, 1, -1, RO, NONE, 0, "")                  \
    R(RNEXTNEXTMYTURN, 178, 1, 1, 1, -1, RO, NONE, 0, "")              \
    R(ROLTHPOS, 137, 8, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(RTCTR, 184, 0, 16, 1, -1, FULL, NONE, 0, "")                     \
    R(RUN, 138, 0, 1, 1, -1, DIRECT, NONE, 0, "")                      \
    R(RUNCKSEL, 138, 1, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(RUNIGN, 31, 6, 1, 1, -1, DIRECT, NONE, 0, "OR,IGNORE")           \
    R(RUNSELECT, 19, 6, 1, 1, -1, DIRECT, NONE, 0, "SEL_RUNM,SEL_RUND") \
    R(RVCCODE, 139, 8, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(SDPBNKSW, 140, 0, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(SELAEVEN, 140, 8, 8, 1, -1, DIRECT, NONE, 0, "")                 \
    R(SELAODD, 141, 0, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(SEM, 22, 3, 5, 1, -1, RO, NONE, 0, "")                      \
    R(SEM0_INT, 23, 3, 1, 1, -1, DIRECT, NONE, 0, "")                     \
    R(SEM0_INTEN, 23, 11, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(SEM1_INT, 23, 4, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(SEM1_INTEN, 23, 12, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(SEM2_INT, 23, 5, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(SEM2_INTEN, 23, 13, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(SEM3_INT, 23, 6, 1, 1, -1, DIRECT, NONE, 0, "")                     \
    R(SEM3_INTEN, 23, 14, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(SEM4_INT, 23, 7, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(SEM4_INTEN, 23, 15, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(SEQMAPINROLL, 142, 5, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(SHFTVAL, 18, 0, 5, 1, -1, DIRECT, NONE, 0, "")                   \
    R(SHIPZEROPIX, 142, 6, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(SLOTMACHINESTATE, 178, 7, 4, 1, -1, RO, NONE, 0, "")             \
    R(SMPINVST, 2, 1, 2, 1, -1, DIRECT, NONE, 0, "NONE,BY2,BY4,BY8")   \
    R(SOFTCLIP, 142, 15, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(SOFTCLIPVAL, 88, 0, 16, 1, -1, FULL, NONE, 0, "")                \
    R(SQSTATE, 178, 11, 4, 1, -1, RO, NONE, 0, "")                     \
    R(STANDARDHOLDOFFTIMEDOUT, 178, 15, 1, 1, -1, RO, NONE, 0, "")     \
    R(STARTDMA, 143, 0, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(STATUS, 22, 0, 9, 1, -1, RO, NONE, 0, "")                        \
    R(STEADYSTATESTOPZONE, 143, 1, 8, 1, -1, DIRECT, NONE, 0, "")      \
    R(STOPACQBIGPX, 143, 9, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(STOPBIGPX, 143, 10, 1, 1, -1, DIRECT, NONE, 0, "")               \
    R(STOPCOMM, 143, 11, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(STOPMACHINESTATE, 179, 0, 4, 1, -1, RO, NONE, 0, "")             \
    R(STOPPIT, 179, 4, 1, 1, -1, RO, NONE, 0, "")                      \
    R(STOPRASTBIGPX, 143, 12, 1, 1, -1, DIRECT, NONE, 0, "")           \
    R(SYNCDMASTART, 143, 13, 1, 1, -1, DIRECT, NONE, 0, "")            \
    R(SYNCHLOCK, 2, 6, 1, 1, -1, DIRECT, NONE, 0, "NORMAL,LOCK")       \
    R(SYNCMAPSTART, 143, 14, 1, 1, -1, DIRECT, NONE, 0, "")            \
    R(SYNCMAPSTARTSMACHINESTATE, 179, 6, 4, 1, -1, RO, NONE, 0, "")    \
    R(TAGSEN, 143, 15, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(TESTCLKEN, 144, 0, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(TIMEFMSTDMA, 144, 1, 8, 1, -1, DIRECT, NONE, 0, "")              \
    R(TIMEROVF, 179, 10, 1, 1, -1, RO, NONE, 0, "")                    \
    R(TIMERSDIAGVALUE, 180, 0, 16, 1, -1, RO, NONE, 0, "")             \
    R(TIMESTAMP, 24, 0, 16, 3, -1, RO, NONE, 0, "")                    \
    R(TIMETOMAP, 145, 0, 8, 1, -1, DIRECT, NONE, 0, "")                \
    R(TOFIFOEMPTY, 179, 11, 1, 1, -1, RO, NONE, 0, "")                 \
    R(TOFIFOFULL, 179, 12, 1, 1, -1, RO, NONE, 0, "")                  \
    R(TOGGLEBMP, 27, 11, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(TRANACT, 179, 13, 1, 1, -1, RO, NONE, 0, "")                     \
    R(TSSTRIPS, 82, 0, 7, 1, -1, DIRECT, NONE, 0, "")                 \
    R(UPDATETHEMAX, 146, 8, 1, 1, -1, DIRECT, NONE, 0, "")             \
    R(UPDEMUX, 146, 9, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(UPDSPCLKEN, 31, 14, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(UPPIXCLKEN, 31, 12, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(USESTATUS0, 179, 14, 1, 1, -1, RO, NONE, 0, "")                  \
    R(USESTATUS21, 179, 15, 1, 1, -1, RO, NONE, 0, "")                 \
    R(USMAXSUMPIX, 147, 0, 8, 1, -1, DIRECT, NONE, 0, "")              \
    R(VERSION, 114, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(VORMEY, 147, 8, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(WORDEN, 2, 4, 1, 1, -1, DIRECT, INIT, 0x1, "BYTE,WORD")          \
    R(WRAT0, 148, 0, 8, 1, -1, DIRECT, NONE, 0, "")                    \
    R(WRPICK1, 148, 8, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(WTRAMADDR, 83, 0, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(WTRAMDATA, 84, 0, 5, 1, -1, DIRECT, NONE, 0, "")                  \
    R(XCH1, 149, 0, 8, 1, -1, DIRECT, NONE, 0, "")                     \
    R(XCH2, 149, 8, 8, 1, -1, DIRECT, NONE, 0, "")                     \
    R(XFERBUSY, 181, 0, 1, 1, -1, RO, NONE, 0, "")                     \
    R(XMNSTATE, 181, 1, 4, 1, -1, RO, NONE, 0, "")                     \
    R(XREGBONUSBT, 150, 0, 1, 1, -1, DIRECT, NONE, 0, "")              \
    R(XSYNC, 150, 1, 1, 1, -1, DIRECT, NONE, 0, "")                    \
    R(XYCNST, 150, 2, 1, 1, -1, DIRECT, NONE, 0, "")                   \
    R(XYDBL, 150, 3, 1, 1, -1, DIRECT, NONE, 0, "")                    \
    R(XYMODE, 50, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(XYNIBBER, 88, 0, 14, 1, -1, DIRECT, NONE, 0, "")                \
    R(XYORZNAP, 150, 13, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(XYPIPEDDMAXMATCH, 150, 14, 1, 1, -1, DIRECT, NONE, 0, "")        \
    R(XYREGEN, 150, 15, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(XYRT, 151, 0, 1, 1, -1, DIRECT, NONE, 0, "")                     \
    R(XYRTPOS, 151, 1, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(XYSIMPLE, 151, 9, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(YCH1, 152, 0, 8, 1, -1, DIRECT, NONE, 0, "")                     \
    R(YCH2, 152, 8, 8, 1, -1, DIRECT, NONE, 0, "")                     \
    R(YZTMODE, 153, 0, 8, 1, -1, DIRECT, NONE, 0, "")                  \
    R(ZCH, 153, 8, 8, 1, -1, DIRECT, NONE, 0, "")                      \
    R(ZEROBUFFEREMPTY, 181, 5, 1, 1, -1, RO, NONE, 0, "")              \
    R(ZEROPIX, 154, 0, 1, 1, -1, DIRECT, NONE, 0, "")                  \
    R(ZEVEN, 154, 1, 8, 1, -1, DIRECT, NONE, 0, "")                    \
    R(ZMIDBLANK, 154, 9, 1, 1, -1, DIRECT, NONE, 0, "")                \
    R(uPBUSY, 181, 6, 1, 1, -1, RO, NONE, 0, "")                       \
    R(uPCLKEN, 31, 1, 1, 1, -1, DIRECT, NONE, 0, "")                 \
    R(uPCLKHH, 31, 0, 1, 1, -1, DIRECT, NONE, 0, "CYCLE,HIGH")
