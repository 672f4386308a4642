// Registers of the display controller (device Dsy) on the acquisition-board bus:
// 16-bit registers in the low half of the bus words from 0x80100400 (word w at
// 0x80100400 + 4 x w). Register blocks: PTA words 0-3, BLT 4-17, DG 18-27, DMA 28-30,
// DS 31-60, PRELLUX 61-73, PXA 74-82, RTC 83-100, TR 101-124, RVU 125-134, SC
// 135-143, TFT 144-150, TL 151-154, VGA 155-163; the hidden PHY registers read a
// whole block; DIAGTESTREG is scratch words 760-767. Word 3 (the interrupt status:
// pending sources in the high byte, the mask in the low byte) and word 0x76
// (TRTraceData) are served by the PCI interface simulation (pai_sim.h).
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

// Describes the display controller's registers as data: a base address, a word count, two word
// numbers, and one list macro that takes another macro R and applies it to each row. Nothing is
// generated until an includer defines R with ten parameters and expands the list. The same rows
// can then yield a table, a set of masks or initial values, depending on what R does with its
// arguments. Because the kind and attribute arguments are bare tokens, each R has to give them
// meaning or ignore them. A changed row therefore changes what is built from the list on the
// firmware side and on the simulated board alike.
#define ACQBOARD_DSY_BASE 0x80100400u
// Number of bus words in the window, not the highest word number: valid words are 0 to 767, which
// is 768 x 4 = 0xC00 bytes, or 0x80100400 to 0x80100FFF. The bound is tight, because the last of
// the eight DIAGTESTREG members is at 760 + 7 = 767. A row needs word + members to stay at or
// below this count, so raise it along with any row that would go further. Words 164 to 759 lie
// inside the window but have no row.
#define ACQBOARD_DSY_WORDS 768
// Word number, not an address; the bus address is 0x80100400 + 3 x 4 = 0x8010040C. It must stay
// equal to the word column of PTAIMIntrMask_R and PTAIMIntrMask_W, which describe the same word
// twice, once for loads and once for stores. The two directions differ: a load also carries the
// pending sources, so the stored mask is kept in shadow slot 2 rather than taken from what was
// read. The read-only row spans all 16 bits, so by the ordinary status rule no stored bit would
// take effect; that is why the word needs separate handling.
#define ACQBOARD_DSY_INTERRUPT_WORD 0x03
// Hexadecimal for word 118, the word column of the TRTraceData row, at bus address 0x80100400 +
// 472 = 0x801005D8. The constant and the row are written in different bases and nothing ties them
// together, so move both if the register moves. The word also lies within the span of the hidden
// PHYTrace block, words 101 to 124, so a read of that whole block touches it too.
#define ACQBOARD_DSY_TRACE_DATA_WORD 0x76

