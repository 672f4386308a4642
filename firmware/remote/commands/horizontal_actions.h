// The hand-written actions of the horizontal command group besides the frame
// time-stamp queries (ts_query.h): roll mode, the fit-to-screen answer, the units
// readout with its service-only numeric form, and each waveform's selected frame
// and overlay range.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

#define HORIZONTAL_SET_ACTION(name)                                                                             \
    void name(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,         \
              ParseStatusSrun& status)
#define HORIZONTAL_QUERY_ACTION(name)                                                                           \
    void name(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,     \
              HeaderSrun* header, ParseStatusSrun& status)

// :HORizontal:ROLL: OFF is off, ON and AUTO are automatic roll.
HORIZONTAL_SET_ACTION(horizSetRollMode);
// Always 1.
HORIZONTAL_QUERY_ACTION(gpibHorizFitToScreenGet);
// A string sets the units text; the numeric form needs service access and sets
// only its text.
HORIZONTAL_SET_ACTION(gpibHorizSetMainUnits);
// Per waveform (CH, MATH or REF keyword): selected frame, overlay start and count.
HORIZONTAL_SET_ACTION(gpibSelFrameSet);
HORIZONTAL_QUERY_ACTION(gpibSelFrameGet);
HORIZONTAL_SET_ACTION(gpibTrevanishOverlayFrameStartSet);
HORIZONTAL_QUERY_ACTION(gpibTrevanishOverlayFrameStartGet);
HORIZONTAL_SET_ACTION(gpibTrevanishOverlayNumFramesSet);
HORIZONTAL_QUERY_ACTION(gpibTrevanishOverlayNumFramesGet);

#undef HORIZONTAL_SET_ACTION
#undef HORIZONTAL_QUERY_ACTION
