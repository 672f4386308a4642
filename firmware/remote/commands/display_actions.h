// The hand-written actions of the display command group: both views' palettes and
// intensities at once, the user palette's colours (three arrays, one entry per
// header), the graticule keywords the keyword table lacks, the persistence reset,
// the cursor tick style and the older display mode.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// :DISplay:COLOr:PALEtte: the record view (element 0) and the image view (element 1).
void gpibDsyBothPalettesSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                            HeaderSrun* header, ParseStatusSrun& status);
// User-palette colour of entry e: hue, lightness and saturation into their arrays.
// Above 5 the entry is the first of four waveforms, and the suffix of the fifth
// keyword (CH, MATH, REF) picks the waveform.
void gpibDsyUserPaletteSetColor(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                HeaderSrun* header, ParseStatusSrun& status, int32_t entry);
// Answers the three values as NR1.
void gpibDsyUserPaletteGetColor(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                                GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status,
                                int32_t entry);
// NTSc and PAL write the graticules that read back as IRE and MV.
void gpibDsyGratSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status);
// :DISplay:INTENSITy:WAVEform: both views' intensities.
void gpibDsyBothIntensitiesSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                               HeaderSrun* header, ParseStatusSrun& status);
// :DISplay:PERSistence:RESET restarts the persisted counts.
void gpibDsyPersistenceReset(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                             HeaderSrun* header, ParseStatusSrun& status);
// :DISplay:CURSORTick SHORt, LONG or X over the waveform cursors' style.
void gpibDsyCursorTickSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                          ParseStatusSrun& status);
// SHOR (SHORT when verbose), LONG or X; another value answers nothing and is logged.
void gpibDsyCursorTickGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                          GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
// :DISplay:MODe: PRELlux and ZVH switch the fast-raster mode on, NORMal off.
void gpibDsyModeSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status);
// NORM (NORMAL when verbose) or ZVH; another value answers nothing and is logged.
void gpibDsyModeGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);

// The rows' user-palette colour actions, one pair per entry.
#define DSY_USER_COLOR_ACTIONS(name)                                                                              \
    void dsyUserColorSet##name(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);      \
    void dsyUserColorGet##name(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,           \
                               ParseStatusSrun&);
DSY_USER_COLOR_ACTIONS(Graticule)
DSY_USER_COLOR_ACTIONS(Channel)
DSY_USER_COLOR_ACTIONS(Ref)
DSY_USER_COLOR_ACTIONS(Math)
DSY_USER_COLOR_ACTIONS(Histogram)
DSY_USER_COLOR_ACTIONS(Caret)
DSY_USER_COLOR_ACTIONS(Mask)
DSY_USER_COLOR_ACTIONS(MaskHighlight)
#undef DSY_USER_COLOR_ACTIONS
