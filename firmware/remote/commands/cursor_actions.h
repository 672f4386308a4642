// The hand-written actions of the cursor command group: the cursor function, whose
// OFF switches the cursors off instead, and the cursor positions, where the suffix
// of POSITION, POS or HPOS picks cursor 1 or cursor 2.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// :CURSor:FUNCtion: OFF writes OFF to the cursor state, any other keyword sets the
// cursor kind; both join the message's batch. The kind is kept when the cursors go off.
void gpibSetCursorFunction(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status);
// Vertical-bar (time) position of cursor 1 or 2, written unchanged into the batch.
void cursorSetVbarPosition(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status);
void cursorGetVbarPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                           GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
// Horizontal-bar (amplitude) position of cursor 1 or 2.
void cursorSetHbarPosition(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status);
void cursorGetHbarPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                           GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
// HPOS<x>? of the paired and split cursors: the horizontal-bar readout of cursor x.
void cursorGetPairedHPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                              GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