// A field occupies the bits ((1 << width) - 1) << first, and the initial value is given unshifted.
// Word 6 shows how rows combine: BLTHDir gives 0x1, BLTHT gives 0, BLTRasOp0 gives 0xc << 5 =
// 0x180 and BLTRasOp1 gives 0xc << 9 = 0x1800, so the word starts as 0x1981. First bit plus width
// must not exceed 16, and an initial value must fit its width, or it would spill into the
// neighbouring field. Rows are ordered by name, so the fields of one word can be far apart; search
// the word column before claiming free bits.
#define ACQBOARD_DSY_REGISTERS(R) \
    R(BLTData, 4, 0, 16, 1, 0, SHADOWED, NONE, 0, "")                   \
    R(BLTDest, 5, 0, 16, 1, -1, FULL, INIT0, 0, "")                     \
    R(BLTHDir, 6, 0, 1, 1, -1, DIRECT, INIT, 0x1, "")                   \
    R(BLTHT, 6, 1, 4, 1, -1, DIRECT, INIT0, 0, "")                      \
    R(BLTLines, 7, 0, 16, 1, -1, FULL, INIT0, 0, "")                    \
    R(BLTPixels, 8, 0, 16, 1, -1, FULL, INIT0, 0, "")                   \
    R(BLTRasOp0, 6, 5, 4, 1, -1, DIRECT, INIT, 0xc, "")                 \
    R(BLTRasOp1, 6, 9, 4, 1, -1, DIRECT, INIT, 0xc, "")                 \
    R(BLTRasOp2, 9, 0, 4, 1, -1, DIRECT, INIT, 0xc, "")                 \
    R(BLTRasOp3, 9, 4, 4, 1, -1, DIRECT, INIT, 0xc, "")                 \
    R(BLTSrc, 10, 0, 16, 1, -1, FULL, INIT0, 0, "")                     \
    R(BLTSrcPlane, 9, 8, 4, 1, -1, DIRECT, INIT0, 0, "")                \
    R(BLTStrt, 11, 0, 16, 1, -1, FULL, NONE, 0, "")                     \
    R(BLTStrtDestCol, 12, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(BLTStrtDestRow, 13, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(BLTStrtSrcCol, 14, 0, 16, 1, -1, DIRECT, INIT0, 0, "")            \
    R(BLTStrtSrcRow, 15, 0, 16, 1, -1, DIRECT, INIT0, 0, "")            \
    R(BLTStrtSrcSkew, 16, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(BLTVDir, 9, 12, 1, 1, -1, DIRECT, INIT, 0x1, "")                  \
    R(BLTVRep, 17, 0, 4, 1, -1, DIRECT, INIT, 0x1, "")                  \
    R(DGCRCData, 19, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DGCRCSel, 20, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DGCRCStrt, 21, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(DGData, 22, 0, 16, 1, -1, FULL, NONE, 0, "")                      \
    R(DGEcho, 20, 4, 1, 1, -1, DIRECT, NONE, 0, "")                     \
    R(DGGenDataSrc, 20, 5, 4, 1, -1, DIRECT, INIT0, 0, "")              \
    R(DGGenMode, 20, 9, 4, 1, -1, DIRECT, INIT, 0x1, "")                \
    R(DGGenRst, 23, 0, 16, 1, -1, FULL, NONE, 0, "")                    \
    R(DGGenSeed, 24, 0, 16, 1, -1, FULL, INIT0, 0, "")                  \
    R(DGGenSqrWid, 25, 0, 16, 1, -1, DIRECT, INIT, 0x8, "")             \
    R(DGIndx, 26, 0, 16, 1, -1, FULL, INIT0, 0, "")                     \
    R(DGMask, 27, 0, 16, 1, -1, FULL, INIT0, 0, "")                     \
    R(DGTestClk25Sel, 20, 13, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(DGTestClk80Sel, 20, 14, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(DGUPClk25, 18, 0, 1, 1, 1, SHADOWED, NONE, 0, "")                 \
    R(DGUPClk80, 18, 1, 1, 1, 1, SHADOWED, NONE, 0, "")                 \
    R(DIAGTESTREG, 760, 0, 16, 8, -1, DIRECT, HIDDEN, 0, "")            \
    R(DMASel, 28, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(DMAXfrCntHi, 29, 0, 16, 1, -1, FULL, INIT0, 0, "")                \
    R(DMAXfrCntLo, 30, 0, 16, 1, -1, FULL, INIT0, 0, "")                \
    R(DSClrPix, 32, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(DSClrSel, 33, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DSCpySel, 33, 4, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DSDcySel, 33, 8, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(DSDcyVal, 34, 0, 16, 1, -1, DIRECT, INIT, 0x10, "")               \
    R(DSIntenPix, 35, 0, 16, 1, -1, DIRECT, INIT, 0xf, "")              \
    R(DSLwrRollClrColEnd, 36, 0, 16, 1, -1, DIRECT, INIT0, 0, "")       \
    R(DSLwrRollClrColStrt, 37, 0, 16, 1, -1, DIRECT, INIT0, 0, "")      \
    R(DSLwrWinColsOut, 38, 0, 16, 1, -1, DIRECT, INIT, 0x280, "")       \
    R(DSLwrWinDly, 39, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(DSLwrWinStrtCol, 40, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DSPmpl0LimitCol, 41, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DSRef0Pix, 42, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DSRef1Pix, 43, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DSRef2Pix, 44, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DSRef3Pix, 45, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DSSelAtVTI, 33, 12, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(DSSelPixID, 46, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DSStrtCCD, 47, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(DSSwAtVTI, 46, 4, 1, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(DSTextCtrl, 46, 5, 4, 1, -1, DIRECT, INIT0, 0, "")                \
    R(DSTmpl0Ch1Fail, 31, 0, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl0Ch2Fail, 31, 1, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl0Ch3Fail, 31, 2, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl0Ch4Fail, 31, 3, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl0LimitRow, 48, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DSTmpl0Pix, 49, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(DSTmpl0Sense, 46, 9, 1, 1, -1, DIRECT, INIT0, 0, "")              \
    R(DSTmpl1Ch1Fail, 31, 4, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl1Ch2Fail, 31, 5, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl1Ch3Fail, 31, 6, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl1Ch4Fail, 31, 7, 1, 1, -1, RO, NONE, 0, "")                 \
    R(DSTmpl1LimitCol, 50, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DSTmpl1LimitRow, 51, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DSTmpl1Pix, 52, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(DSTmpl1Sense, 46, 10, 1, 1, -1, DIRECT, INIT0, 0, "")             \
    R(DSUpdAtVTI, 46, 11, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(DSUprLwrSplitCtrl, 46, 12, 4, 1, -1, DIRECT, INIT0, 0, "")        \
    R(DSUprRollClrColEnd, 53, 0, 16, 1, -1, DIRECT, INIT0, 0, "")       \
    R(DSUprRollClrColStrt, 54, 0, 16, 1, -1, DIRECT, INIT0, 0, "")      \
    R(DSUprWinColsOut, 55, 0, 16, 1, -1, DIRECT, INIT, 0x280, "")       \
    R(DSUprWinDly, 56, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(DSUprWinStrtCol, 57, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(DSWfmPosCol, 58, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(DSWfmPosRow, 59, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(DSWfmRowExt, 60, 0, 16, 1, -1, DIRECT, INIT, 0x1e0, "")           \
    R(PHYBlit, 4, 0, 16, 14, -1, RO, HIDDEN, 0, "")                     \
    R(PHYDiagnostic, 18, 0, 16, 10, -1, RO, HIDDEN, 0, "")              \
    R(PHYDisplay, 31, 0, 16, 30, -1, RO, HIDDEN, 0, "")                 \
    R(PHYPixelAccess, 74, 0, 16, 9, -1, RO, HIDDEN, 0, "")              \
    R(PHYPortAccess, 0, 0, 16, 4, -1, RO, HIDDEN, 0, "")                \
    R(PHYPrellux, 61, 0, 16, 13, -1, RO, HIDDEN, 0, "")                 \
    R(PHYRTCursor, 83, 0, 16, 18, -1, RO, HIDDEN, 0, "")                \
    R(PHYScreenCopy, 135, 0, 16, 9, -1, RO, HIDDEN, 0, "")              \
    R(PHYSornel, 125, 0, 16, 10, -1, RO, HIDDEN, 0, "")                 \
    R(PHYTFTTiming, 144, 0, 16, 7, -1, RO, HIDDEN, 0, "")               \
    R(PHYTile, 151, 0, 16, 4, -1, RO, HIDDEN, 0, "")                    \
    R(PHYTrace, 101, 0, 16, 24, -1, RO, HIDDEN, 0, "")                  \
    R(PHYVGATiming, 155, 0, 16, 9, -1, RO, HIDDEN, 0, "")               \
    R(PRELLUXActiveChans, 61, 0, 4, 1, -1, DIRECT, INIT, 0xf, "")       \
    R(PRELLUXCh1HOff, 62, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(PRELLUXCh1ID, 63, 0, 16, 1, -1, DIRECT, INIT, 0x1, "")            \
    R(PRELLUXCh1TmplMode, 61, 4, 4, 1, -1, DIRECT, INIT0, 0, "")        \
    R(PRELLUXCh2HOff, 64, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(PRELLUXCh2ID, 65, 0, 16, 1, -1, DIRECT, INIT, 0x2, "")            \
    R(PRELLUXCh2TmplMode, 61, 8, 4, 1, -1, DIRECT, INIT0, 0, "")        \
    R(PRELLUXCh3HOff, 66, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(PRELLUXCh3ID, 67, 0, 16, 1, -1, DIRECT, INIT, 0x3, "")            \
    R(PRELLUXCh3TmplMode, 61, 12, 4, 1, -1, DIRECT, INIT0, 0, "")       \
    R(PRELLUXCh4HOff, 68, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(PRELLUXCh4ID, 69, 0, 16, 1, -1, DIRECT, INIT, 0x4, "")            \
    R(PRELLUXCh4TmplMode, 70, 0, 4, 1, -1, DIRECT, INIT0, 0, "")        \
    R(PRELLUXChan1Display, 70, 4, 1, 1, -1, DIRECT, INIT, 0x1, "")      \
    R(PRELLUXChan2Display, 70, 5, 1, 1, -1, DIRECT, INIT, 0x1, "")      \
    R(PRELLUXChan3Display, 70, 6, 1, 1, -1, DIRECT, INIT, 0x1, "")      \
    R(PRELLUXChan4Display, 70, 7, 1, 1, -1, DIRECT, INIT, 0x1, "")      \
    R(PRELLUXChanPriority, 70, 8, 4, 1, -1, DIRECT, INIT, 0xe, "")      \
    R(PRELLUXChanTag, 70, 12, 1, 1, -1, DIRECT, INIT0, 0, "")           \
    R(PRELLUXDcyIntvl, 71, 0, 16, 1, -1, DIRECT, INIT, 0x1e, "")        \
    R(PRELLUXNumRasters, 72, 0, 4, 1, -1, DIRECT, INIT, 0x4, "")        \
    R(PRELLUXPixCombTblIndex, 73, 0, 16, 1, -1, DIRECT, INIT, 0x1, "")  \
    R(PRELLUXXfrAtVTI, 72, 4, 1, 1, -1, DIRECT, INIT, 0x1, "")          \
    R(PRELLUXXfrAuto, 72, 5, 1, 1, -1, DIRECT, INIT, 0x1, "")           \
    R(PTADMAEnable, 1, 0, 4, 1, -1, DIRECT, INIT0, 0, "")               \
    R(PTAFifoEmp, 0, 0, 1, 1, -1, RO, NONE, 0, "")                      \
    R(PTAIMIntrMask_R, 3, 0, 16, 1, -1, RO, NONE, 0, "")                \
    R(PTAIMIntrMask_W, 3, 0, 16, 1, 2, SHADOWED, NONE, 0, "")           \
    R(PTASTActiveWfmPl, 0, 1, 1, 1, -1, RO, NONE, 0, "")                \
    R(PTASTBlit, 0, 2, 1, 1, -1, RO, NONE, 0, "")                       \
    R(PTASTClear, 0, 3, 1, 1, -1, RO, NONE, 0, "")                      \
    R(PTASTClipHi, 0, 4, 1, 1, -1, RO, NONE, 0, "")                     \
    R(PTASTClipLo, 0, 5, 1, 1, -1, RO, NONE, 0, "")                     \
    R(PTASTCopy, 0, 6, 1, 1, -1, RO, NONE, 0, "")                       \
    R(PTASTDecay, 0, 7, 1, 1, -1, RO, NONE, 0, "")                      \
    R(PTASTPrellux, 0, 8, 1, 1, -1, RO, NONE, 0, "")                    \
    R(PTASTRVu, 0, 9, 1, 1, -1, RO, NONE, 0, "")                        \
    R(PTASTTrace, 0, 10, 1, 1, -1, RO, NONE, 0, "")                     \
    R(PTASTWfmActive, 0, 11, 1, 1, -1, RO, NONE, 0, "")                 \
    R(PTASTXClip, 0, 12, 1, 1, -1, RO, NONE, 0, "")                     \
    R(PTASelCnt, 2, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(PXAColCnt, 74, 0, 16, 1, -1, DIRECT, INIT, 0x280, "")             \
    R(PXAColCur, 75, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(PXAColStrt, 76, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(PXAData, 77, 0, 16, 1, -1, FULL, NONE, 0, "")                     \
    R(PXAHDir, 78, 0, 1, 1, -1, DIRECT, INIT, 0x1, "")                  \
    R(PXAPlaneSel, 78, 1, 4, 1, -1, DIRECT, INIT0, 0, "")               \
    R(PXARTSel, 78, 5, 4, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(PXARowCnt, 79, 0, 16, 1, -1, DIRECT, INIT, 0x1e0, "")             \
    R(PXARowCur, 80, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(PXARowStrt, 81, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(PXASeq, 82, 0, 16, 1, -1, FULL, NONE, 0, "")                      \
    R(PXATxDir, 78, 9, 1, 1, -1, DIRECT, INIT0, 0, "")                  \
    R(PXAVDir, 78, 10, 1, 1, -1, DIRECT, INIT, 0x1, "")                 \
    R(RTCBG0, 83, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(RTCBG1, 84, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(RTCBG2, 85, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(RTCBG3, 86, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                   \
    R(RTCBGPixDef, 87, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(RTCColStrt, 88, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(RTCData, 89, 0, 16, 1, -1, FULL, NONE, 0, "")                     \
    R(RTCEn0, 90, 0, 1, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(RTCEn1, 90, 1, 1, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(RTCEn2, 90, 2, 1, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(RTCEn3, 90, 3, 1, 1, -1, DIRECT, INIT0, 0, "")                    \
    R(RTCFGPixDef, 91, 0, 16, 1, -1, DIRECT, INIT, 0xf, "")             \
    R(RTCIndx, 92, 0, 16, 1, -1, FULL, INIT0, 0, "")                    \
    R(RTCLnColStrt, 93, 0, 16, 1, -1, DIRECT, INIT0, 0, "")             \
    R(RTCLnCtrl, 90, 4, 4, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(RTCLnLen, 94, 0, 16, 1, -1, DIRECT, INIT, 0x280, "")              \
    R(RTCLnOffCnt, 95, 0, 16, 1, -1, DIRECT, INIT, 0x4, "")             \
    R(RTCLnOnCnt, 96, 0, 16, 1, -1, DIRECT, INIT, 0x4, "")              \
    R(RTCLnOrient, 90, 8, 1, 1, -1, DIRECT, INIT0, 0, "")               \
    R(RTCLnPixDef, 97, 0, 16, 1, -1, DIRECT, INIT, 0xf, "")             \
    R(RTCLnRowStrt, 98, 0, 16, 1, -1, DIRECT, INIT0, 0, "")             \
    R(RTCLnUpdSel, 90, 9, 4, 1, -1, DIRECT, INIT, 0x1, "")              \
    R(RTCRowStrt, 99, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(RTCUpdSel, 100, 0, 4, 1, -1, DIRECT, INIT, 0x1, "")               \
    R(RVUAveraging, 125, 0, 4, 1, -1, DIRECT, INIT, 0x1, "")            \
    R(RVUAvgType, 125, 4, 4, 1, -1, DIRECT, INIT0, 0, "")               \
    R(RVUImgSize, 125, 8, 4, 1, -1, DIRECT, INIT, 0x3, "")              \
    R(RVUMapTblData, 126, 0, 16, 1, -1, FULL, NONE, 0, "")              \
    R(RVUMapTblIndx, 127, 0, 16, 1, -1, FULL, INIT0, 0, "")             \
    R(RVUMaxValueLwr, 128, 0, 16, 1, -1, DIRECT, INIT, 0xffff, "")      \
    R(RVUMaxValueUpr, 129, 0, 16, 1, -1, DIRECT, INIT, 0xffff, "")      \
    R(RVUMinValueLwr, 130, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(RVUMinValueUpr, 131, 0, 16, 1, -1, DIRECT, INIT0, 0, "")          \
    R(RVUPtComp, 125, 12, 4, 1, -1, DIRECT, INIT0, 0, "")               \
    R(RVUWtTblData, 132, 0, 16, 1, -1, FULL, NONE, 0, "")               \
    R(RVUWtTblIndx, 133, 0, 16, 1, -1, FULL, INIT0, 0, "")              \
    R(RVUWtTblUPAcc, 134, 0, 16, 1, -1, FULL, NONE, 0, "")              \
    R(SCActWfm, 135, 0, 4, 1, -1, DIRECT, INIT0, 0, "")                 \
    R(SCColCnt, 136, 0, 16, 1, -1, DIRECT, INIT, 0x280, "")             \
    R(SCColCur, 137, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(SCColStrt, 138, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(SCData, 139, 0, 16, 1, -1, FULL, NONE, 0, "")                     \
    R(SCHDir, 135, 4, 1, 1, -1, DIRECT, INIT, 0x1, "")                  \
    R(SCRowCnt, 140, 0, 16, 1, -1, DIRECT, INIT, 0x1e0, "")             \
    R(SCRowCur, 141, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(SCRowStrt, 142, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(SCSeq, 143, 0, 16, 1, -1, FULL, NONE, 0, "")                      \
    R(SCTextSel, 135, 5, 4, 1, -1, DIRECT, INIT0, 0, "")                \
    R(SCVDir, 135, 9, 1, 1, -1, DIRECT, INIT, 0x1, "")                  \
    R(TFTData, 144, 0, 16, 1, -1, FULL, NONE, 0, "")                    \
    R(TFTHSyncStop, 145, 0, 16, 1, -1, DIRECT, INIT, 0x68, "")          \
    R(TFTHSyncStrt, 146, 0, 16, 1, -1, DIRECT, INIT, 0x8, "")           \
    R(TFTIndx, 147, 0, 16, 1, -1, FULL, INIT0, 0, "")                   \
    R(TFTUPAcc, 148, 0, 16, 1, -1, FULL, NONE, 0, "")                   \
    R(TFTVSyncStop, 149, 0, 16, 1, -1, DIRECT, INIT, 0x4, "")           \
    R(TFTVSyncStrt, 150, 0, 16, 1, -1, DIRECT, INIT, 0x2, "")           \
    R(TLData, 151, 0, 16, 1, -1, FULL, NONE, 0, "")                     \
    R(TLIndex, 152, 0, 16, 1, -1, FULL, INIT0, 0, "")                   \
    R(TLUPAcc, 153, 0, 16, 1, -1, FULL, NONE, 0, "")                    \
    R(TLUpdSel, 154, 0, 4, 1, -1, DIRECT, INIT, 0x1, "")                \
    R(TRBtmClip, 103, 0, 16, 1, -1, DIRECT, INIT, 0x1df, "")            \
    R(TRColStrt, 104, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(TRDataType, 101, 0, 4, 1, 3, SHADOWED, INIT0, 0, "")              \
    R(TRFormat, 101, 4, 4, 1, 3, SHADOWED, INIT0, 0, "")                \
    R(TRIntInt0, 105, 0, 16, 1, -1, DIRECT, INIT, 0x1, "")              \
    R(TRIntInt1, 106, 0, 16, 1, -1, DIRECT, INIT, 0x1, "")              \
    R(TRIntLenSkip0, 107, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(TRIntLenSkip1, 108, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(TRIntStrt0, 109, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(TRIntStrt1, 110, 0, 16, 1, -1, DIRECT, INIT0, 0, "")              \
    R(TRPixComb, 111, 0, 4, 1, -1, DIRECT, INIT, 0x3, "")               \
    R(TRPriority, 101, 8, 4, 1, 3, SHADOWED, INIT0, 0, "")              \
    R(TRRecSizeLwr, 112, 0, 16, 1, -1, DIRECT, INIT, 0x1f4, "")         \
    R(TRRecSizeUpr, 113, 0, 16, 1, -1, DIRECT, INIT0, 0, "")            \
    R(TRRowOff, 114, 0, 16, 1, -1, DIRECT, INIT0, 0, "")                \
    R(TRTopClip, 115, 0, 16, 1, -1, DIRECT, INIT0, 0, "")               \
    R(TRTraceCtrl, 116, 0, 16, 1, -1, FULL, INIT0, 0, "")               \
    R(TRTraceData, 118, 0, 16, 1, 4, SHADOWED, NONE, 0, "")             \
    R(TRTraceID, 117, 0, 16, 1, -1, FULL, INIT0, 0, "")                 \
    R(TRTraceType, 102, 0, 4, 1, 5, SHADOWED, INIT0, 0, "")             \
    R(TRWfmSel, 102, 4, 4, 1, 5, SHADOWED, INIT0, 0, "")                \
    R(TRXVertOffLwr, 119, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(TRXVertOffUpr, 120, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(TRXVertScaExp, 111, 4, 4, 1, -1, DIRECT, INIT, 0x1, "")           \
    R(TRXVertScaMant, 121, 0, 16, 1, -1, DIRECT, INIT, 0x4000, "")      \
    R(TRYVertOffLwr, 122, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(TRYVertOffUpr, 123, 0, 16, 1, -1, DIRECT, INIT0, 0, "")           \
    R(TRYVertScaExp, 111, 8, 4, 1, -1, DIRECT, INIT, 0x1, "")           \
    R(TRYVertScaMant, 124, 0, 16, 1, -1, DIRECT, INIT, 0x4000, "")      \
    R(VGABlCtrl, 155, 0, 4, 1, -1, DIRECT, INIT, 0x1, "")               \
    R(VGABlCtrlSync, 155, 4, 4, 1, -1, DIRECT, INIT, 0x1, "")           \
    R(VGAHBlStop, 156, 0, 16, 1, -1, DIRECT, INIT, 0xa0, "")            \
    R(VGAHLen, 157, 0, 16, 1, -1, DIRECT, INIT, 0x320, "")              \
    R(VGAHSyncStop, 158, 0, 16, 1, -1, DIRECT, INIT, 0x2f0, "")         \
    R(VGAHSyncStrt, 159, 0, 16, 1, -1, DIRECT, INIT, 0x290, "")         \
    R(VGAVBlStop, 160, 0, 16, 1, -1, DIRECT, INIT, 0x2d, "")            \
    R(VGAVLen, 161, 0, 16, 1, -1, DIRECT, INIT, 0x20d, "")              \
    R(VGAVSyncStop, 162, 0, 16, 1, -1, DIRECT, INIT, 0x1ec, "")         \
    R(VGAVSyncStrt, 163, 0, 16, 1, -1, DIRECT, INIT, 0x1ea, "")        
